# The tests: one GoogleTest program of the tests/**/*_test.cpp files, each
# test its own CTest test, and the script tests, each run with the binary's
# path and the source folder.
# GoogleTest, and libpng (which decodes the images the tests check, a
# decoder apart from the program's writer), are needed for the tests only:
# without them the program and its tools are built, and the tests are not.
find_package(GTest QUIET)
find_package(PNG QUIET)
if(NOT GTest_FOUND OR NOT PNG_FOUND)
  message(WARNING "GoogleTest or libpng was not found: the tests are not built "
                  "(install libgtest-dev and libpng-dev, or configure with -DVORTANEX_TESTS=OFF)")
  return()
endif()
enable_testing()
include(GoogleTest)

# The screen pictures of the test support report through GoogleTest, so they
# are built into the test program rather than into vortanex_test_support.
add_executable(vortanex_tests
  tests/support/screen_picture.cpp
  tests/text/cp437_test.cpp
  tests/files/files_test.cpp
  tests/pc/screen_copy_test.cpp
  tests/pc/pc_colours_test.cpp
  tests/console/ansi_console_test.cpp
  tests/console/console_runs_test.cpp
  tests/terminal/painter_test.cpp
  tests/terminal/painter_scroll_test.cpp
  tests/terminal/key_sequences_test.cpp
  tests/terminal/session_test.cpp
  tests/terminal/pane_cells_test.cpp
  tests/platform/same_result_test.cpp
  tests/platform/message_names_test.cpp
  tests/driver/startup_test.cpp
  tests/driver/saved_screen_test.cpp
  tests/driver/show_mode_test.cpp
  tests/driver/conversion_mode_test.cpp
  tests/driver/conversion_binary_test.cpp
  tests/driver/file_guards_test.cpp
  tests/driver/linux_conventions_test.cpp
  tests/driver/whole_art_test.cpp
  tests/driver/print_round_trip_test.cpp
  tests/driver/art_sizes_test.cpp
  tests/driver/view_mode_test.cpp
  tests/driver/command_line_habits_test.cpp
  tests/driver/binary_sources_test.cpp
  tests/driver/art_sources_test.cpp
  tests/driver/batch_mode_test.cpp
  tests/driver/batch_worker_test.cpp
  tests/driver/source_ways_test.cpp
  tests/formats/display/display_file_test.cpp
  tests/formats/display/help_screen_test.cpp
  tests/formats/colortext/color_text_test.cpp
  tests/formats/colortext/color_text_writer_test.cpp
  tests/formats/colortext/color_text_shown_test.cpp
  tests/tools/record_packer_test.cpp
  tests/faults/seam_faults_test.cpp
  tests/faults/binary_faults_test.cpp
  tests/faults/target_faults_test.cpp
  tests/faults/terminal_run.cpp
  tests/faults/terminal_signals_test.cpp
  tests/faults/tmux_child_test.cpp
  tests/faults/fuzz_regression_test.cpp
  tests/docs/formats_test.cpp
  tests/docs/manual_test.cpp
  tests/formats/picture/png_image_test.cpp
  tests/formats/picture/print_text_test.cpp
  tests/formats/picture/true_colours_test.cpp
  tests/formats/picture/html_page_test.cpp
  tests/formats/picture/png_face_test.cpp
  tests/formats/picture/code_page_glyphs_test.cpp
  tests/formats/picture/png_writer_test.cpp
  tests/formats/art/sauce_test.cpp
  tests/formats/art/binary_text_test.cpp
  tests/formats/art/xbin_test.cpp
  tests/formats/art/pcboard_test.cpp
  tests/formats/art/artworx_test.cpp
  tests/formats/art/icedraw_test.cpp
  tests/formats/art/tundra_test.cpp
  tests/formats/pack/pack_reader_test.cpp
  tests/driver/pack_sources_test.cpp
  tests/formats/picture/thumbnail_test.cpp
  ${PROJECT_SOURCE_DIR}/tools/help/record_packer.cpp)
target_include_directories(vortanex_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(vortanex_tests PRIVATE vortanex_test_support PNG::PNG GTest::gtest
                      GTest::gtest_main)
target_compile_definitions(vortanex_tests PRIVATE
  VORTANEX_BINARY="$<TARGET_FILE:vortanex>"
  VORTANEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(vortanex_tests vortanex make_help_images)
# GCC 12 at -O3 takes many an assignment of a literal to a std::string for an
# overlapping copy (-Wrestrict, GCC bug 105651); the tests are full of them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(vortanex_tests PRIVATE -Wno-restrict)
endif()
# The tests are listed when ctest runs, so that a new file of scripted console
# cases (tests/console/ansi_scripts/*.cases, each a test of its own) is found
# without a rebuild.
gtest_discover_tests(vortanex_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)

# Each test takes one of the processors, but for those that spend their time
# waiting on timers (label "waits"): so ctest -j above the processor count
# runs these beside the others while as many of the others run at once as
# there are processors (the number when the build was configured, in
# processors.json). cmake/test_schedule.cmake does it for the tests of
# vortanex_tests, once ctest has listed them; the end of this file for the
# others.
execute_process(COMMAND nproc OUTPUT_VARIABLE VORTANEX_PROCESSORS OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE VORTANEX_NPROC_FAILED)
if(VORTANEX_NPROC_FAILED OR NOT VORTANEX_PROCESSORS MATCHES "^[1-9][0-9]*$")
  cmake_host_system_information(RESULT VORTANEX_PROCESSORS QUERY NUMBER_OF_LOGICAL_CORES)
endif()
file(WRITE ${PROJECT_BINARY_DIR}/processors.json
     "{\"version\": {\"major\": 1, \"minor\": 0},\n"
     " \"local\": [{\"processors\": [{\"id\": \"0\", \"slots\": ${VORTANEX_PROCESSORS}}]}]}\n")
set(CTEST_RESOURCE_SPEC_FILE ${PROJECT_BINARY_DIR}/processors.json)
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${PROJECT_SOURCE_DIR}/cmake/test_schedule.cmake)

# Script tests, in the order of the tree.
foreach(script
    tests/terminal/terminal_tmux_test.sh
    tests/terminal/viewer_tmux_test.sh
    tests/terminal/viewer_pack_tmux_test.sh
    tests/text/utf8_art_test.sh
    tests/terminal/true_colour_terminal_test.sh
    tests/driver/ansi_terminal_test.sh
    tests/formats/display/display_write_failure_test.sh
    tests/tools/help_generator_test.sh
    tests/formats/picture/glyph_generator_test.sh
    tests/formats/picture/glyph_table_test.sh
    tests/formats/picture/print_terminal_test.sh
    tests/formats/pack/pack_libraries_test.sh
    tests/docs/manual_page_test.sh
    tests/docs/install_test.sh
    tests/docs/package_test.sh
    tests/ci/memcheck_verdict_test.sh)
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME script.${name} COMMAND bash ${PROJECT_SOURCE_DIR}/${script} $<TARGET_FILE:vortanex> ${PROJECT_SOURCE_DIR})
endforeach()
set_tests_properties(script.manual_page_test script.install_test script.package_test
                     script.glyph_table_test script.utf8_art_test script.pack_libraries_test
                     PROPERTIES SKIP_RETURN_CODE 77)
