# A clerk's walk through the desktop program under Xvfb, driven by tests/e2e/walk_e2e.py, one contract type per
# test: the set made from the dashboard, every step filled, signature and stamp, exported as Word and PDF (split
# and merged), printed, reopened. Labels "walk" (`make walk` runs the six alone) and "e2e": all six run in
# `make test`. A failed walk leaves a picture of the screen in the test's working folder.
# Each type with its cost: the relative length of its walk (tvc and visual_video fill the most steps), so that a
# fresh build tree, which has no timings yet, starts the longest first and the run does not end on one long walk.
set(walk_types tvc visual_video production website event_media design)
set(walk_costs 1600 1500 1200 1050 1000 950)
foreach(type cost IN ZIP_LISTS walk_types walk_costs)
  add_test(NAME walk.${type}
           COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/walk_e2e.py"
                   --host $<TARGET_FILE:e2e_host> --type ${type})
  # The longest tests, started first (see the costs above). A walk types into a live preview that lays out the set
  # anew on every key; it counts as two processors, so that `ctest -j 4` runs at most two walks at a time.
  set_tests_properties(walk.${type} PROPERTIES TIMEOUT 1200 LABELS "walk;e2e" COST ${cost} PROCESSORS 2)
endforeach()
