# End-to-end tests of the page's store with the real program under Xvfb, driven by tests/e2e/store_e2e.py.
set(QUENLAR_STORE_E2E "${CMAKE_CURRENT_LIST_DIR}/store_e2e.py")
add_test(NAME e2e.store.first_start
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 ${QUENLAR_STORE_E2E} first-start
                 --app $<TARGET_FILE:quenlar-studio>)
add_test(NAME e2e.store.edit_close
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 ${QUENLAR_STORE_E2E} edit-close
                 --app $<TARGET_FILE:quenlar-studio>)
add_test(NAME e2e.store.damaged
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 ${QUENLAR_STORE_E2E} damaged
                 --app $<TARGET_FILE:quenlar-studio>)
add_test(NAME e2e.store.large_close
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 ${QUENLAR_STORE_E2E} large-close
                 --app $<TARGET_FILE:quenlar-studio>)
set_tests_properties(e2e.store.first_start e2e.store.edit_close PROPERTIES TIMEOUT 180 LABELS e2e)
# Two starts of the program, each waited for generously on a busy machine.
set_tests_properties(e2e.store.damaged e2e.store.large_close PROPERTIES TIMEOUT 420 LABELS e2e)
