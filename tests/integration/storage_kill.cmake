# Kills a process that is saving the workspace, at every file-system step and at random moments, and checks
# that both workspace files are complete afterwards.
add_executable(storage_kill_writer "${CMAKE_CURRENT_LIST_DIR}/storage_kill_writer.cpp")
target_link_libraries(storage_kill_writer PRIVATE quenlar_storage)

add_executable(integration_storage_kill "${CMAKE_CURRENT_LIST_DIR}/storage_kill_test.cpp")
target_link_libraries(integration_storage_kill PRIVATE quenlar_storage GTest::gtest_main)
target_compile_definitions(integration_storage_kill PRIVATE
                           QUENLAR_KILL_WRITER="$<TARGET_FILE:storage_kill_writer>")
add_dependencies(integration_storage_kill storage_kill_writer)
quenlar_gtest(integration_storage_kill "integration.storage." PROPERTIES LABELS integration)
