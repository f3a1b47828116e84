/*
 * Builds the processor's fourteen parameters in the order the host lists them: one mode choice,
 * ten floats and three switches. The helpers give each float or switch an ID tagged with
 * parameterVersionHint and a function that turns its value into display text, so the layout reads
 * as one line per parameter.
 */
#include "engine/Parameters.h"

namespace bv
{
namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
    using ValueToText = std::function<juce::String (float, int)>;

    // Shows a 0..1 value as a whole percentage rounded to nearest, so 0.35 reads 35 %. The length
    // argument is ignored.
    juce::String percentText (float value, int)
    {
        return juce::String (juce::roundToInt (value * 100.0f)) + " %";
    }

    // Shows the value with one decimal place and the unit. The length argument is ignored.
    juce::String decibelText (float value, int)
    {
        return juce::String (value, 1) + " dB";
    }

    void addFloat (Layout& layout, const char* id, const char* name,
                   juce::NormalisableRange<float> range, float defaultValue, ValueToText toText)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, parameterVersionHint }, name, range, defaultValue,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (std::move (toText))));
    }

    void addSwitch (Layout& layout, const char* id, const char* name, bool defaultValue,
                    const char* onText, const char* offText)
    {
        // The texts are copied into Strings so that the lambda captures its own copies rather than
        // the caller's pointers.
        const juce::String on (onText), off (offText);

        layout.add (std::make_unique<juce::AudioParameterBool> (
            juce::ParameterID { id, parameterVersionHint }, name, defaultValue,
            juce::AudioParameterBoolAttributes().withStringFromValueFunction (
                [on, off] (bool value, int) { return value ? on : off; })));
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout layout;
    // Every control except the output gain runs continuously over 0..1.
    const juce::NormalisableRange<float> unit (0.0f, 1.0f);

    // Index 0, Air, is the default mode.
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { ParamIDs::mode, parameterVersionHint }, "Mode",
        juce::StringArray { "Air", "Tube + Air" }, 0));

    addFloat (layout, ParamIDs::brightness, "Brightness", unit, 0.35f, percentText);
    addFloat (layout, ParamIDs::warmth, "Warmth", unit, 0.25f, percentText);
    addFloat (layout, ParamIDs::tubeDrive, "Tube Drive", unit, 0.30f, percentText);
    addFloat (layout, ParamIDs::tubeBias, "Tube Bias", unit, 0.55f, percentText);
    addFloat (layout, ParamIDs::tubeTone, "Tube Tone", unit, 0.50f, percentText);
    addFloat (layout, ParamIDs::tubeMix, "Tube Mix", unit, 1.0f, percentText);
    addFloat (layout, ParamIDs::depth, "Depth", unit, 0.35f, percentText);
    addFloat (layout, ParamIDs::phoneTranslate, "Phone Translate", unit, 0.0f, percentText);
    addSwitch (layout, ParamIDs::phoneCheck, "Phone Check", false, "Listening", "Off");
    addFloat (layout, ParamIDs::mix, "Mix", unit, 1.0f, percentText);
    // Runs from -18 to +12 dB in 0.1 dB steps and defaults to 0 dB, which is unity gain.
    addFloat (layout, ParamIDs::outputGain, "Output", { -18.0f, 12.0f, 0.1f }, 0.0f, decibelText);
    // The ceiling is on by default, and its on text names the level it holds.
    addSwitch (layout, ParamIDs::ceilingOn, "Ceiling", true, "-0.3 dB", "Off");
    addSwitch (layout, ParamIDs::bypass, "Bypass", false, "On", "Off");

    return layout;
}
} // namespace bv
