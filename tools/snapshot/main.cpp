// brevane-snapshot: draws Brevane's interface without a display and writes PNGs for review.

#include "EditorShot.h"
#include "KitSheet.h"
#include "Sheets.h"
#include "SnapshotOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
// Values returned from main. Argument errors and write failures are told apart.
enum ExitCode
{
    success = 0,
    writeFailed = 1,
    badArguments = 2
};

bool writePng (const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream appends to an existing file, so the old file is removed first. A
    // shorter new PNG then cannot keep stale trailing bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
    {
        std::cerr << "brevane-snapshot: cannot write " << file.getFullPathName().toStdString() << "\n";
        return false;
    }

    std::cout << "Wrote " << file.getFullPathName().toStdString() << " (" << image.getWidth() << " x "
              << image.getHeight() << ")\n";
    return true;
}

bool writePanelSheets (const juce::File& folder)
{
    // The && chain stops at the first file that fails, so later sheets are not written.
    return writePng (renderRackPanel (1.0f), folder.getChildFile ("rack-panel@1x.png"))
        && writePng (renderRackPanel (2.0f), folder.getChildFile ("rack-panel@2x.png"))
        && writePng (renderRackVariants(), folder.getChildFile ("rack-variants.png"));
}

bool writeWidgetSheets (const juce::File& folder)
{
    return writePng (renderWidgetSheet (1.0f), folder.getChildFile ("widgets@1x.png"))
        && writePng (renderWidgetSheet (2.0f), folder.getChildFile ("widgets@2x.png"));
}

bool writeEditorShot (const SnapshotOptions& options)
{
    const auto name = "editor-" + juce::String (options.night ? "night" : "studio") + "@"
                    + juce::String (options.scale, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".") + "x.png";
    juce::String error;
    // Without --output-level the VU peaks follow the --meters level.
    const auto image = renderEditor (options.night, options.scale, options.preset, options.meters,
                                     options.outputLevel.value_or (options.meters), options.settings, error);

    // A null image is the renderer's failure signal, and the reason comes back through error.
    if (image.isNull())
    {
        std::cerr << "brevane-snapshot: " << error << std::endl;
        return false;
    }

    return writePng (image, options.outputDir.getChildFile (name));
}

/** The update pill would otherwise read the user's update folder and ask the maker's server; a
    snapshot stays on this machine and shows the faceplate without an offer. */
void isolateUpdateCheck (const juce::File& scratch)
{
    // The last argument 1 overwrites any value already set in the environment. The feed points at
    // this machine, so no outside request is made.
    setenv ("ORVEL_UPDATE_DIR", scratch.getFullPathName().toRawUTF8(), 1);
    setenv ("ORVEL_UPDATE_FEED", "http://127.0.0.1:9/updates.json", 1);
}

bool writeIcons (const juce::File& folder)
{
    // Eight square sizes from 16 to 512. Writing stops at the first failure.
    for (const auto size : { 16, 24, 32, 48, 64, 128, 256, 512 })
        if (! writePng (renderIcon (size), folder.getChildFile ("brevane-" + juce::String (size) + ".png")))
            return false;

    return true;
}

bool writeKitSheets (const juce::File& folder)
{
    return writePng (renderKitSheet (1.0f), folder.getChildFile ("kit@1x.png"))
        && writePng (renderKitSheet (2.0f), folder.getChildFile ("kit@2x.png"));
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray arguments;

    // argv[0] is the program path and is skipped.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseSnapshotOptions (arguments, juce::File::getCurrentWorkingDirectory());

    if (! parsed.options.has_value())
    {
        // Refused arguments print the reason and then the full usage, and exit with code 2.
        std::cerr << "brevane-snapshot: " << parsed.error.toStdString() << "\n\n" << snapshotUsage().toStdString();
        return badArguments;
    }

    const auto& options = *parsed.options;

    if (options.mode == SnapshotOptions::Mode::help)
    {
        std::cout << snapshotUsage().toStdString();
        return success;
    }

    // This succeeds when the folder already exists. It runs before any drawing, so a bad folder
    // fails before work is done.
    if (! options.outputDir.createDirectory())
    {
        std::cerr << "brevane-snapshot: cannot create " << options.outputDir.getFullPathName().toStdString() << "\n";
        return writeFailed;
    }

    // Components and fonts need JUCE's GUI support, but nothing here opens a window.
    juce::ScopedJuceInitialiser_GUI gui;

    // All covers panel, widgets, kit and editor but not icons. Icons are drawn only when asked for
    // by name.
    const auto wantPanel = options.mode == SnapshotOptions::Mode::panel || options.mode == SnapshotOptions::Mode::all;
    const auto wantWidgets = options.mode == SnapshotOptions::Mode::widgets || options.mode == SnapshotOptions::Mode::all;

    const auto wantKit = options.mode == SnapshotOptions::Mode::kit || options.mode == SnapshotOptions::Mode::all;

    if (wantPanel && ! writePanelSheets (options.outputDir))
        return writeFailed;

    if (wantWidgets && ! writeWidgetSheets (options.outputDir))
        return writeFailed;

    if (wantKit && ! writeKitSheets (options.outputDir))
        return writeFailed;

    const auto wantEditor = options.mode == SnapshotOptions::Mode::editor || options.mode == SnapshotOptions::Mode::all;
    const auto wantIcons = options.mode == SnapshotOptions::Mode::icons;

    if (wantEditor || wantIcons)
    {
        // The scratch folder gets a hidden temporary name and is used as an empty update directory
        // for the editor or icon drawing.
        const juce::TemporaryFile scratch (juce::String(), juce::TemporaryFile::useHiddenFile);
        scratch.getFile().createDirectory();
        isolateUpdateCheck (scratch.getFile());
        // Icons and editor never run together: icons mode excludes editor, and all mode excludes
        // icons.
        const auto written = wantIcons ? writeIcons (options.outputDir) : writeEditorShot (options);
        // Cleanup runs before the result is checked, so the scratch folder is removed even when
        // writing failed.
        scratch.getFile().deleteRecursively();

        if (! written)
            return writeFailed;
    }

    return success;
}
