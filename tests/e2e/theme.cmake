# The window in the stored colour theme from its first frame, driven by tests/e2e/theme_e2e.py.
add_test(NAME e2e.theme.first_frame
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/theme_e2e.py"
                 --host $<TARGET_FILE:e2e_host>)
set_tests_properties(e2e.theme.first_frame PROPERTIES TIMEOUT 240 LABELS e2e)
