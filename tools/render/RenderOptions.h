#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

/** What the command line asked brevane-render to do. */
struct RenderOptions
{
    enum class Action { render, listPresets, listParams, help };
    enum class SampleFormat { int16, int24, float32 };
    enum class Dither { tpdf, none };

    Action action = Action::render;
    juce::File input, output;
    juce::String preset;                                  // a name or an index; empty for none
    std::vector<std::pair<juce::String, juce::String>> settings; // ID and value text, in order
    int blockSize = 512;
    SampleFormat format = SampleFormat::int24;
    Dither dither = Dither::tpdf;   // for the integer formats; 32-bit float is written as it is
    bool overwrite = false;         // replace an existing output file
    bool allowAudition = false;     // write the phone-speaker audition into the file
};

/** Either the options or the reason the command line cannot be used. */
struct ParsedOptions
{
    std::optional<RenderOptions> options;
    juce::String error;
};

ParsedOptions parseRenderOptions (const juce::StringArray& arguments, const juce::File& workingDirectory);

juce::String renderUsage();
