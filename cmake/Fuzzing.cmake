# libFuzzer targets (clang, preset "asan"). Each reads its seed corpus from tests/fuzz/corpus/<name>.

set (fuzz_targets state_fuzzer feed_fuzzer version_fuzzer text_fuzzer)

foreach (name IN LISTS fuzz_targets)
    add_executable (${name} tests/fuzz/${name}.cpp)
    brevane_enable_warnings (tests/fuzz/${name}.cpp)
    brevane_use_shared_code (${name})
    target_link_options (${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties (${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
endforeach()
