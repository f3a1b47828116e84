# Speed is measured here, never in tests (Google Benchmark).

find_package (benchmark REQUIRED)

file (GLOB benchmark_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp")

if (benchmark_sources)
    add_executable (brevane_bench ${benchmark_sources})
    brevane_enable_warnings (${benchmark_sources})
    brevane_use_shared_code (brevane_bench)
    target_link_libraries (brevane_bench PRIVATE benchmark::benchmark)
    set_target_properties (brevane_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
    target_compile_definitions (brevane_bench PRIVATE BREVANE_RENDER_PATH="$<TARGET_FILE:brevane-render>")
    add_dependencies (brevane_bench brevane-render)
endif()

# Our chain against a peer chain of open-source LV2 plug-ins, both hosted through JUCE. Built on
# demand (tools/bench.sh): it needs JUCE's hosting classes and the peer plug-ins installed.
add_executable (brevane_peer_bench EXCLUDE_FROM_ALL bench/peer/PeerChainBench.cpp)
brevane_enable_warnings (bench/peer/PeerChainBench.cpp)
target_link_libraries (brevane_peer_bench PRIVATE
    juce::juce_audio_processors
    juce::juce_recommended_config_flags
    benchmark::benchmark
    z png jpeg)
target_compile_definitions (brevane_peer_bench PRIVATE
    JUCE_PLUGINHOST_LV2=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    BREVANE_LV2_PATH="$<TARGET_GENEX_EVAL:Brevane_LV2,$<TARGET_PROPERTY:Brevane_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
add_dependencies (brevane_peer_bench Brevane_LV2)
set_target_properties (brevane_peer_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
