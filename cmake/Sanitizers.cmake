# Sanitizer builds (presets "asan" and "tsan"): everything, JUCE included, is instrumented so that
# the checks see every access. BREVANE_FUZZ adds libFuzzer's coverage hooks, so the fuzz targets of
# tests/fuzz link in the same build as the AddressSanitizer suite.

set (BREVANE_SANITIZERS "" CACHE STRING "Sanitizers to build with: address;undefined or thread")
option (BREVANE_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if (BREVANE_SANITIZERS)
    list (JOIN BREVANE_SANITIZERS "," sanitizer_list)
    # Line tables are all a sanitizer report needs, and keep the links of the large plug-in
    # binaries quick; gold links them several times faster than the default linker.
    add_compile_options (-fsanitize=${sanitizer_list} -fno-omit-frame-pointer -fno-sanitize-recover=all
                         -gline-tables-only)

    # Recoverable only so that tests/sanitizers/ubsan.supp can name one third-party frame; every
    # other report still halts the run (halt_on_error=1).
    if ("undefined" IN_LIST BREVANE_SANITIZERS)
        add_compile_options (-fsanitize-recover=signed-integer-overflow)
    endif()
    add_link_options (-fsanitize=${sanitizer_list} -fuse-ld=gold)

    if (BREVANE_FUZZ)
        add_compile_options (-fsanitize=fuzzer-no-link)
    endif()
endif()
