# ansi_capture: draws an ANSI text file through the console's ANSI driver on
# the emulated machine and writes the screen as a display file; the corpus
# check (tools/ansi_corpus.sh) runs it over the ANSI art corpus.
add_executable(ansi_capture ${PROJECT_SOURCE_DIR}/tools/ansi_capture.cpp)
target_link_libraries(ansi_capture PRIVATE vortanex_core)

# Every file of the ANSI art corpus draws without fault, and the files that
# ansilove reads as the console does match its picture (skipped without a
# corpus beside the source tree).
if(VORTANEX_TESTS)
  add_test(NAME ansi_corpus
    COMMAND bash ${PROJECT_SOURCE_DIR}/tools/ansi_corpus.sh $<TARGET_FILE:ansi_capture> ${PROJECT_SOURCE_DIR})
  set_tests_properties(ansi_corpus PROPERTIES SKIP_RETURN_CODE 77)
endif()
