# A clerk's walk through the desktop program under Xvfb, driven by tests/e2e/walk_e2e.py, one contract type per
# test: the set made from the dashboard, every step filled, signature and stamp, exported as Word and PDF (split
# and merged), printed, reopened. Labels "walk" (`make walk` runs the six alone) and "e2e": all six run in
# `make test`. A failed walk leaves a picture of the screen in the test's working folder.
foreach(type design production tvc visual_video event_media website)
  add_test(NAME walk.${type}
           COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/walk_e2e.py"
                   --host $<TARGET_FILE:e2e_host> --type ${type})
  # The longest tests: a fresh build tree has no timings yet, so CTest is told to start them first. A walk
  # types into a live preview that lays out the set anew on every key; it counts as two processors, so that
  # `ctest -j 4` runs two walks at a time.
  set_tests_properties(walk.${type} PROPERTIES TIMEOUT 1200 LABELS "walk;e2e" COST 1000 PROCESSORS 2)
endforeach()
