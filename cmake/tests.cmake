# The tests: one GoogleTest program of the tests/**/*_test.cpp files, each
# test its own CTest test, and the script tests, each run with the binary's
# path and the source folder.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

add_executable(vortanex_tests
  tests/pc/cp437_test.cpp
  tests/pc/files_test.cpp
  tests/pc/screen_copy_test.cpp
  tests/console/ansi_console_test.cpp
  tests/console/console_runs_test.cpp
  tests/terminal/painter_test.cpp
  tests/terminal/painter_scroll_test.cpp
  tests/terminal/session_test.cpp
  tests/driver/startup_test.cpp
  tests/driver/startup_conformance_test.cpp
  tests/driver/saved_screen_test.cpp
  tests/driver/show_mode_test.cpp
  tests/driver/show_mode_conformance_test.cpp
  tests/driver/conversion_mode_test.cpp
  tests/driver/conversion_mode_conformance_test.cpp
  tests/driver/conversion_binary_test.cpp
  tests/driver/file_guards_test.cpp
  tests/display/display_file_test.cpp
  tests/display/help_screen_test.cpp
  tests/colortext/color_text_test.cpp
  tests/colortext/color_text_writer_test.cpp
  tests/colortext/color_text_shown_test.cpp
  tests/tools/record_packer_test.cpp
  tests/faults/seam_faults_test.cpp
  tests/faults/binary_faults_test.cpp
  tests/faults/terminal_signals_test.cpp
  tests/faults/fuzz_regression_test.cpp
  tests/docs/formats_test.cpp
  tests/docs/manual_test.cpp
  ${PROJECT_SOURCE_DIR}/tools/help/record_packer.cpp)
target_include_directories(vortanex_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(vortanex_tests PRIVATE vortanex_test_support GTest::gtest GTest::gtest_main)
target_compile_definitions(vortanex_tests PRIVATE
  VORTANEX_BINARY="$<TARGET_FILE:vortanex>"
  VORTANEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(vortanex_tests vortanex make_help_images)
# The tests are listed when ctest runs, so that a new file of scripted console
# cases (tests/console/ansi_scripts/*.cases, each a test of its own) is found
# without a rebuild.
gtest_discover_tests(vortanex_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)

# Script tests, in the order of the tree.
foreach(script
    tests/terminal/terminal_tmux_test.sh
    tests/driver/ansi_terminal_test.sh
    tests/display/display_write_failure_test.sh
    tests/tools/help_generator_test.sh
    tests/docs/manual_page_test.sh
    tests/docs/install_test.sh
    tests/docs/package_test.sh)
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME script.${name} COMMAND bash ${PROJECT_SOURCE_DIR}/${script} $<TARGET_FILE:vortanex> ${PROJECT_SOURCE_DIR})
endforeach()
set_tests_properties(script.manual_page_test script.install_test script.package_test
                     PROPERTIES SKIP_RETURN_CODE 77)
# The install and the package both run the build folder's install script, so they take turns.
set_tests_properties(script.install_test script.package_test
                     PROPERTIES RESOURCE_LOCK vortanex_install_script)
