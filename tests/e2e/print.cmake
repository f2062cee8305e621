# The page's print through WebKitGTK's print operation, written to a PDF file by the test host, under Xvfb.
add_test(NAME e2e.host.print
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/print_e2e.py"
                 --host $<TARGET_FILE:e2e_host>)
set_tests_properties(e2e.host.print PROPERTIES TIMEOUT 180 LABELS e2e)

# The print dialog in the real page prints three documents of a set, two copies, to a private CUPS queue.
add_test(NAME e2e.dialogs.print_to_queue
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/dialog_print_e2e.py"
                 --host $<TARGET_FILE:e2e_host>)
set_tests_properties(e2e.dialogs.print_to_queue PROPERTIES TIMEOUT 600 LABELS e2e SKIP_RETURN_CODE 77)
