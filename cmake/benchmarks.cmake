# Benchmarks: one Google Benchmark program, built with the rest when the
# package is at hand. Not a test. cpu_per_run, which bench/conversion_cpu.sh
# runs the whole program with, and name_costs, the model of the ways a batch
# makes its files in one folder, are built with them.
if(VORTANEX_BENCHMARKS)
  add_executable(cpu_per_run ${PROJECT_SOURCE_DIR}/tools/cpu_per_run.cpp)
  target_link_libraries(cpu_per_run PRIVATE vortanex_build_options)
  add_executable(name_costs ${PROJECT_SOURCE_DIR}/tools/name_costs.cpp)
  target_link_libraries(name_costs PRIVATE vortanex_build_options)

  # The ways of making PNG images, compared (bench/png_choices.sh runs it):
  # libpng for the way of before, beside libdeflate and zlib.
  find_package(PNG)
  if(PNG_FOUND)
    add_executable(png_choices ${PROJECT_SOURCE_DIR}/bench/png_choices.cpp)
    target_link_libraries(png_choices PRIVATE vortanex_formats PNG::PNG)
  endif()

  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    add_executable(vortanex_benchmarks
      ${PROJECT_SOURCE_DIR}/bench/color_text_benchmark.cpp
      ${PROJECT_SOURCE_DIR}/bench/display_file_benchmark.cpp
      ${PROJECT_SOURCE_DIR}/bench/ansi_console_benchmark.cpp)
    target_link_libraries(vortanex_benchmarks PRIVATE vortanex_test_support benchmark::benchmark
                          benchmark::benchmark_main)
    # The real ANSI art that the console benchmark draws (left out when absent),
    # and the folder on the work disk where target files are written.
    target_compile_definitions(vortanex_benchmarks PRIVATE
      VORTANEX_CORPUS_DIR="${PROJECT_SOURCE_DIR}/../shared/corpus/ansi"
      VORTANEX_BENCH_DISK_DIR="${PROJECT_BINARY_DIR}")
  else()
    message(STATUS "Google Benchmark not found: the benchmarks are not built")
  endif()
endif()
