#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

/** What the command line asked brevane-snapshot to draw.

    Each mode is one kind of sheet; the editor mode draws the whole product editor with the skin,
    window scale, preset and meter levels given here.
*/
struct SnapshotOptions
{
    enum class Mode { panel, widgets, kit, editor, all, icons, help };

    Mode mode = Mode::all;
    juce::File outputDir;

    bool night = false;      // editor: the graphite faceplate
    float scale = 1.0f;      // editor: window size relative to 1040 x 440 (1 to 1.5)
    int preset = 0;          // editor: factory program index
    float meters = 0.0f;     // editor: simulated level 0..1 of every meter reading
    std::optional<float> outputLevel;   // editor: the output peaks (the VU) at their own level
    std::vector<std::pair<juce::String, float>> settings;   // editor: parameter values after the preset
};

struct ParsedSnapshotOptions
{
    std::optional<SnapshotOptions> options;
    juce::String error;
};

ParsedSnapshotOptions parseSnapshotOptions (const juce::StringArray& arguments, const juce::File& workingDirectory);

juce::String snapshotUsage();
