# The benchmark of what a check adds to a large save (bench/workspace_save.sh runs it; never part of the tests).
add_executable(bench_workspace_save EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/workspace_save.cpp")
target_link_libraries(bench_workspace_save PRIVATE quenlar_storage)
