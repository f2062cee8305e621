# The installed program under Xvfb, driven by tests/e2e/package_e2e.py.
set(QUENLAR_PACKAGE_E2E "${CMAKE_CURRENT_LIST_DIR}/package_e2e.py")
add_test(NAME e2e.package.window
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 ${QUENLAR_PACKAGE_E2E} window
                 --build-dir "${CMAKE_BINARY_DIR}")
set_tests_properties(e2e.package.window PROPERTIES TIMEOUT 300)

# The update loop needs the host's update commands (src/updater_ops). The test builds the program a second time
# with a public key it makes and the test certificate authority set through QUENLAR_PACKAGE_E2E_CA_SETTING.
file(GLOB QUENLAR_UPDATER_SOURCES "${CMAKE_SOURCE_DIR}/src/updater_ops/*.cpp")
if(QUENLAR_UPDATER_SOURCES)
  set(QUENLAR_PACKAGE_E2E_CA_SETTING QUENLAR_UPDATE_TEST_CA)
  add_executable(package_test_host "${CMAKE_CURRENT_LIST_DIR}/package_test_host.cpp")
  target_link_libraries(package_test_host PRIVATE quenlar_lib)
  set_target_properties(package_test_host PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
  add_test(NAME e2e.package.update
           COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 ${QUENLAR_PACKAGE_E2E} update
                   --build-dir "${CMAKE_BINARY_DIR}" --ca-setting ${QUENLAR_PACKAGE_E2E_CA_SETTING})
  set_tests_properties(e2e.package.update PROPERTIES TIMEOUT 1800)
endif()
