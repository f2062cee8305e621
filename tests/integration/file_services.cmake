# File services against the real programs: LibreOffice converts Word files made in the test, and a private CUPS
# scheduler (started by the fixture below when the machine allows it) receives a print job.
set(QUENLAR_CUPS_TEST_DIR "${CMAKE_BINARY_DIR}/cups-test")

add_executable(integration_file_services "${CMAKE_CURRENT_LIST_DIR}/file_services_test.cpp")
target_link_libraries(integration_file_services PRIVATE quenlar_office quenlar_output_files
                      quenlar_printing PkgConfig::LIBZIP GTest::gtest_main)
target_compile_definitions(integration_file_services PRIVATE QUENLAR_CUPS_TEST_DIR="${QUENLAR_CUPS_TEST_DIR}")

add_test(NAME integration.cups.start
         COMMAND "${CMAKE_CURRENT_LIST_DIR}/cups_queue.sh" start "${QUENLAR_CUPS_TEST_DIR}")
set_tests_properties(integration.cups.start PROPERTIES FIXTURES_SETUP quenlar_cups LABELS integration)
add_test(NAME integration.cups.stop
         COMMAND "${CMAKE_CURRENT_LIST_DIR}/cups_queue.sh" stop "${QUENLAR_CUPS_TEST_DIR}")
set_tests_properties(integration.cups.stop PROPERTIES FIXTURES_CLEANUP quenlar_cups LABELS integration)

quenlar_gtest(integration_file_services "integration.file_services." FIXTURES quenlar_cups
              PROPERTIES TIMEOUT 300 LABELS integration)

# The benchmark of a nine-document conversion (bench/convert_nine_docx.sh runs it; never part of the tests).
add_executable(bench_convert_nine_docx EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/convert_nine_docx.cpp")
target_link_libraries(bench_convert_nine_docx PRIVATE quenlar_office PkgConfig::LIBZIP)

# The benchmark of a Word-folder scan past its budget (bench/scan_docx_folder.sh runs it).
add_executable(bench_scan_docx_folder EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/scan_docx_folder.cpp")
target_link_libraries(bench_scan_docx_folder PRIVATE quenlar_docx_scanner PkgConfig::LIBZIP)
