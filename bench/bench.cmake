# Benchmarks: built on demand by scripts/bench-logging, not by the default build.
add_executable(velk_bench_logging EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/logging_bench.cpp)
target_link_libraries(velk_bench_logging PRIVATE velk_core)
