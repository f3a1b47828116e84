#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

/** A common delivery's loudness target. */
struct DeliveryTarget
{
    const char* name;
    double integratedLufs;
    double truePeakDb;
    const char* what;
};

/** The named targets --target takes (see --list-targets). */
const std::vector<DeliveryTarget>& deliveryTargets();

/** What the command line asked brevane-render to do. */
struct RenderOptions
{
    enum class Action { render, listPresets, listParams, listTargets, help };
    enum class SampleFormat { int16, int24, float32 };
    enum class Dither { tpdf, none };

    Action action = Action::render;
    std::vector<juce::File> inputs;                       // one file, or several files and folders
    juce::File output;                                    // the output of a single render
    juce::File outputFolder;                              // for a batch: each output named after its input
    juce::String formatName;                              // --format; empty: from the output's extension
    juce::String preset;                                  // a name or an index; empty for none
    std::vector<std::pair<juce::String, juce::String>> settings; // ID and value text, in order
    int blockSize = 512;
    SampleFormat format = SampleFormat::int24;
    Dither dither = Dither::tpdf;   // for the integer formats; 32-bit float is written as it is
    bool overwrite = false;         // replace an existing output file
    bool allowAudition = false;     // write the phone-speaker audition into the file
    std::optional<double> targetLufs, truePeakLimitDb;
    bool strict = false;            // a missed target fails the render
    int jobs = 0;                   // parallel renders in a batch; 0: one per core
    juce::File reportImage, reportJson;

    bool isBatch() const { return outputFolder != juce::File(); }
};

/** Either the options or the reason the command line cannot be used. */
struct ParsedOptions
{
    std::optional<RenderOptions> options;
    juce::String error;
};

ParsedOptions parseRenderOptions (const juce::StringArray& arguments, const juce::File& workingDirectory);

juce::String renderUsage();
