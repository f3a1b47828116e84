/*
 * Turns the tool's command-line arguments into a SnapshotOptions value, or into an error message
 * for the first argument it refuses. Arguments are read left to right, and each flag that takes a
 * value consumes the next argument. Later flags override earlier ones, except --set, which
 * accumulates. The editor-only values are checked here against their ranges, and the preset index
 * is checked against the factory preset count, so the renderer receives only values it accepts.
 */
#include "SnapshotOptions.h"

#include "engine/FactoryPresets.h"
#include "text/NumberText.h"

ParsedSnapshotOptions parseSnapshotOptions (const juce::StringArray& arguments, const juce::File& workingDirectory)
{
    SnapshotOptions options;
    // Without --out, files go to the working directory.
    options.outputDir = workingDirectory;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& arg = arguments[i];
        // Only --out and --mode report a missing value by name. The other flags read an empty
        // string instead, which then fails their own checks.
        const auto hasValue = i + 1 < arguments.size();

        // Help returns at once, so arguments after it are ignored. A bad argument before it still
        // produces an error.
        if (arg == "--help" || arg == "-h")
        {
            options.mode = SnapshotOptions::Mode::help;
            return { options, {} };
        }

        if (arg == "--out" || arg == "-o")
        {
            if (! hasValue)
                return { std::nullopt, "--out needs a folder" };

            // Relative folders resolve against the working directory. JUCE's getChildFile returns
            // an absolute path unchanged.
            options.outputDir = workingDirectory.getChildFile (arguments[++i]);
            continue;
        }

        if (arg == "--mode")
        {
            if (! hasValue)
                return { std::nullopt, "--mode needs one of: panel, widgets, kit, editor, all, icons" };

            const auto& mode = arguments[++i];

            if (mode == "panel")        options.mode = SnapshotOptions::Mode::panel;
            else if (mode == "widgets") options.mode = SnapshotOptions::Mode::widgets;
            else if (mode == "kit")     options.mode = SnapshotOptions::Mode::kit;
            else if (mode == "editor")  options.mode = SnapshotOptions::Mode::editor;
            else if (mode == "all")     options.mode = SnapshotOptions::Mode::all;
            else if (mode == "icons")   options.mode = SnapshotOptions::Mode::icons;
            else                        return { std::nullopt, "unknown mode '" + mode + "' (panel, widgets, kit, editor, all, icons)" };

            continue;
        }

        if (arg == "--skin")
        {
            const auto skin = hasValue ? arguments[++i] : juce::String();

            if (skin != "studio" && skin != "night")
                return { std::nullopt, "--skin needs studio or night" };

            options.night = skin == "night";
            continue;
        }

        if (arg == "--scale")
        {
            // A missing or non-numeric value reads as 0 and fails the range check. For example,
            // 1.25 is accepted and 2 is refused.
            const auto scale = hasValue ? arguments[++i].getFloatValue() : 0.0f;

            if (scale < 1.0f || scale > 1.5f)
                return { std::nullopt, "--scale needs a number from 1 to 1.5" };

            options.scale = scale;
            continue;
        }

        if (arg == "--preset")
        {
            const auto text = hasValue ? arguments[++i] : juce::String();
            // The upper bound comes from the actual preset list, not from the number in the usage
            // text.
            const auto factoryProgramCount = (int) factoryPresets().size();

            // Allowing digits only rules out signs and spaces. With N presets, any value from 0 to
            // N-1 passes and N is refused.
            if (! text.containsOnly ("0123456789") || text.isEmpty() || text.getIntValue() >= factoryProgramCount)
                return { std::nullopt, "--preset needs a program number from 0 to " + juce::String (factoryProgramCount - 1) };

            options.preset = text.getIntValue();
            continue;
        }

        if (arg == "--meters")
        {
            const auto text = hasValue ? arguments[++i] : juce::String();
            const auto level = text.getFloatValue();

            // Allowing only digits and dots rules out negatives, signs and exponents, so together
            // with the upper bound the level stays within 0 to 1.
            if (text.isEmpty() || ! text.containsOnly ("0123456789.") || level > 1.0f)
                return { std::nullopt, "--meters needs a level from 0 to 1" };

            // The output level is left unset here, so main falls back to this value for the VU.
            options.meters = level;
            continue;
        }

        if (arg == "--output-level")
        {
            const auto text = hasValue ? arguments[++i] : juce::String();
            const auto level = text.getFloatValue();

            if (text.isEmpty() || ! text.containsOnly ("0123456789.") || level > 1.0f)
                return { std::nullopt, "--output-level needs a level from 0 to 1" };

            // Stored as an optional so that an explicit 0 differs from not given.
            options.outputLevel = level;
            continue;
        }

        if (arg == "--set")
        {
            const auto assignment = hasValue ? arguments[++i] : juce::String();
            // Text before the first = is the ID and the rest is the value, so bypass=1 gives the
            // pair bypass and 1. An assignment without = leaves the ID equal to the whole text,
            // hence the separate contains check.
            const auto id = assignment.upToFirstOccurrenceOf ("=", false, false);
            const auto value = bv::parseFiniteNumber (assignment.fromFirstOccurrenceOf ("=", false, false));

            if (! assignment.contains ("=") || id.isEmpty() || ! value.has_value())
                return { std::nullopt, "--set needs ID=VALUE, a parameter ID and a number in its own units" };

            // Repeated IDs are all kept in command-line order.
            options.settings.emplace_back (id, (float) *value);
            continue;
        }

        return { std::nullopt, "unknown argument '" + arg + "'" };
    }

    return { options, {} };
}