# The install and the package both run the build folder's install script, so they take turns.
set_tests_properties(script.install_test script.package_test
                     PROPERTIES RESOURCE_LOCK vortanex_install_script)

# Every file of the ANSI art corpus draws without fault, and the files that
# ansilove reads as the console does match its picture (skipped without a
# corpus beside the source tree).
add_test(NAME ansi_corpus
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/ansi_corpus.sh $<TARGET_FILE:ansi_capture> ${PROJECT_SOURCE_DIR})
set_tests_properties(ansi_corpus PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME batch_corpus
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/driver/batch_corpus_test.sh $<TARGET_FILE:vortanex>
          ${PROJECT_SOURCE_DIR})
set_tests_properties(batch_corpus PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME whole_drawing_corpus
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/formats/picture/whole_drawing_corpus_test.sh $<TARGET_FILE:vortanex>
          ${PROJECT_SOURCE_DIR})
set_tests_properties(whole_drawing_corpus PROPERTIES SKIP_RETURN_CODE 77)
# The whole drawing of every text of the corpus and of pieces made here, in
# the PNG image, the HTML page and --print, against a model of the PC's
# console of its own (tools/console_model.py).
add_test(NAME whole_drawing_model
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/formats/picture/whole_drawing_model_test.sh $<TARGET_FILE:vortanex>
          ${PROJECT_SOURCE_DIR})
set_tests_properties(whole_drawing_model PROPERTIES SKIP_RETURN_CODE 77)
# XBins made by the test, with a palette, a font and compressed rows, pixel for
# pixel as ansilove draws them (skipped without ansilove).
add_test(NAME xbin_ansilove
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/formats/picture/xbin_ansilove_test.sh $<TARGET_FILE:vortanex>
          ${PROJECT_SOURCE_DIR})
set_tests_properties(xbin_ansilove PROPERTIES SKIP_RETURN_CODE 77)
# The HTML pages of the corpus and of pictures made here, in headless
# Chromium, pixel for pixel the PNG images (skipped without chromium).
add_test(NAME html_browser
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/formats/picture/html_browser_test.sh $<TARGET_FILE:vortanex>
          ${PROJECT_SOURCE_DIR})
set_tests_properties(html_browser PROPERTIES SKIP_RETURN_CODE 77)
# PCBoard, ArtWorx, iCE Draw and TundraDraw files made by the test, against
# ansilove's rendering: pixel for pixel with a font of their own, else cell by
# cell. Skipped without ansilove.
add_test(NAME art_ansilove
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/formats/art/art_ansilove_test.sh $<TARGET_FILE:vortanex>
          ${PROJECT_SOURCE_DIR})
set_tests_properties(art_ansilove PROPERTIES SKIP_RETURN_CODE 77)
# The output of today's terminal tools (toilet, lolcat, chafa) read as
# ansifilter reads it, cell by cell (skipped without them).
add_test(NAME todays_colours
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/console/todays_colours_test.sh $<TARGET_FILE:vortanex>)
set_tests_properties(todays_colours PROPERTIES SKIP_RETURN_CODE 77)

# The script tests of a terminal, which wait on tmux or script(1), take no
# processor; every other test added here takes one (given once the folder's
# tests are all in). The longest have a COST, their seconds on two
# processors, so that ctest starts them first in a new build folder.
set_tests_properties(script.terminal_tmux_test script.viewer_tmux_test script.ansi_terminal_test
                     script.true_colour_terminal_test PROPERTIES LABELS waits)
set_tests_properties(html_browser PROPERTIES COST 28)
set_tests_properties(whole_drawing_corpus PROPERTIES COST 12)
set_tests_properties(ansi_corpus PROPERTIES COST 8)
set_tests_properties(script.viewer_tmux_test PROPERTIES COST 6)
set_tests_properties(script.terminal_tmux_test script.true_colour_terminal_test PROPERTIES COST 4)
set_tests_properties(script.ansi_terminal_test PROPERTIES COST 3)
function(vortanex_take_processors)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} LABELS labels)
    if(NOT "waits" IN_LIST labels)
      set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS processors:1)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL vortanex_take_processors)
