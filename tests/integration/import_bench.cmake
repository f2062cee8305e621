# The benchmark of the host's side of a Word-folder import (bench/import-folder.sh runs it; never part of the tests).
add_executable(bench_import_scan EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/import_scan.cpp")
target_link_libraries(bench_import_scan PRIVATE quenlar_dispatcher PkgConfig::LIBZIP)
