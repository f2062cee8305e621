# The dashboard's Word-folder import with the real page, the real folder scan and the native folder dialog under
# Xvfb, driven by tests/e2e/import_e2e.py (the Word files are made by the docx writer, so node must be on PATH).
add_test(NAME e2e.import.word_folder
         COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/import_e2e.py"
                 --host $<TARGET_FILE:e2e_host>)
set_tests_properties(e2e.import.word_folder PROPERTIES TIMEOUT 180)
