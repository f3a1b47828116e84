# Sanitizer builds (presets "asan" and "tsan"): everything, JUCE included, is instrumented so that
# the checks see every access. BREVANE_FUZZ adds libFuzzer's coverage hooks, so the fuzz targets of
# tests/fuzz link in the same build as the AddressSanitizer suite.

set (BREVANE_SANITIZERS "" CACHE STRING "Sanitizers to build with: address;undefined or thread")
option (BREVANE_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if (BREVANE_SANITIZERS)
    list (JOIN BREVANE_SANITIZERS "," sanitizer_list)
    add_compile_options (-fsanitize=${sanitizer_list} -fno-omit-frame-pointer -fno-sanitize-recover=all -g)
    add_link_options (-fsanitize=${sanitizer_list})

    if (BREVANE_FUZZ)
        add_compile_options (-fsanitize=fuzzer-no-link)
    endif()
endif()
