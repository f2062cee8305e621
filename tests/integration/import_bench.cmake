# The benchmark of the host's side of a Word-folder import (bench/import-folder.sh runs it; never part of the tests).
add_executable(bench_scan_docx_folder "${CMAKE_SOURCE_DIR}/bench/scan_docx_folder.cpp")
target_link_libraries(bench_scan_docx_folder PRIVATE quenlar_dispatcher PkgConfig::LIBZIP)
