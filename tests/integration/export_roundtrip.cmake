# Across both halves: the page's builders and export procedure make the full set of a new contract, the real
# host command save_bundle_files writes it and converts it to PDF with LibreOffice, and the PDFs are read back.
# The page's side runs in Vitest and calls the host through dispatch_request.
add_executable(dispatch_request "${CMAKE_CURRENT_LIST_DIR}/dispatch_request.cpp")
target_link_libraries(dispatch_request PRIVATE quenlar_dispatcher)

# Vitest itself, not through npx: npm would write its logs under the home.
add_test(NAME integration.export.roundtrip
         COMMAND "${CMAKE_SOURCE_DIR}/node_modules/.bin/vitest" run --reporter=verbose ui/features/export/export.roundtrip.test.ts
         WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}")
set_tests_properties(integration.export.roundtrip PROPERTIES
                     ENVIRONMENT "QUENLAR_DISPATCH_REQUEST=$<TARGET_FILE:dispatch_request>"
                     TIMEOUT 180 LABELS integration)
