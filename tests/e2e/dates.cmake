# Typing a date in the desktop program with the system language C, driven by tests/e2e/dates_e2e.py.
add_test(NAME e2e.dates.typed_with_real_keys
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/dates_e2e.py"
                 --host $<TARGET_FILE:e2e_host>)
set_tests_properties(e2e.dates.typed_with_real_keys PROPERTIES TIMEOUT 180 LABELS e2e)
