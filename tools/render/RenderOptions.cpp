/*
 * Turns the render tool's command line into RenderOptions or an error message, and holds the usage
 * text and the table of named delivery targets. One pass over the arguments handles each flag,
 * taking its value through needValue or needNumber, and keeps every other name as positional.
 * Checks that depend on several options (target with true peak and strict, batch or single file,
 * output format) run after the pass. Relative names resolve against workingDirectory. Help returns
 * at once; listing actions return after the pass and skip those later checks.
 */
#include "RenderOptions.h"

#include "AudioFile.h"
#include "text/NumberText.h"

#include <cmath>

namespace
{
// The upper bound of --block, also printed in the usage text.
constexpr int largestBlockSize = 65536;
constexpr int mostJobs = 256;
} // namespace

const std::vector<DeliveryTarget>& deliveryTargets()
{
    // Each entry holds an integrated loudness and a true-peak ceiling; --target looks names up
    // without regard to case.
    static const std::vector<DeliveryTarget> targets {
        { "streaming", -14.0, -1.0, "music streaming services" },
        { "podcast", -16.0, -1.0, "podcasts and spoken word" },
        { "broadcast", -23.0, -1.0, "EBU R128 broadcast" },
    };

    return targets;
}

juce::String renderUsage()
{
    return "Usage: brevane-render IN OUT [options]                  one file\n"
           "       brevane-render IN... --out-dir DIR [options]     a batch: files and folders of audio files\n"
           "       brevane-render --list-presets | --list-params | --list-targets\n"
           "\n"
           "Runs Brevane over audio files (mono or stereo, at each file's own sample rate) and writes\n"
           "files aligned sample for sample with their inputs, followed by the effect's tail. Reads WAV,\n"
           "AIFF, FLAC, Ogg Vorbis, Opus, MP3, W64 and RF64; writes " + outputFormatNames() + ".\n"
           "\n"
           "  --preset NAME|INDEX  recall a factory preset first (see --list-presets)\n"
           "  --set ID=VALUE       set a parameter in its own units: dB for outputGain, 0/1 for\n"
           "                       switches, the index for mode, 0..1 otherwise (see --list-params);\n"
           "                       applied after the preset, in the order given\n"
           "  --target LUFS|NAME   choose the output gain that lands the file on this integrated\n"
           "                       loudness (within 0.1 LU), or on a named delivery (see --list-targets)\n"
           "  --true-peak DBTP     the highest true peak the target may reach (named targets set it)\n"
           "  --strict             a missed target fails the render\n"
           "  --format NAME        the output format, whatever the extension (" + outputFormatNames() + ")\n"
           "  --bits 16|24|32f     output sample format for WAV, W64, RF64, AIFF, FLAC (default 24)\n"
           "  --dither tpdf|none   word-length reduction for 16 and 24 bits: rounded with triangular\n"
           "                       dither (default) or rounded only\n"
           "  --out-dir DIR        render every input into DIR, keeping its name\n"
           "  -j N, --jobs N       renders at once in a batch (default: one per core)\n"
           "  --report FILE.png    a picture of what changed: spectra and short-term loudness\n"
           "  --json FILE          the measured figures, for scripts\n"
           "  --block N            block size handed to the effect (1.." + juce::String (largestBlockSize) + ", default 512)\n"
           "  --overwrite, -y      replace outputs that exist (otherwise an existing file is never touched)\n"
           "  --allow-audition     render with phoneCheck on: the phone-speaker audition, meant for\n"
           "                       listening, not for delivery\n"
           "\n"
           "Interrupted (Ctrl-C, SIGTERM, SIGHUP), it leaves no file behind.\n";
}

