# End-to-end tests: the real program and the test host (the real web-view layer with a test page script) under
# Xvfb, driven by tests/e2e/driver.py.
add_executable(e2e_host "${CMAKE_CURRENT_LIST_DIR}/e2e_host.cpp")
target_link_libraries(e2e_host PRIVATE quenlar_shell)
set_target_properties(e2e_host PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
# The bare web view the start-up benchmark sets the program against (bench/startup.sh --bare; never a test).
add_executable(bench_bare_webview EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/bare_webview.cpp")
target_link_libraries(bench_bare_webview PRIVATE PkgConfig::GTK PkgConfig::WEBKIT)
set_target_properties(bench_bare_webview PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")

set(QUENLAR_E2E_DRIVER "${CMAKE_CURRENT_LIST_DIR}/driver.py")
set(QUENLAR_XVFB xvfb-run -a -s "-screen 0 1920x1080x24")
add_test(NAME e2e.host.bridge COMMAND ${QUENLAR_XVFB} /usr/bin/python3 ${QUENLAR_E2E_DRIVER} bridge --host $<TARGET_FILE:e2e_host>)
add_test(NAME e2e.host.close_stuck
         COMMAND ${QUENLAR_XVFB} /usr/bin/python3 ${QUENLAR_E2E_DRIVER} close-stuck --host $<TARGET_FILE:e2e_host>)
add_test(NAME e2e.host.close_busy
         COMMAND ${QUENLAR_XVFB} /usr/bin/python3 ${QUENLAR_E2E_DRIVER} close-busy --host $<TARGET_FILE:e2e_host>)
add_test(NAME e2e.host.close_chooser
         COMMAND ${QUENLAR_XVFB} /usr/bin/python3 ${QUENLAR_E2E_DRIVER} close-chooser --host $<TARGET_FILE:e2e_host>)
# A command that outlives the web view's context of incoming messages, then large answers; ten cycles of
# about 22 s (the fault showed within six cycles in every run).
add_test(NAME e2e.host.idle_reply
         COMMAND ${QUENLAR_XVFB} /usr/bin/python3 ${QUENLAR_E2E_DRIVER} idle-reply --cycles 10 --host $<TARGET_FILE:e2e_host>)
# Long answers through the program's extension in the web process, and by script where it is missing.
add_test(NAME e2e.host.long_answers
         COMMAND ${QUENLAR_XVFB} /usr/bin/python3 ${QUENLAR_E2E_DRIVER} long-answers --host $<TARGET_FILE:e2e_host>)
add_test(NAME e2e.host.page_crash
         COMMAND ${QUENLAR_XVFB} /usr/bin/python3 ${QUENLAR_E2E_DRIVER} page-crash --host $<TARGET_FILE:e2e_host>)
add_test(NAME e2e.host.window COMMAND ${QUENLAR_XVFB} /usr/bin/python3 ${QUENLAR_E2E_DRIVER} window --app $<TARGET_FILE:quenlar-studio>)
add_test(NAME e2e.host.no_display COMMAND /usr/bin/python3 ${QUENLAR_E2E_DRIVER} no-display --app $<TARGET_FILE:quenlar-studio>)
add_test(NAME e2e.host.second_start
         COMMAND ${QUENLAR_XVFB} /usr/bin/python3 ${QUENLAR_E2E_DRIVER} second-start --app $<TARGET_FILE:quenlar-studio>)
add_test(NAME e2e.host.second_start_closing
         COMMAND ${QUENLAR_XVFB} /usr/bin/python3 ${QUENLAR_E2E_DRIVER} second-start-closing --host $<TARGET_FILE:e2e_host>)
set_tests_properties(e2e.host.bridge e2e.host.page_crash e2e.host.close_stuck e2e.host.close_busy e2e.host.close_chooser e2e.host.window
                     e2e.host.no_display e2e.host.second_start e2e.host.second_start_closing PROPERTIES TIMEOUT 180
                     LABELS e2e)
set_tests_properties(e2e.host.idle_reply PROPERTIES TIMEOUT 900 LABELS e2e COST 500)
