# Finds the benchmark library for bench/. Debian's is built without NDEBUG and warns on every
# run that timings may be affected, so a release build of the same version in
# DWELLMARK_BENCHMARK_PREFIX (made by scripts/build-benchmark-library) is preferred when there.
set(DWELLMARK_BENCHMARK_PREFIX "${CMAKE_BINARY_DIR}/benchmark-release" CACHE PATH
    "Install prefix of a release build of the benchmark library; the system's is used without it")
set(_release_benchmark_dir "${DWELLMARK_BENCHMARK_PREFIX}/lib/cmake/benchmark")
if(EXISTS "${_release_benchmark_dir}/benchmarkConfig.cmake")
  # benchmark_DIR is cached from the first configure, which may have found the system's.
  set(benchmark_DIR "${_release_benchmark_dir}" CACHE PATH
      "The directory containing a CMake configuration file for benchmark." FORCE)
  set(DWELLMARK_RELEASE_BENCHMARK_DIR "${_release_benchmark_dir}" CACHE INTERNAL "")
  find_package(benchmark CONFIG REQUIRED PATHS "${DWELLMARK_BENCHMARK_PREFIX}" NO_DEFAULT_PATH)
else()
  # Without the release build, a benchmark_DIR this file once chose must not outlive it.
  if(DEFINED DWELLMARK_RELEASE_BENCHMARK_DIR AND benchmark_DIR STREQUAL DWELLMARK_RELEASE_BENCHMARK_DIR)
    unset(benchmark_DIR CACHE)
  endif()
  unset(DWELLMARK_RELEASE_BENCHMARK_DIR CACHE)
  find_package(benchmark REQUIRED)
endif()
message(STATUS "Benchmarks link the benchmark library of ${benchmark_DIR}")
unset(_release_benchmark_dir)
