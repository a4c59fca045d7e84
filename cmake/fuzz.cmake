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
  target_compile_options(vortanex_core PUBLIC -fsanitize=fuzzer-no-link,address,undefined
                         -fno-sanitize-recover=all -fno-omit-frame-pointer -g
                         -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage_ignore.txt)
  target_link_options(vortanex_core PUBLIC -fsanitize=address,undefined)

  # The test helpers (runs on the emulated machine, temporary folders).
  add_library(vortanex_fuzz_support STATIC ${PROJECT_SOURCE_DIR}/tests/support/test_machine.cpp)
  target_include_directories(vortanex_fuzz_support PUBLIC ${PROJECT_SOURCE_DIR}/tests
                             ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_libraries(vortanex_fuzz_support PUBLIC vortanex_core)

  file(GLOB VORTANEX_FUZZ_TARGETS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/fuzz_*.cpp)
  foreach(source ${VORTANEX_FUZZ_TARGETS})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE vortanex_fuzz_support)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()
