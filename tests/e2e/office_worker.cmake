# The warm office worker with the real program under Xvfb, driven by tests/e2e/office_worker_e2e.py.
set(QUENLAR_WORKER_E2E "${CMAKE_CURRENT_LIST_DIR}/office_worker_e2e.py")
set(QUENLAR_WORKER_XVFB xvfb-run -a -s "-screen 0 1920x1080x24")
add_test(NAME e2e.office_worker.prestart
         COMMAND ${QUENLAR_WORKER_XVFB} /usr/bin/python3 ${QUENLAR_WORKER_E2E} prestart --app $<TARGET_FILE:quenlar-studio>)
add_test(NAME e2e.office_worker.convert
         COMMAND ${QUENLAR_WORKER_XVFB} /usr/bin/python3 ${QUENLAR_WORKER_E2E} convert --host $<TARGET_FILE:e2e_host>)
add_test(NAME e2e.office_worker.long_set
         COMMAND ${QUENLAR_WORKER_XVFB} /usr/bin/python3 ${QUENLAR_WORKER_E2E} long-set --host $<TARGET_FILE:e2e_host>)
add_test(NAME e2e.office_worker.host_killed
         COMMAND ${QUENLAR_WORKER_XVFB} /usr/bin/python3 ${QUENLAR_WORKER_E2E} host-killed --app $<TARGET_FILE:quenlar-studio>)
set_tests_properties(e2e.office_worker.prestart e2e.office_worker.convert e2e.office_worker.long_set
                     e2e.office_worker.host_killed
                     PROPERTIES TIMEOUT 420 LABELS e2e)
