#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace bv
{
/** Parameter IDs, in host order. */
namespace ParamIDs
{
    inline constexpr const char* mode = "mode";
    inline constexpr const char* brightness = "brightness";
    inline constexpr const char* warmth = "warmth";
    inline constexpr const char* tubeDrive = "tubeDrive";
    inline constexpr const char* tubeBias = "tubeBias";
    inline constexpr const char* tubeTone = "tubeTone";
    inline constexpr const char* tubeMix = "tubeMix";
    inline constexpr const char* depth = "depth";
    inline constexpr const char* phoneTranslate = "phoneTranslate";
    inline constexpr const char* phoneCheck = "phoneCheck";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* outputGain = "outputGain";
    inline constexpr const char* ceilingOn = "ceilingOn";
    inline constexpr const char* bypass = "bypass";
}

/** Properties of the state tree's root besides the parameters. */
namespace StateIDs
{
    /** The night-skin choice, written by the editor; absent means the studio skin. */
    inline constexpr const char* dark = "dark";
    /** The last recalled factory preset, in saved copies only. */
    inline constexpr const char* program = "program";
}

/** The version hint every parameter ID carries. */
inline constexpr int parameterVersionHint = 1;

/** A switch counts as on from half its range upwards. */
inline bool isSwitchOn (float value) noexcept { return value >= 0.5f; }

/** The fourteen parameters, in host order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace bv
