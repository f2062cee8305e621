# The installed program under Xvfb, driven by tests/e2e/package_e2e.py.
set(QUENLAR_PACKAGE_E2E "${CMAKE_CURRENT_LIST_DIR}/package_e2e.py")
add_test(NAME e2e.package.window
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 ${QUENLAR_PACKAGE_E2E} window
                 --build-dir "${CMAKE_BINARY_DIR}")
set_tests_properties(e2e.package.window PROPERTIES TIMEOUT 300 LABELS e2e)

# The update loop needs the host's update commands and the update tests' key pair, certificate authority and
# loopback server (tests/e2e/update.cmake, which makes the header below at build time).
set(QUENLAR_PACKAGE_KEYS_DIR "${CMAKE_BINARY_DIR}/update-e2e")
set(QUENLAR_PACKAGE_KEYS_HEADER "${CMAKE_BINARY_DIR}/update-e2e-include/update_e2e_keys.h")
file(GLOB QUENLAR_UPDATER_SOURCES "${CMAKE_SOURCE_DIR}/src/updater_ops/*.cpp")
if(QUENLAR_UPDATER_SOURCES AND EXISTS "${CMAKE_CURRENT_LIST_DIR}/update.cmake")
  add_executable(package_test_host "${CMAKE_CURRENT_LIST_DIR}/package_test_host.cpp" "${QUENLAR_PACKAGE_KEYS_HEADER}")
  target_include_directories(package_test_host PRIVATE "${CMAKE_BINARY_DIR}/update-e2e-include")
  target_link_libraries(package_test_host PRIVATE quenlar_shell)
  set_target_properties(package_test_host PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
  add_test(NAME e2e.package.update
           COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 ${QUENLAR_PACKAGE_E2E} update
                   --build-dir "${CMAKE_BINARY_DIR}" --app $<TARGET_FILE:package_test_host>
                   --keys "${QUENLAR_PACKAGE_KEYS_DIR}")
  set_tests_properties(e2e.package.update PROPERTIES TIMEOUT 600 LABELS e2e)
endif()
