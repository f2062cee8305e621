# A clerk's walk through one contract set in the desktop program under Xvfb, driven by tests/e2e/walk_e2e.py:
# the set made from the dashboard, number and subject typed, the whole set exported as Word and PDF, split through
# the native folder dialog and merged through the native save dialog. Label "walk" only: `make walk` runs it,
# `make test` leaves it out.
add_test(NAME walk.one_set_exported
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/walk_e2e.py"
                 --host $<TARGET_FILE:e2e_host>)
set_tests_properties(walk.one_set_exported PROPERTIES TIMEOUT 600 LABELS walk)
