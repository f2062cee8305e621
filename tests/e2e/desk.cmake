# The program on a 1366 x 768 screen with the system language C, driven by tests/e2e/desk_e2e.py.
add_test(NAME e2e.desk.laptop_dark_dates
         COMMAND xvfb-run -a -s "-screen 0 1366x768x24" /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/desk_e2e.py"
                 --host $<TARGET_FILE:e2e_host>)
set_tests_properties(e2e.desk.laptop_dark_dates PROPERTIES TIMEOUT 180 LABELS e2e)
