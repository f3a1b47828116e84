#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** What the command line asked brevane-snapshot to draw.

    Each mode is one kind of sheet; a mode that draws the whole product editor will join them and
    add its own switches (display scale, skin) to this record.
*/
struct SnapshotOptions
{
    enum class Mode { panel, widgets, kit, all, help };

    Mode mode = Mode::all;
    juce::File outputDir;
};

struct ParsedSnapshotOptions
{
    std::optional<SnapshotOptions> options;
    juce::String error;
};

ParsedSnapshotOptions parseSnapshotOptions (const juce::StringArray& arguments, const juce::File& workingDirectory);

juce::String snapshotUsage();
