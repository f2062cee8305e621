# The update commands against a loopback https server (tests/integration/support/update_server.py) with a
# certificate authority and a minisign key made at test time.
add_executable(integration_updater "${CMAKE_CURRENT_LIST_DIR}/updater_test.cpp")
target_link_libraries(integration_updater PRIVATE quenlar_updater_ops quenlar_dispatcher GTest::gtest_main)
target_compile_definitions(integration_updater PRIVATE QUENLAR_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
quenlar_gtest(integration_updater "integration.updater." PROPERTIES TIMEOUT 120 LABELS integration)

# The download benchmark (bench/update_download.sh runs it; never part of the tests).
add_executable(bench_update_download EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/update_download.cpp")
target_link_libraries(bench_update_download PRIVATE quenlar_updater_ops)
target_compile_definitions(bench_update_download PRIVATE QUENLAR_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
set_target_properties(bench_update_download PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
