# Contracts stored under one id in the desktop program under Xvfb, driven by tests/e2e/identity_e2e.py.
add_test(NAME e2e.identity.shared_id
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/identity_e2e.py"
                 --host $<TARGET_FILE:e2e_host>)
set_tests_properties(e2e.identity.shared_id PROPERTIES TIMEOUT 240 LABELS e2e)
