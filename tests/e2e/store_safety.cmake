# The workspace file's safety in the real program under Xvfb, driven by tests/e2e/store_safety_e2e.py.
add_test(NAME e2e.store.not_a_workspace
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3
                 "${CMAKE_CURRENT_LIST_DIR}/store_safety_e2e.py" not-a-workspace --host $<TARGET_FILE:e2e_host>)
set_tests_properties(e2e.store.not_a_workspace PROPERTIES TIMEOUT 300 LABELS e2e)
foreach(scenario fifo-main linked-unwritable)
  string(REPLACE "-" "_" name "${scenario}")
  add_test(NAME e2e.store.${name}
           COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3
                   "${CMAKE_CURRENT_LIST_DIR}/store_safety_e2e.py" ${scenario} --host $<TARGET_FILE:e2e_host>)
  set_tests_properties(e2e.store.${name} PROPERTIES TIMEOUT 300 LABELS e2e)
endforeach()
