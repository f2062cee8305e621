# A clerk's walk through the desktop program under Xvfb, driven by tests/e2e/walk_e2e.py, one contract type per
# test: the set made from the dashboard, every step filled, signature and stamp, exported as Word and PDF (split
# and merged), printed, reopened. Label "walk": `make walk` runs all six types. Two of them (one with Party B from
# the directory, one with Party B typed) also carry "e2e" and run in `make test`; the others carry "walk-only",
# which `make test` leaves out.
set(walk_in_test design production)
foreach(type design production tvc visual_video event_media website)
  add_test(NAME walk.${type}
           COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/walk_e2e.py"
                   --host $<TARGET_FILE:e2e_host> --type ${type})
  if(type IN_LIST walk_in_test)
    set(labels "walk;e2e")
  else()
    set(labels "walk;walk-only")
  endif()
  set_tests_properties(walk.${type} PROPERTIES TIMEOUT 1200 LABELS "${labels}")
endforeach()
