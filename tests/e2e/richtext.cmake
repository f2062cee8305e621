# The rich-text editor's commands in the real web view (WebKitGTK) under Xvfb, driven by tests/e2e/richtext_e2e.py.
add_test(NAME e2e.richtext.bold_saved
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/richtext_e2e.py"
                 --host $<TARGET_FILE:e2e_host>)
set_tests_properties(e2e.richtext.bold_saved PROPERTIES TIMEOUT 180 LABELS e2e)
add_test(NAME e2e.richtext.tidied_caret
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/richtext_e2e.py"
                 --host $<TARGET_FILE:e2e_host> --tidied)
set_tests_properties(e2e.richtext.tidied_caret PROPERTIES TIMEOUT 180 LABELS e2e)
