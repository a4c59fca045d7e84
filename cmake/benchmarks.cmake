# Benchmarks: every bench/*_benchmark.cpp goes into one Google Benchmark
# program, built with the rest when the package is at hand. Not a test.
if(VORTANEX_BENCHMARKS)
  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    file(GLOB VORTANEX_BENCHMARK_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*_benchmark.cpp)
    add_executable(vortanex_benchmarks ${VORTANEX_BENCHMARK_SOURCES})
    target_link_libraries(vortanex_benchmarks PRIVATE vortanex_test_support benchmark::benchmark benchmark::benchmark_main)
  else()
    message(STATUS "Google Benchmark not found: the benchmarks are not built")
  endif()
endif()
