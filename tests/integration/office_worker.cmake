# The warm office worker against real LibreOffice: the real worker program, and stand-ins for a worker that hangs.
# The profile folder is kept between runs, as the program keeps its own.
add_executable(integration_office_worker "${CMAKE_CURRENT_LIST_DIR}/office_worker_test.cpp")
target_link_libraries(integration_office_worker PRIVATE quenlar_office PkgConfig::LIBZIP
                      GTest::gtest_main)
add_dependencies(integration_office_worker quenlar-office-worker)
target_compile_definitions(integration_office_worker PRIVATE
                           QUENLAR_OFFICE_WORKER="$<TARGET_FILE:quenlar-office-worker>"
                           QUENLAR_OFFICE_WORKER_FOLDER="${CMAKE_BINARY_DIR}/office-worker-test")
quenlar_gtest(integration_office_worker "integration.office_worker." PROPERTIES TIMEOUT 300 LABELS integration)

# The benchmark of one-shot runs against the warm worker (bench/office_worker.sh runs it; never part of the tests).
add_executable(bench_office_worker EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/office_worker.cpp")
target_link_libraries(bench_office_worker PRIVATE quenlar_office PkgConfig::LIBZIP)
