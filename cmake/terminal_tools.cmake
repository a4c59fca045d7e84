# terminal_bytes: prints the bytes the terminal layer sends for a full picture,
# a screen of random cells and a one-cell change.
if(VORTANEX_BENCHMARKS)
  add_executable(terminal_bytes ${PROJECT_SOURCE_DIR}/tools/terminal_bytes.cpp)
  target_include_directories(terminal_bytes PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(terminal_bytes PRIVATE vortanex_test_support)
endif()
