# libFuzzer targets (clang, preset "asan"), listed once in tests/fuzz/targets.txt with the input
# size and dictionary tools/hardening.sh runs each with. Each reads its seed corpus from
# tests/fuzz/corpus/<name>.

file (STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/targets.txt" fuzz_target_lines REGEX "^[a-z]")
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/targets.txt")

foreach (line IN LISTS fuzz_target_lines)
    string (REGEX MATCH "^[a-z_]+" name "${line}")
    add_executable (${name} tests/fuzz/${name}.cpp)
    brevane_enable_warnings (tests/fuzz/${name}.cpp)
    brevane_use_shared_code (${name})
    target_link_options (${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties (${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
    list (APPEND fuzz_targets ${name})
endforeach()

add_custom_target (fuzz_targets DEPENDS ${fuzz_targets})
