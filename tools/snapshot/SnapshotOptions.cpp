#include "SnapshotOptions.h"

ParsedSnapshotOptions parseSnapshotOptions (const juce::StringArray& arguments, const juce::File& workingDirectory)
{
    SnapshotOptions options;
    options.outputDir = workingDirectory;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& arg = arguments[i];
        const auto hasValue = i + 1 < arguments.size();

        if (arg == "--help" || arg == "-h")
        {
            options.mode = SnapshotOptions::Mode::help;
            return { options, {} };
        }

        if (arg == "--out" || arg == "-o")
        {
            if (! hasValue)
                return { std::nullopt, "--out needs a folder" };

            options.outputDir = workingDirectory.getChildFile (arguments[++i]);
            continue;
        }

        if (arg == "--mode")
        {
            if (! hasValue)
                return { std::nullopt, "--mode needs one of: panel, widgets, kit, all" };

            const auto& mode = arguments[++i];

            if (mode == "panel")        options.mode = SnapshotOptions::Mode::panel;
            else if (mode == "widgets") options.mode = SnapshotOptions::Mode::widgets;
            else if (mode == "kit")     options.mode = SnapshotOptions::Mode::kit;
            else if (mode == "all")     options.mode = SnapshotOptions::Mode::all;
            else                        return { std::nullopt, "unknown mode '" + mode + "' (panel, widgets, kit, all)" };

            continue;
        }

        return { std::nullopt, "unknown argument '" + arg + "'" };
    }

    return { options, {} };
}

juce::String snapshotUsage()
{
    return "Usage: brevane-snapshot [--mode panel|widgets|kit|all] [--out FOLDER]\n"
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
           "  --mode all       everything above (default)\n"
           "  --out FOLDER     where to write the files (default: the current folder)\n"
           "  --help           this text\n";
}
