# ansi_capture: converts an ANSI text file into a display file by a run of the
# program itself on the emulated machine with a terminal held in memory; the
# corpus check (tools/ansi_corpus.sh) runs it over the ANSI art corpus.
add_executable(ansi_capture ${PROJECT_SOURCE_DIR}/tools/ansi_capture.cpp)
target_link_libraries(ansi_capture PRIVATE vortanex_test_support)
