# Third-party pieces: ccache, the JUCE 8 source tree (fetched and cached by tools/bootstrap.sh),
# and the system libraries the tests, benchmarks and renderer use.

# Paths are hashed relative to the build folder, so checkouts at the same depth (worktrees, CI
# clones) share cached objects, the JUCE modules above all.
find_program (CCACHE_PROGRAM ccache)
if (CCACHE_PROGRAM)
    set (ccache_launcher env CCACHE_BASEDIR=/ CCACHE_NOHASHDIR=true "${CCACHE_PROGRAM}")
    set (CMAKE_C_COMPILER_LAUNCHER ${ccache_launcher})
    set (CMAKE_CXX_COMPILER_LAUNCHER ${ccache_launcher})
endif()

if (NOT JUCE_SOURCE_DIR)
    execute_process (COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/tools/bootstrap.sh" --print-juce-dir
                     OUTPUT_VARIABLE default_juce_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    set (JUCE_SOURCE_DIR "${default_juce_dir}" CACHE PATH "JUCE 8 source tree (unpacked by tools/bootstrap.sh)")
endif()

if (EXISTS "${JUCE_SOURCE_DIR}/CMakeLists.txt")
    add_subdirectory ("${JUCE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)
elseif (BREVANE_FETCH_JUCE)
    # For machines without Debian's archive but with internet access.
    include (FetchContent)
    FetchContent_Declare (JUCE GIT_REPOSITORY https://github.com/juce-framework/JUCE.git GIT_TAG 8.0.6 GIT_SHALLOW ON)
    FetchContent_MakeAvailable (JUCE)
else()
    message (FATAL_ERROR "No JUCE 8 tree at '${JUCE_SOURCE_DIR}'. Run tools/bootstrap.sh first, "
                         "pass -DJUCE_SOURCE_DIR=<path>, or -DBREVANE_FETCH_JUCE=ON to download it.")
endif()

# JUCE's headers are not ours to warn about.
foreach (module juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
                juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors
                juce_audio_utils juce_audio_plugin_client juce_dsp)
    if (TARGET ${module})
        set_target_properties (${module} PROPERTIES SYSTEM TRUE)
    endif()
endforeach()

find_package (PkgConfig REQUIRED)
pkg_check_modules (EBUR128 REQUIRED IMPORTED_TARGET libebur128)
pkg_check_modules (SNDFILE REQUIRED IMPORTED_TARGET sndfile)
