# ansi_capture: draws an ANSI text file through the console's ANSI driver on
# the emulated machine and writes the screen as a display file; the corpus
# check (tools/ansi_corpus.sh) runs it over the ANSI art corpus.
add_executable(ansi_capture ${PROJECT_SOURCE_DIR}/tools/ansi_capture.cpp)
target_link_libraries(ansi_capture PRIVATE vortanex_core)
