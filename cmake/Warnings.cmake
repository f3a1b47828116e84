# Warnings for our own sources only: JUCE's module sources compile inside the same targets, so the
# flags go on our files rather than on the targets.
set (BREVANE_WARNING_FLAGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wunused)

# CI builds with warnings as errors (the "ci" preset); JUCE's own sources are never affected.
option (BREVANE_WARNINGS_AS_ERRORS "Treat warnings in our own sources as errors" OFF)
if (BREVANE_WARNINGS_AS_ERRORS)
    list (APPEND BREVANE_WARNING_FLAGS -Werror)
endif()

# The single-precision arithmetic is part of the sound: no fused multiply-adds on CPUs that have
# them (the compiler would otherwise contract a*b + c and change the rounding).
set (BREVANE_ARITHMETIC_FLAGS -ffp-contract=off)

function (brevane_enable_warnings)
    set_source_files_properties (${ARGN} PROPERTIES COMPILE_OPTIONS "${BREVANE_WARNING_FLAGS};${BREVANE_ARITHMETIC_FLAGS}")
endfunction()
