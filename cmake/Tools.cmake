# Programs a developer or user runs: the offline renderer and the snapshot tool.

set (render_sources
    tools/render/main.cpp
    tools/render/RenderOptions.cpp
    tools/render/Renderer.cpp
    tools/render/LoudnessMeter.cpp
    tools/render/AudioFile.cpp
    tools/render/Spectrum.cpp
    tools/render/Report.cpp)

add_executable (brevane-render ${render_sources})
brevane_enable_warnings (${render_sources})
brevane_use_shared_code (brevane-render)
target_link_libraries (brevane-render PRIVATE PkgConfig::EBUR128 PkgConfig::SNDFILE)
set_target_properties (brevane-render PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")

# The snapshot tool: PNGs of the editor frame, its rack panel and the house look, for review.
set (snapshot_sources
    tools/snapshot/main.cpp
    tools/snapshot/SnapshotOptions.cpp
    tools/snapshot/Sheets.cpp
    tools/snapshot/KitSheet.cpp
    tools/snapshot/EditorShot.cpp)

add_executable (brevane-snapshot ${snapshot_sources})
brevane_enable_warnings (${snapshot_sources})
brevane_use_shared_code (brevane-snapshot)
set_target_properties (brevane-snapshot PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
