# End-to-end test of the update commands: the program built with a test key and certificate authority (made in
# the build folder by make_update_keys.sh), driven by tests/e2e/update_e2e.py against a loopback https server.
set(QUENLAR_UPDATE_KEYS_DIR "${CMAKE_BINARY_DIR}/update-e2e")
set(QUENLAR_UPDATE_KEYS_HEADER "${CMAKE_BINARY_DIR}/update-e2e-include/update_e2e_keys.h")
add_custom_command(
  OUTPUT "${QUENLAR_UPDATE_KEYS_HEADER}"
  COMMAND "${CMAKE_CURRENT_LIST_DIR}/make_update_keys.sh" "${QUENLAR_UPDATE_KEYS_DIR}" "${QUENLAR_UPDATE_KEYS_HEADER}"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/make_update_keys.sh"
  COMMENT "Making the update test's key pair and certificate authority")
add_executable(update_e2e_app "${CMAKE_CURRENT_LIST_DIR}/update_e2e_app.cpp" "${QUENLAR_UPDATE_KEYS_HEADER}")
target_include_directories(update_e2e_app PRIVATE "${CMAKE_BINARY_DIR}/update-e2e-include")
target_link_libraries(update_e2e_app PRIVATE quenlar_shell)
set_target_properties(update_e2e_app PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")

foreach(scenario install close)
  add_test(NAME e2e.update.${scenario}
           COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/update_e2e.py"
                   ${scenario} --app $<TARGET_FILE:update_e2e_app> --keys "${QUENLAR_UPDATE_KEYS_DIR}")
  set_tests_properties(e2e.update.${scenario} PROPERTIES TIMEOUT 180 LABELS e2e)
endforeach()
