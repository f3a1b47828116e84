#include "RenderOptions.h"

#include "text/NumberText.h"

#include <cmath>

namespace
{
constexpr int largestBlockSize = 65536;
}

juce::String renderUsage()
{
    return "Usage: brevane-render IN OUT.wav [--preset NAME|INDEX] [--set ID=VALUE ...] [--block N] [--bits 16|24|32f]\n"
           "                     [--dither tpdf|none] [--overwrite|-y] [--allow-audition]\n"
           "       brevane-render --list-presets\n"
           "       brevane-render --list-params\n"
           "\n"
           "Runs Brevane over a WAV or AIFF file (mono or stereo, at the file's own sample rate) and\n"
           "writes a WAV file aligned sample for sample with the input, followed by the effect's tail.\n"
           "\n"
           "  --preset NAME|INDEX  recall a factory preset first (see --list-presets)\n"
           "  --set ID=VALUE       set a parameter in its own units: dB for outputGain, 0/1 for\n"
           "                       switches, the index for mode, 0..1 otherwise (see --list-params);\n"
           "                       applied after the preset, in the order given\n"
           "  --block N            block size handed to the effect (1.." + juce::String (largestBlockSize) + ", default 512)\n"
           "  --bits 16|24|32f     output sample format (default 24)\n"
           "  --dither tpdf|none   word-length reduction for 16 and 24 bits: rounded with triangular\n"
           "                       dither (default) or rounded only\n"
           "  --overwrite, -y      replace OUT if it exists (otherwise an existing file is never touched)\n"
           "  --allow-audition     render with phoneCheck on: the phone-speaker audition, meant for\n"
           "                       listening, not for delivery\n"
           "\n"
           "Interrupted (Ctrl-C, SIGTERM, SIGHUP), it leaves no file behind.\n";
}

ParsedOptions parseRenderOptions (const juce::StringArray& arguments, const juce::File& workingDirectory)
{
    RenderOptions options;
    juce::StringArray positional;

    const auto fail = [] (const juce::String& message) { return ParsedOptions { std::nullopt, message }; };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& arg = arguments[i];

        const auto needValue = [&] (juce::String& into) -> bool
        {
            if (i + 1 >= arguments.size())
                return false;

            into = arguments[++i];
            return true;
        };

        if (arg == "--help" || arg == "-h")
        {
            options.action = RenderOptions::Action::help;
            return { options, {} };
        }

        if (arg == "--list-presets")
        {
            options.action = RenderOptions::Action::listPresets;
        }
        else if (arg == "--list-params")
        {
            options.action = RenderOptions::Action::listParams;
        }
        else if (arg == "--preset")
        {
            if (! needValue (options.preset) || options.preset.isEmpty())
                return fail ("--preset needs a preset name or index");
        }
        else if (arg == "--set")
        {
            juce::String assignment;

            if (! needValue (assignment) || ! assignment.containsChar ('='))
                return fail ("--set needs ID=VALUE");

            options.settings.emplace_back (assignment.upToFirstOccurrenceOf ("=", false, false).trim(),
                                           assignment.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (arg == "--block")
        {
            juce::String text;

            if (! needValue (text))
                return fail ("--block needs a size");

            const auto size = bv::parseFiniteNumber (text);

            if (! size.has_value() || *size != std::floor (*size) || *size < 1 || *size > largestBlockSize)
                return fail ("--block must be a whole number from 1 to " + juce::String (largestBlockSize) + ", not '" + text + "'");

            options.blockSize = (int) *size;
        }
        else if (arg == "--bits")
        {
            juce::String text;

            if (! needValue (text))
                return fail ("--bits needs 16, 24 or 32f");

            if (text == "16")
                options.format = RenderOptions::SampleFormat::int16;
            else if (text == "24")
                options.format = RenderOptions::SampleFormat::int24;
            else if (text == "32f" || text == "32")
                options.format = RenderOptions::SampleFormat::float32;
            else
                return fail ("--bits must be 16, 24 or 32f, not '" + text + "'");
        }
        else if (arg == "--dither")
        {
            juce::String text;

            if (! needValue (text) || (text != "tpdf" && text != "none"))
                return fail ("--dither must be tpdf or none");

            options.dither = text == "tpdf" ? RenderOptions::Dither::tpdf : RenderOptions::Dither::none;
        }
        else if (arg == "--overwrite" || arg == "-y")
        {
            options.overwrite = true;
        }
        else if (arg == "--allow-audition")
        {
            options.allowAudition = true;
        }
        else if (arg.startsWith ("--"))
        {
            return fail ("unknown option '" + arg + "'");
        }
        else
        {
            positional.add (arg);
        }
    }

    if (options.action != RenderOptions::Action::render)
        return { options, {} };

    if (positional.size() != 2)
        return fail (positional.size() < 2 ? "expected an input and an output file"
                                            : "too many file names: '" + positional[2] + "'");

    options.input = workingDirectory.getChildFile (positional[0]);
    options.output = workingDirectory.getChildFile (positional[1]);

    // Other formats would need another writer: a .flac or .aiff name must not get WAV data.
    const auto extension = options.output.getFileExtension();

    if (! extension.equalsIgnoreCase (".wav") && ! extension.equalsIgnoreCase (".wave"))
        return fail ("brevane-render writes WAV files only: name the output .wav"
                     + (extension.isEmpty() ? juce::String() : " (not " + extension + ")"));

    return { options, {} };
}
