# The plug-in. juce_add_plugin's shared-code target `Brevane` is the one static library holding all
# product code and the JUCE modules; the format targets, tests, benchmarks and tools link it, so
# nothing is compiled twice.

set (BREVANE_LV2_URI "urn:orvel:brevane")

set (brevane_formats VST3 LV2 Standalone)
if (APPLE)
    list (APPEND brevane_formats AU)
endif()

juce_add_plugin (Brevane
    PRODUCT_NAME "Brevane"
    COMPANY_NAME "Orvel"
    VERSION ${PROJECT_VERSION}
    FORMATS ${brevane_formats}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    NEEDS_CURL FALSE
    PLUGIN_MANUFACTURER_CODE Orvl
    PLUGIN_CODE Brvn
    LV2URI "${BREVANE_LV2_URI}"
    VST3_CATEGORIES Fx Mastering Distortion
    AU_MAIN_TYPE kAudioUnitType_Effect
    COPY_PLUGIN_AFTER_BUILD FALSE)

# JUCE's VST3 wrapper keeps the parameter changes the plug-in makes off the wrapper's message thread
# and reports them to the host with the next processed block. A host that recalls a program just
# before it restores a saved state (Ardour, reopening a session, recalls the program last picked from
# its preset list) would hear that recall's values only after the restore and apply them over the
# restored edits. The VST3 target is built from a copy of the wrapper that drops such pending reports
# once a state has been restored: the restored state is what the host reads back.
# With another JUCE whose wrapper restores states differently, the build goes on with the wrapper as
# it is and says so: the host suite's Ardour check then shows whether the fix is still needed.
get_target_property (vst3_wrapper_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list (FILTER vst3_wrapper_sources INCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
list (LENGTH vst3_wrapper_sources vst3_wrapper_count)
set (vst3_restore_line "            pluginInstance->setStateInformation (data, static_cast<int> (size));\n")
set (vst3_first -1)
set (vst3_last -2)

if (vst3_wrapper_count EQUAL 1)
    file (READ "${vst3_wrapper_sources}" vst3_wrapper_text)
    string (FIND "${vst3_wrapper_text}" "${vst3_restore_line}" vst3_first)
    string (FIND "${vst3_wrapper_text}" "${vst3_restore_line}" vst3_last REVERSE)
endif()

if (vst3_first EQUAL -1 OR NOT vst3_first EQUAL vst3_last)
    message (WARNING "JUCE's VST3 wrapper restores the state differently from JUCE 8.0.6: it is built as it is, "
                     "without dropping stale parameter reports after a restore (see cmake/Plugin.cmake).")
else()
    string (REPLACE "${vst3_restore_line}"
            "${vst3_restore_line}\n        // Reports pending from before the restore are stale now (Brevane's build).\n        comPluginInstance->forAllChangedParameters ([] (Vst::ParamID, float) {});\n"
            vst3_wrapper_text "${vst3_wrapper_text}")

    set (vst3_wrapper_copy "${CMAKE_BINARY_DIR}/juce-wrappers/juce_audio_plugin_client_VST3.cpp")
    file (WRITE "${vst3_wrapper_copy}.new" "${vst3_wrapper_text}")
    configure_file ("${vst3_wrapper_copy}.new" "${vst3_wrapper_copy}" COPYONLY) # touched only when it changes
    set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${vst3_wrapper_sources}")

    get_target_property (vst3_interface_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list (TRANSFORM vst3_interface_sources REPLACE "^.*/juce_audio_plugin_client_VST3\\.cpp$" "${vst3_wrapper_copy}")
    set_property (TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${vst3_interface_sources}")
endif()

# Each subsystem folder joins the library as a whole.
file (GLOB brevane_sources CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/text/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/engine/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/editor/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/widgets/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/update/*.cpp")

target_sources (Brevane PRIVATE ${brevane_sources})
brevane_enable_warnings (${brevane_sources})

# The lane tanh keeps its wide vectors inside functions compiled for their instruction set; the
# compilers' notes about passing such vectors between functions built for other sets do not apply.
set_property (SOURCE engine/LaneTanh.cpp APPEND PROPERTY COMPILE_OPTIONS -Wno-psabi)

target_include_directories (Brevane PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")

# The same configuration must be seen by every unit that includes a JUCE header, so it is PUBLIC.
target_compile_definitions (Brevane PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # The standalone application offers JACK beside ALSA (libjack is loaded when JACK is chosen,
    # so a machine without it still runs the application).
    JUCE_JACK=1
    JucePlugin_LV2URI="${BREVANE_LV2_URI}")

# Modules are linked privately (linking them publicly would compile their sources again in every
# consumer); consumers see their headers through brevane_use_shared_code below.
target_link_libraries (Brevane
    PRIVATE
        brevane_resources
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_recommended_config_flags
    PUBLIC
        z png jpeg)

# Lets a test, benchmark or tool link the shared code the way JUCE's own format wrappers do.
function (brevane_use_shared_code target)
    target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:Brevane,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:Brevane,COMPILE_DEFINITIONS>)
    target_link_libraries (${target} PRIVATE Brevane juce::juce_recommended_config_flags)
endfunction()