ParsedOptions parseRenderOptions (const juce::StringArray& arguments, const juce::File& workingDirectory)
{
    RenderOptions options;
    juce::StringArray positional;
    juce::String targetName;

    const auto fail = [] (const juce::String& message) { return ParsedOptions { std::nullopt, message }; };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& arg = arguments[i];

        // Advances i past the value, so it is not read as an argument on the next turn; at the end
        // of the list it returns false and leaves i alone.
        const auto needValue = [&] (juce::String& into) -> bool
        {
            if (i + 1 >= arguments.size())
                return false;

            into = arguments[++i];
            return true;
        };

        const auto needNumber = [&] (std::optional<double>& into) -> bool
        {
            juce::String text;

            if (! needValue (text))
                return false;

            // Whether the text counts as a number is left to bv::parseFiniteNumber; an empty
            // result fails the option.
            into = bv::parseFiniteNumber (text);
            return into.has_value();
        };

        if (arg == "--help" || arg == "-h")
        {
            // Returns before any later argument is looked at, so errors after --help are never
            // reported.
            options.action = RenderOptions::Action::help;
            return { options, {} };
        }

        if (arg == "--list-presets")
        {
            // The last listing flag wins; parsing goes on, so a bad later argument still fails.
            options.action = RenderOptions::Action::listPresets;
        }
        else if (arg == "--list-params")
        {
            options.action = RenderOptions::Action::listParams;
        }
        else if (arg == "--list-targets")
        {
            options.action = RenderOptions::Action::listTargets;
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

            // Split on the first '=', so "mode = 2" gives id "mode" and value "2"; the value is
            // not checked here, and repeated ids are all kept in order.
            options.settings.emplace_back (assignment.upToFirstOccurrenceOf ("=", false, false).trim(),
                                           assignment.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (arg == "--target")
        {
            // Only stored here: whether it is a number or a name is decided after the pass, once
            // it is known whether --true-peak appeared anywhere.
            if (! needValue (targetName) || targetName.isEmpty())
                return fail ("--target needs a loudness in LUFS or a name (see --list-targets)");
        }
        else if (arg == "--true-peak")
        {
            // Positive levels are refused; 0 dBTP is allowed.
            if (! needNumber (options.truePeakLimitDb) || *options.truePeakLimitDb > 0.0)
                return fail ("--true-peak needs a level in dBTP, 0 or below");
        }
        else if (arg == "--strict")
        {
            options.strict = true;
        }
        else if (arg == "--format")
        {
            // An empty File makes outputFormatFor test the name alone.
            if (! needValue (options.formatName) || ! outputFormatFor ({}, options.formatName).has_value())
                return fail ("--format must be one of " + outputFormatNames());
        }
        else if (arg == "--out-dir")
        {
            juce::String folder;

            if (! needValue (folder) || folder.isEmpty())
                return fail ("--out-dir needs a folder");

            options.outputFolder = workingDirectory.getChildFile (folder);
        }
        else if (arg == "-j" || arg == "--jobs")
        {
            std::optional<double> jobs;

            // Fractions fail, e.g. 2.5, as does anything outside 1 to mostJobs.
            if (! needNumber (jobs) || *jobs != std::floor (*jobs) || *jobs < 1 || *jobs > mostJobs)
                return fail ("-j needs a whole number of jobs from 1 to " + juce::String (mostJobs));

            options.jobs = (int) *jobs;
        }
        else if (arg == "--report" || arg == "--json")
        {
            juce::String file;

            if (! needValue (file) || file.isEmpty())
                return fail (arg + " needs a file name");

            (arg == "--report" ? options.reportImage : options.reportJson) = workingDirectory.getChildFile (file);
        }
        else if (arg == "--block")
        {
            juce::String text;

            if (! needValue (text))
                return fail ("--block needs a size");

            const auto size = bv::parseFiniteNumber (text);

            // "512.0" passes as 512; "0", "1.5" and "70000" fail.
            if (! size.has_value() || *size != std::floor (*size) || *size < 1 || *size > largestBlockSize)
                return fail ("--block must be a whole number from 1 to " + juce::String (largestBlockSize) + ", not '" + text + "'");

            options.blockSize = (int) *size;
        }
        else if (arg == "--bits")
        {
            juce::String text;

            if (! needValue (text))
                return fail ("--bits needs 16, 24 or 32f");

            // "32" is taken the same as "32f".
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
            // Only unknown "--" options fail here; a single-dash word other than -h, -j and -y is
            // kept as a file name.
            return fail ("unknown option '" + arg + "'");
        }
        else
        {
            positional.add (arg);
        }
    }

    // Listing actions skip every target and file check below.
    if (options.action != RenderOptions::Action::render)
        return { options, {} };

    if (targetName.isNotEmpty())
    {
        // A number is tried first, so "-14" is a loudness and "streaming" is a name.
        if (const auto lufs = bv::parseFiniteNumber (targetName))
        {
            // -70 is accepted and 0 is not; e.g. "-75" and "0" fail.
            if (*lufs >= 0.0 || *lufs < -70.0)
                return fail ("--target must be a loudness between -70 and 0 LUFS, not " + targetName);

            options.targetLufs = *lufs;
        }
        else
        {
            const DeliveryTarget* named = nullptr;

            for (const auto& t : deliveryTargets())
                if (targetName.equalsIgnoreCase (t.name))
                    named = &t;

            if (named == nullptr)
                return fail ("unknown target '" + targetName + "' (see --list-targets)");

            options.targetLufs = named->integratedLufs;

            // An explicit --true-peak wins over the named target's ceiling, wherever it stands on
            // the line.
            if (! options.truePeakLimitDb.has_value())
                options.truePeakLimitDb = named->truePeakDb;
        }
    }
    else if (options.truePeakLimitDb.has_value() || options.strict)
    {
        // Without a target, a true-peak ceiling or strict mode would have nothing to apply to.
        return fail ("--true-peak and --strict go with --target");
    }

    if (options.isBatch())
    {
        if (positional.isEmpty())
            return fail ("expected at least one input file or folder before --out-dir");

        // Every positional name is an input, file or folder.
        for (const auto& name : positional)
            options.inputs.push_back (workingDirectory.getChildFile (name));

        // With no --format, the .wav name always matches, so this only tests a given format name.
        if (! outputFormatFor (juce::File ("x.wav"), options.formatName).has_value())
            return fail ("--format must be one of " + outputFormatNames());

        return { options, {} };
    }

    // Exactly two names are needed, input then output; with three, the third is quoted in the
    // message.
    if (positional.size() != 2)
        return fail (positional.size() < 2 ? "expected an input and an output file (or inputs and --out-dir)"
                                            : "too many file names: '" + positional[2] + "' (for a batch, add --out-dir)");

    options.inputs.push_back (workingDirectory.getChildFile (positional[0]));
    options.output = workingDirectory.getChildFile (positional[1]);

    // Without --format the output's extension must name the format, e.g. "out.mp4" fails with the
    // accepted names joined by slashes.
    if (! outputFormatFor (options.output, options.formatName).has_value())
        return fail ("brevane-render cannot tell the format of '" + options.output.getFileName() + "': name it "
                     + outputFormatNames().replace (", ", "/") + ", or add --format");

    return { options, {} };
}
