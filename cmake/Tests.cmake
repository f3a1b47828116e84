# Unit and integration tests (GoogleTest, run by ctest), and the format-level tests that load the
# built VST3 and LV2 bundles the way a host does.

find_package (GTest REQUIRED)
include (GoogleTest)

file (GLOB unit_test_sources CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/tests/editor/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/tests/engine/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/tests/text/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/tests/tools/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/tests/update/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/tests/widgets/*.cpp")

add_executable (brevane_tests tests/TestMain.cpp ${unit_test_sources})
brevane_enable_warnings (tests/TestMain.cpp ${unit_test_sources})
brevane_use_shared_code (brevane_tests)
target_include_directories (brevane_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
target_link_libraries (brevane_tests PRIVATE GTest::gtest GTest::gmock)
target_compile_definitions (brevane_tests PRIVATE
    BREVANE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    BREVANE_RENDER_PATH="$<TARGET_FILE:brevane-render>")
add_dependencies (brevane_tests brevane-render)

gtest_discover_tests (brevane_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)

# The host side: JUCE's plug-in hosting classes in a program of their own, since the plug-in's
# shared code is built without hosting support.
file (GLOB format_test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/format/*.cpp")
add_executable (brevane_format_tests ${format_test_sources} tests/TestMain.cpp)
brevane_enable_warnings (${format_test_sources})
target_link_libraries (brevane_format_tests PRIVATE
    juce::juce_audio_processors
    juce::juce_recommended_config_flags
    GTest::gtest
    X11
    z png jpeg)
target_compile_definitions (brevane_format_tests PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    BREVANE_VST3_PATH="$<TARGET_GENEX_EVAL:Brevane_VST3,$<TARGET_PROPERTY:Brevane_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
    BREVANE_LV2_PATH="$<TARGET_GENEX_EVAL:Brevane_LV2,$<TARGET_PROPERTY:Brevane_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
add_dependencies (brevane_format_tests Brevane_VST3 Brevane_LV2)

gtest_discover_tests (brevane_format_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                      PROPERTIES RUN_SERIAL TRUE)

# Real-time safety: a program of its own, because it replaces the heap functions to count them.
# Sanitizers own the heap functions too, so sanitizer builds leave it out.
if (NOT BREVANE_SANITIZERS)
    add_executable (brevane_realtime_tests tests/realtime/AllocationTest.cpp tests/TestMain.cpp)
    brevane_enable_warnings (tests/realtime/AllocationTest.cpp)
    brevane_use_shared_code (brevane_realtime_tests)
    target_link_libraries (brevane_realtime_tests PRIVATE GTest::gtest)
    gtest_discover_tests (brevane_realtime_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endif()

# Threads at work together: the audio thread against hosts changing everything and against editors
# coming and going, the update download against pills coming and going (run under ThreadSanitizer
# in CI, and as plain tests everywhere).
set (concurrency_test_sources
     tests/concurrency/ConcurrencyTest.cpp
     tests/concurrency/EditorLifetimeTest.cpp
     tests/concurrency/UpdatePillLifetimeTest.cpp)

add_executable (brevane_concurrency_tests ${concurrency_test_sources} tests/TestMain.cpp)
brevane_enable_warnings (${concurrency_test_sources})
brevane_use_shared_code (brevane_concurrency_tests)
target_include_directories (brevane_concurrency_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
target_link_libraries (brevane_concurrency_tests PRIVATE GTest::gtest)
gtest_discover_tests (brevane_concurrency_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                      PROPERTIES LABELS concurrency)

# A second process for the test of the update cache shared between processes.
add_executable (brevane_update_helper tests/update/helper/UpdateCheckOnce.cpp)
brevane_enable_warnings (tests/update/helper/UpdateCheckOnce.cpp)
brevane_use_shared_code (brevane_update_helper)
target_compile_definitions (brevane_tests PRIVATE
    BREVANE_UPDATE_HELPER_PATH="$<TARGET_FILE:brevane_update_helper>")
add_dependencies (brevane_tests brevane_update_helper)

# The standalone application on a display (the test script needs xwininfo from x11-utils).
if (NOT BREVANE_SANITIZERS)
    add_test (NAME Standalone.StartsShowsItsWindowAndQuitsCleanly
              COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tests/standalone/StandaloneSmokeTest.sh"
                      "$<TARGET_FILE:Brevane_Standalone>")
    set_tests_properties (Standalone.StartsShowsItsWindowAndQuitsCleanly PROPERTIES LABELS standalone TIMEOUT 120 RUN_SERIAL TRUE)
endif()

# The folders' include rule and the house format (ARCHITECTURE.md), and proof that the include check
# sees a crossing.
add_test (NAME Layout.IncludesPointOneWay COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/tools/check_layers.sh" "${CMAKE_CURRENT_SOURCE_DIR}")
add_test (NAME Layout.TheIncludeCheckSeesACrossing
          COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/tools/check_layers.sh" "${CMAKE_CURRENT_SOURCE_DIR}/tests/data/layers")
set_tests_properties (Layout.TheIncludeCheckSeesACrossing PROPERTIES
                      PASS_REGULAR_EXPRESSION "engine/Crossing.cpp:2: engine/ includes editor/PluginEditor.h")
add_test (NAME Layout.SourcesKeepTheHouseFormat COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/tools/check_format.sh" "${CMAKE_CURRENT_SOURCE_DIR}")

# The sound's bits: the golden render (tools/golden.sh) against the hash kept beside the fixtures.
if (NOT BREVANE_SANITIZERS)
    add_test (NAME Render.GoldenRenderKeepsItsBits
              COMMAND bash -c "test \"$(bash '${CMAKE_CURRENT_SOURCE_DIR}/tools/golden.sh' '${CMAKE_BINARY_DIR}')\" = \"$(cat '${CMAKE_CURRENT_SOURCE_DIR}/tests/data/golden-render.sha256')\"")
    set_tests_properties (Render.GoldenRenderKeepsItsBits PROPERTIES TIMEOUT 300)
endif()
