# Fuzz targets: libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer.
# Built only with clang and -DVORTANEX_FUZZ=ON, in a build folder of their own
# (the whole library is then instrumented):
#   CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVORTANEX_FUZZ=ON \
#         -DVORTANEX_TESTS=OFF -DVORTANEX_BENCHMARKS=OFF
option(VORTANEX_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(VORTANEX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VORTANEX_FUZZ needs clang (CXX=clang++)")
  endif()
  target_compile_options(vortanex_build_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                         -fno-sanitize-recover=all -fno-omit-frame-pointer -g
                         -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage_ignore.txt)
  target_link_options(vortanex_build_options INTERFACE -fsanitize=address,undefined)

  foreach(name fuzz_display_records fuzz_color_text fuzz_ansi_console fuzz_show_run fuzz_conversion_run
               fuzz_binary_text fuzz_xbin fuzz_pcboard fuzz_artworx fuzz_icedraw fuzz_tundra
               fuzz_own_console)
    add_executable(${name} ${PROJECT_SOURCE_DIR}/fuzz/${name}.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
    target_link_libraries(${name} PRIVATE vortanex_test_support)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()