// The defaults and mode list quoted here are written by hand. The member initialisers in
// SnapshotOptions and the mode names in parseSnapshotOptions have to be kept in step with them.
juce::String snapshotUsage()
{
    return "Usage: brevane-snapshot [--mode panel|widgets|kit|editor|all|icons] [--out FOLDER]\n"
           "                        [--skin studio|night] [--scale 1..1.5] [--preset N] [--meters 0..1]\n"
           "                        [--output-level 0..1] [--set ID=VALUE ...]\n"
           "\n"
           "Draws Brevane's interface without a display and writes PNG files for review.\n"
           "\n"
           "  --mode panel     the editor frame with its rack panel at 1x and 2x pixel scale\n"
           "                   (rack-panel@1x.png, rack-panel@2x.png) and the panel's other\n"
           "                   finishes: sections, screws, wood cheeks (rack-variants.png)\n"
           "  --mode widgets   standard controls in the house look: buttons, combo box, popup\n"
           "                   menu, tooltip, labels, corner resizer (widgets@1x.png, widgets@2x.png)\n"
           "  --mode kit       every faceplate widget in the studio and night skins, lit and\n"
           "                   unlit, enabled and disabled (kit@1x.png, kit@2x.png)\n"
           "  --mode editor    the complete editor as a host shows it, in one skin, at one\n"
           "                   window scale, with one factory preset recalled and every meter\n"
           "                   reading at one level (editor-SKIN@SCALEx.png)\n"
           "  --mode all       everything above (default; the editor with the options below)\n"
           "  --mode icons     the application icon, the night faceplate's BRIGHTNESS knob, at\n"
           "                   16 to 512 pixels square (brevane-SIZE.png)\n"
           "  --skin S         editor: studio (default) or night\n"
           "  --scale F        editor: window size from 1 (1040 x 440, default) to 1.5 (1560 x 660)\n"
           "  --preset N       editor: factory program 0 to 18 (default 0, Init)\n"
           "  --meters L       editor: level 0 to 1 of the simulated input, output, air and valve\n"
           "                   readings (default 0, silence)\n"
           "  --output-level L editor: the output peaks, which the VU shows, at their own level\n"
           "                   (default: the --meters level; 0.71 reads 0 VU)\n"
           "  --set ID=VALUE   editor: a parameter in its own units after the preset, as brevane-render\n"
           "                   takes it (bypass=1 lights BYPASS; repeat for more)\n"
           "  --out FOLDER     where to write the files (default: the current folder)\n"
           "  --help           this text\n";
}
