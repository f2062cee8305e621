# The contract editor in the desktop program under Xvfb, driven by tests/e2e/editor_e2e.py.
add_test(NAME e2e.editor.number_survives_restart
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/editor_e2e.py"
                 --host $<TARGET_FILE:e2e_host>)
set_tests_properties(e2e.editor.number_survives_restart PROPERTIES TIMEOUT 180)
add_test(NAME e2e.editor.decimal_comma_quantity
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/editor_e2e.py"
                 --host $<TARGET_FILE:e2e_host> --quantity)
set_tests_properties(e2e.editor.decimal_comma_quantity PROPERTIES TIMEOUT 180)
