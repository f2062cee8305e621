# The installer that scripts/package makes from this build, run into temporary homes.
foreach(case Install Upgrade Uninstall)
  add_test(NAME integration.package.${case}
           COMMAND /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/package_test.py" "${CMAKE_BINARY_DIR}" ${case}Test)
  set_tests_properties(integration.package.${case} PROPERTIES TIMEOUT 600 LABELS integration)
endforeach()
