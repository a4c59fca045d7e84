# ansi_capture: converts an ANSI text file into a display file by a run of the
# program itself on the emulated machine with a terminal held in memory; the
# corpus check (tools/ansi_corpus.sh) runs it over the ANSI art corpus.
add_executable(ansi_capture ${PROJECT_SOURCE_DIR}/tools/ansi_capture.cpp)
target_link_libraries(ansi_capture PRIVATE vortanex_test_support)

# Every file of the ANSI art corpus draws without fault, and the files that
# ansilove reads as the console does match its picture (skipped without a
# corpus beside the source tree).
if(VORTANEX_TESTS)
  add_test(NAME ansi_corpus
    COMMAND bash ${PROJECT_SOURCE_DIR}/tools/ansi_corpus.sh $<TARGET_FILE:ansi_capture> ${PROJECT_SOURCE_DIR})
  set_tests_properties(ansi_corpus PROPERTIES SKIP_RETURN_CODE 77)
endif()
