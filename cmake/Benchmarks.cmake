# Speed is measured here, never in tests (Google Benchmark).

find_package (benchmark REQUIRED)

file (GLOB benchmark_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp")

if (benchmark_sources)
    add_executable (brevane_bench ${benchmark_sources})
    brevane_enable_warnings (${benchmark_sources})
    brevane_use_shared_code (brevane_bench)
    target_link_libraries (brevane_bench PRIVATE benchmark::benchmark)
    set_target_properties (brevane_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
endif()
