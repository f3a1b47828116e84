// brevane-render as a user runs it: a real child process on real files in a temporary folder.

#include "RenderTestSupport.h"

#include <csignal>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_support;

namespace
{
TEST_F (Renderer, OutputIsAlignedWithTheInputAndCarriesTheTail)
{
    struct Case
    {
        int channels;
        double sampleRate;
        const char* block;
    };

    // Block "1" makes the renderer process one sample per block, so removing the latency has to
    // work across thousands of block boundaries.
    for (const auto& c : { Case { 2, 48000.0, "512" }, Case { 1, 44100.0, "100" }, Case { 2, 96000.0, "1" } })
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels at " + juce::String (c.sampleRate) + " Hz, block " + c.block);
        const auto source = testSignal (c.channels, 12345, c.sampleRate);
        writeWav (input, source, c.sampleRate);

        // Bypassed from the first sample, the effect hands back its input delayed by its latency;
        // the renderer must take that delay out again.
        const auto result = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--set", "bypass=1",
                                           "--bits", "32f", "--block", c.block, "--overwrite" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        // The report must give both loudness and true-peak figures, even when the effect is
        // bypassed.
        EXPECT_TRUE (result.output.contains ("LUFS")) << result.output;
        EXPECT_TRUE (result.output.contains ("dBTP")) << result.output;

        double rate = 0.0;
        const auto rendered = readWav (output, &rate);
        EXPECT_EQ (rate, c.sampleRate);
        ASSERT_EQ (rendered.getNumChannels(), c.channels);
        // The 12345 input samples plus the tail for this rate.
        EXPECT_EQ (rendered.getNumSamples(), 12345 + (int) std::ceil (0.25 * c.sampleRate));

        for (int ch = 0; ch < c.channels; ++ch)
        {
            for (int i = 0; i < source.getNumSamples(); ++i)
                ASSERT_EQ (rendered.getSample (ch, i), source.getSample (ch, i)) << "channel " << ch << ", sample " << i;

            for (int i = source.getNumSamples(); i < rendered.getNumSamples(); ++i)
                ASSERT_EQ (rendered.getSample (ch, i), 0.0f);
        }
    }
}

TEST_F (Renderer, PresetsAndSettingsApply)
{
    // Pinned by the level each render comes out at. The output gain acts after everything else
    // (the signal stays under the ceiling's knee), so two renders that differ in it alone differ
    // by exactly its difference: the presets' own gains (+2 dB, +1 dB) show that the preset was
    // recalled, and the later gains that --set applies after it, in the order given, whatever
    // the order on the command line.
    writeWav (input, sine (2, 48000, 997.0, 0.25f, 48000.0), 48000.0);

    struct Case
    {
        const char* name;
        juce::StringArray arguments, reference;
        double gainDb;
    };

    // Each row renders its arguments and a reference, and their RMS difference must equal gainDb.
    // The preset rows' references set outputGain=0 after the preset, so the difference is the
    // preset's own output gain; the later rows share one reference, so the difference is the gain
    // that --set finally left.
    const Case cases[] = {
        { "preset by name", { "--preset", "TikTok / Reels Loud" }, { "--preset", "15", "--set", "outputGain=0" }, 2.0 },
        { "preset by index", { "--preset", "18" }, { "--preset", "18", "--set", "outputGain=0" }, 1.0 },
        { "setting after the preset", { "--preset", "15", "--set", "outputGain=-6" }, { "--preset", "15", "--set", "outputGain=0" }, -6.0 },
        { "setting before the preset", { "--set", "outputGain=-6", "--preset", "15" }, { "--preset", "15", "--set", "outputGain=0" }, -6.0 },
        { "two settings, the last wins", { "--set", "outputGain=-9", "--preset", "15", "--set", "outputGain=-3" }, { "--preset", "15", "--set", "outputGain=0" }, -3.0 },
        { "a switch and a level, written in 16 bits", { "--preset", "Deep & Wide", "--set", "outputGain=-6", "--set", "ceilingOn=0", "--bits", "16" },
          { "--preset", "Deep & Wide", "--set", "ceilingOn=0", "--set", "outputGain=0" }, -6.0 },
    };

    // Renders into the shared output with 32-bit float and -y, then returns the file's RMS in dB;
    // each call replaces output.wav, so the two renders of a row are measured one after the other.
    const auto levelOf = [this] (const juce::StringArray& arguments)
    {
        auto all = juce::StringArray { input.getFullPathName(), output.getFullPathName(), "--bits", "32f", "-y" };
        all.addArray (arguments);
        const auto result = runRenderer (all);
        EXPECT_EQ (result.exitCode, 0) << result.output;

        const auto rendered = readWav (output);
        EXPECT_EQ (rendered.getNumChannels(), 2);
        // The peak must stay under 0.79 so the ceiling does not bend the level; only then does the
        // output gain act as a pure scale.
        EXPECT_LT (rendered.getMagnitude (0, rendered.getNumSamples()), 0.79f) << "the ceiling would bend the level";
        return rmsDb (rendered);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Within 0.01 dB, which the 16-bit row must also meet despite its dither.
        EXPECT_NEAR (levelOf (c.arguments) - levelOf (c.reference), c.gainDb, 0.01);
    }
}

TEST_F (Renderer, ReportsTheLevelsItMeasured)
{
    // A steady stereo sine near 1 kHz: its integrated loudness in LUFS equals its peak in dBFS,
    // and its true peak is its peak. The report must give what the files hold (to its one
    // decimal), for the input and, 6 dB down, for the output.
    const auto source = sine (2, 10 * 48000, 997.0, 0.25f, 48000.0);
    writeWav (input, source, 48000.0);
    // Output gain −6 with brightness and warmth at 0, so the output should be the input 6 dB down;
    // the assertion below checks that on the files.
    const auto result = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--bits", "32f", "--set",
                                       "outputGain=-6", "--set", "brightness=0", "--set", "warmth=0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto rendered = readWav (output);
    // Peaks measured by the test from each file; they are the reference for all three figures on
    // the matching report line.
    const double measured[] = { peakDb (source), peakDb (rendered) };
    ASSERT_NEAR (measured[1] - measured[0], -6.0, 0.05);
    const char* const streams[] = { "input:", "output:" };

    for (int s = 0; s < 2; ++s)
    {
        SCOPED_TRACE (streams[s]);
        // The remainder of the line that follows "input:" or "output:" in the report.
        const auto line = result.output.fromFirstOccurrenceOf (streams[s], false, false).upToFirstOccurrenceOf ("\n", false, false);
        // "peak -12.0 dBFS, true peak -12.0 dBTP, loudness -12.0 LUFS"
        const auto numberAhead = [&line] (const char* unit)
        {
            // Takes the text before " unit", then its last word: with "dBTP" the text ends in
            // "true peak -12.0", giving −12.0.
            return line.upToFirstOccurrenceOf (juce::String (" ") + unit, false, false)
                .fromLastOccurrenceOf (" ", false, false)
                .getDoubleValue();
        };

        // The peak may differ by the report's one-decimal rounding (0.05) plus a little; true peak
        // and loudness are allowed 0.11.
        EXPECT_NEAR (numberAhead ("dBFS"), measured[s], 0.051) << line;
        EXPECT_NEAR (numberAhead ("dBTP"), measured[s], 0.11) << line;
        EXPECT_NEAR (numberAhead ("LUFS"), measured[s], 0.11) << line;
    }
}

TEST_F (Renderer, ListsPresetsAndParameters)
{
    // Listing presets needs no input or output file.
    const auto presets = runRenderer ({ "--list-presets" });
    EXPECT_EQ (presets.exitCode, 0);
    // The row is matched with its exact spacing: index, category column, then the preset name.
    EXPECT_TRUE (presets.output.contains ("18  PHONE         Instagram Story Voice-over")) << presets.output;

    const auto params = runRenderer ({ "--list-params" });
    EXPECT_EQ (params.exitCode, 0);

    for (const auto* id : { "mode", "outputGain", "ceilingOn", "bypass" })
        EXPECT_TRUE (params.output.contains (id)) << id;

    // Ranges are listed as "low .. high" with units, and choices as index = label pairs.
    EXPECT_TRUE (params.output.contains ("-18.0 dB .. 12.0 dB")) << params.output;
    EXPECT_TRUE (params.output.contains ("0 = Air, 1 = Tube + Air")) << params.output;
}

// Every bad invocation must exit with its code (1 for a bad file or value, 2 for bad command-line
// use), print its message, create no output and leave the input as it was.
TEST_F (Renderer, BadInputIsRefusedAndLeavesNoFile)
{
    const auto stereo = testSignal (2, 2000, 48000.0);
    writeWav (input, stereo, 48000.0);

    const auto threeChannels = folder.getChildFile ("three.wav");
    writeWav (threeChannels, testSignal (3, 2000, 48000.0), 48000.0);

    const auto notAudio = folder.getChildFile ("notes.wav");
    notAudio.replaceWithText ("these are not samples");

    // Lies inside a "missing" folder that is never created.
    const auto missingFolder = folder.getChildFile ("missing").getChildFile ("out.wav");
    const auto folderNamedLikeAFile = folder.getChildFile ("folder.wav");
    // A directory whose name looks like an audio file, to be refused as an output.
    ASSERT_TRUE (folderNamedLikeAFile.createDirectory());
    const auto in = input.getFullPathName();
    const auto out = output.getFullPathName();

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        int exitCode;
        const char* message;
    };

    // "19" is refused while "18" is accepted elsewhere, and "./sub/../in.wav" names the input
    // through a different path, so that check must go by the resolved file. Whole-number
    // parameters are refused at values between their steps.
    const Case cases[] = {
        { "missing input", { folder.getChildFile ("nope.wav").getFullPathName(), out }, 1, "input file not found" },
        { "not audio", { notAudio.getFullPathName(), out }, 1, "cannot read" },
        { "three channels", { threeChannels.getFullPathName(), out }, 1, "has 3 channels" },
        { "unknown preset", { in, out, "--preset", "Loudest Ever" }, 1, "unknown preset 'Loudest Ever'" },
        { "preset index past the end", { in, out, "--preset", "19" }, 1, "unknown preset '19'" },
        { "unknown parameter", { in, out, "--set", "loudness=3" }, 1, "unknown parameter 'loudness'" },
        { "value out of range", { in, out, "--set", "outputGain=13" }, 1, "out of range" },
        { "value not a number", { in, out, "--set", "mix=lots" }, 1, "not a number" },
        { "same file", { in, in }, 1, "would overwrite the input" },
        { "same file by another path", { in, folder.getChildFile ("./sub/../in.wav").getFullPathName() }, 1, "would overwrite the input" },
        { "output folder missing", { in, missingFolder.getFullPathName() }, 1, "does not exist" },
        { "output is a folder", { in, folderNamedLikeAFile.getFullPathName() }, 1, "output is a folder" },
        { "no output named", { in }, 2, "expected an input and an output" },
        { "bad block", { in, out, "--block", "0" }, 2, "--block" },
        { "bad bits", { in, out, "--bits", "12" }, 2, "--bits" },
        { "unknown option", { in, out, "--loud" }, 2, "unknown option" },
        { "a choice between its steps", { in, out, "--set", "mode=0.5" }, 1, "value 0.5 for 'mode' must be a whole number" },
        { "a switch between off and on", { in, out, "--set", "ceilingOn=0.3" }, 1, "must be a whole number" },
        { "the audition without consent", { in, out, "--set", "phoneCheck=1" }, 1, "--allow-audition" },
        { "an extension it cannot write", { in, folder.getChildFile ("out.xyz").getFullPathName() }, 2, "cannot tell the format of 'out.xyz'" },
        { "no extension", { in, folder.getChildFile ("out").getFullPathName() }, 2, "cannot tell the format" },
        { "32-bit float in FLAC", { in, folder.getChildFile ("out.flac").getFullPathName(), "--bits", "32f" }, 1, "FLAC holds 16 or 24 bits" },
        { "unknown format", { in, out, "--format", "wma" }, 2, "--format must be one of" },
        { "unknown target", { in, out, "--target", "cinema" }, 2, "unknown target 'cinema'" },
        { "a true-peak limit without a target", { in, out, "--true-peak", "-1" }, 2, "go with --target" },
        { "bad dither", { in, out, "--dither", "shaped" }, 2, "--dither" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = runRenderer (c.arguments);
        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        // After each case the folder must still hold exactly four entries (in.wav, three.wav,
        // notes.wav and the folder.wav directory); a leftover temporary file would raise that
        // count.
        EXPECT_FALSE (output.exists());

        // Nothing half-written is left beside the target, and the source is untouched.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 4);
        // The input is read back and checked at one sample, showing the refused run did not modify
        // it.
        const auto reread = readWav (input);
        ASSERT_EQ (reread.getNumSamples(), stereo.getNumSamples());
        EXPECT_EQ (reread.getSample (1, 1234), stereo.getSample (1, 1234));
    }
}

TEST_F (Renderer, WordLengthIsReducedByRoundingWithTriangularDither)
{
    // A 1 kHz tone at -90 dBFS, about one step of a 16-bit file, passed through untouched (bypass):
    // the file's error against the input shows how the word length was reduced. Truncation would
    // leave half a step of offset; rounding alone leaves an error that follows the signal; with
    // TPDF dither the error is noise, free of both.
    constexpr double rate = 48000.0;
    // −90 dBFS is an amplitude of about 3.16e-5, about 1.04 steps of 1 / 32768 ≈ 3.05e-5, so the
    // conversion error is as large as the signal.
    const auto source = sine (1, 96000, 1000.0, (float) juce::Decibels::decibelsToGain (-90.0), rate);
    writeWav (input, source, rate);

    struct Case
    {
        const char* dither;
        bool errorFollowsTheSignal;
    };

    // With TPDF dither the error must not follow the signal; with none, rounding leaves an error
    // that does.
    for (const auto& c : { Case { "tpdf", false }, Case { "none", true } })
    {
        SCOPED_TRACE (c.dither);
        const auto result = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--bits", "16", "--dither", c.dither,
                                           "--set", "bypass=1", "-y" });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto rendered = readWav (output);
        ASSERT_GE (rendered.getNumSamples(), source.getNumSamples());
        constexpr double step = 1.0 / 32768.0;
        // Sums for the mean error, the error–signal correlation and the RMS of the error.
        double errorSum = 0.0, errorTimesSignal = 0.0, errorSquared = 0.0, signalSquared = 0.0;

        for (int i = 0; i < source.getNumSamples(); ++i)
        {
            const double x = source.getSample (0, i), e = rendered.getSample (0, i) - x;
            errorSum += e;
            errorTimesSignal += e * x;
            errorSquared += e * e;
            signalSquared += x * x;
        }

        const auto n = (double) source.getNumSamples();
        // The mean error must stay under 2% of a step; truncation would shift it by about half a
        // step.
        EXPECT_LT (std::abs (errorSum / n), 0.02 * step) << "an offset: the samples were truncated";

        // Normalised correlation in [−1, 1]; a magnitude above 0.1 counts as the error following
        // the signal.
        const auto correlation = errorTimesSignal / std::sqrt (errorSquared * signalSquared);
        EXPECT_EQ (std::abs (correlation) > 0.1, c.errorFollowsTheSignal) << "correlation " << correlation;

        // Rounding alone leaves at most half a step; the dither adds its own steady noise.
        EXPECT_LT (std::sqrt (errorSquared / n), (c.errorFollowsTheSignal ? 0.5 : 0.6) * step);
    }
}

// A 0.9 sine raised 6 dB peaks near 1.8, about +5.1 dBFS, with the ceiling off; 16- and 24-bit
// files must clip and warn, a float file keeps the peaks.
TEST_F (Renderer, OversAreCountedAndTheReportDescribesTheFileAsWritten)
{
    // 6 dB over full scale with the ceiling off: an integer file clips, a float file keeps it all.
    writeWav (input, sine (2, 48000, 997.0, 0.9f, 48000.0), 48000.0);

    struct Case
    {
        const char* bits;
        bool clips;
    };

    for (const auto& c : { Case { "16", true }, Case { "24", true }, Case { "32f", false } })
    {
        SCOPED_TRACE (c.bits);
        const auto result = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--bits", c.bits, "-y",
                                           "--set", "ceilingOn=0", "--set", "outputGain=6", "--set", "brightness=0",
                                           "--set", "warmth=0" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        // The clipping warning must appear exactly for the integer formats.
        EXPECT_EQ (result.output.contains ("samples were beyond full scale and are clipped in the"), c.clips) << result.output;

        const auto line = result.output.fromFirstOccurrenceOf ("output:", false, false).upToFirstOccurrenceOf ("\n", false, false);
        const auto reportedPeak = line.fromFirstOccurrenceOf ("peak ", false, false).upToFirstOccurrenceOf (" dBFS", false, false).getDoubleValue();
        // The reported output peak matches the file as written: clipped near 0 dBFS for integer
        // files, above 0 for float.
        EXPECT_NEAR (reportedPeak, peakDb (readWav (output)), 0.051) << line;
        EXPECT_EQ (reportedPeak > 0.0, ! c.clips) << line;
    }
}

TEST_F (Renderer, AnExistingOutputIsReplacedOnlyWhenAskedTo)
{
    writeWav (input, testSignal (2, 4800, 48000.0), 48000.0);
    // A non-audio file already sits at the output path.
    output.replaceWithText ("another master");

    const auto refused = runRenderer ({ input.getFullPathName(), output.getFullPathName() });
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_TRUE (refused.output.contains ("already exists; add --overwrite")) << refused.output;
    EXPECT_EQ (output.loadFileAsString(), "another master");
    // Only in.wav and out.wav: the refused run left no temporary file.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);

    // Either spelling gives permission, and the replaced file reads back as a two-channel WAV.
    for (const auto* flag : { "--overwrite", "-y" })
    {
        const auto replaced = runRenderer ({ input.getFullPathName(), output.getFullPathName(), flag });
        EXPECT_EQ (replaced.exitCode, 0) << replaced.output;
        EXPECT_EQ (readWav (output).getNumChannels(), 2) << flag;
    }
}

TEST_F (Renderer, SettingsThatNeedConsentOrDoNothingAreNamed)
{
    writeWav (input, testSignal (2, 4800, 48000.0), 48000.0);

    struct Case
    {
        juce::StringArray arguments;
        const char* said;
    };

    // The second row never sets mode, yet the note speaks of AIR mode, so AIR is the default; in
    // TUBE + AIR mode (mode=1) depth draws no note. phoneCheck with --allow-audition is accepted
    // without any note.
    const Case cases[] = {
        { { "--set", "phoneCheck=1", "--allow-audition" }, nullptr },
        { { "--set", "tubeDrive=0.8", "--set", "depth=0.2" }, "note: tubeDrive has no effect in AIR mode" },
        { { "--set", "mode=0", "--set", "depth=0.2" }, "note: depth has no effect in AIR mode" },
        { { "--set", "mode=1", "--set", "depth=0.2" }, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        auto all = juce::StringArray { input.getFullPathName(), output.getFullPathName(), "-y" };
        all.addArray (c.arguments);
        const auto result = runRenderer (all);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        // A note appears exactly when the row expects one.
        EXPECT_EQ (result.output.contains ("note:"), c.said != nullptr) << result.output;

        if (c.said != nullptr)
        {
            EXPECT_TRUE (result.output.contains (c.said)) << result.output;
        }
    }
}

TEST_F (Renderer, AnInterruptedRenderLeavesNothingBehind)
{
    // Long enough, in small blocks, to be caught in the middle.
    writeWav (input, testSignal (2, 20 * 48000, 48000.0), 48000.0);

    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (signalNumber);
        const auto in = input.getFullPathName().toStdString(), out = output.getFullPathName().toStdString();
        // Forked and executed directly so the test holds the child's pid to signal; 20 seconds in
        // 16-sample blocks keep the render running long enough to be caught.
        const auto pid = fork();
        ASSERT_GE (pid, 0);

        if (pid == 0)
        {
            // The child's output goes to /dev/null, so its report does not mix with the test's.
            const auto devNull = open ("/dev/null", O_WRONLY);
            dup2 (devNull, STDOUT_FILENO);
            dup2 (devNull, STDERR_FILENO);
            execl (BREVANE_RENDER_PATH, BREVANE_RENDER_PATH, in.c_str(), out.c_str(), "--block", "16", (char*) nullptr);
            // Reached only if execl fails; _exit leaves without running the exit handlers copied
            // from the test process.
            _exit (127);
        }

        // Signalled as soon as its temporary file is there (the bound only guards a hang).
        for (int i = 0; i < 2000 && folder.getNumberOfChildFiles (juce::File::findFiles) < 2; ++i)
            juce::Thread::sleep (5);

        // Two files means the input and the renderer's temporary file, so a render is in progress
        // when the signal arrives.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2) << "no render in progress was seen";
        kill (pid, signalNumber);

        int status = 0;
        waitpid (pid, &status, 0);
        ASSERT_TRUE (WIFEXITED (status));
        // The renderer must catch the signal and exit normally with 128 plus its number (130 for
        // SIGINT), not be killed by it.
        EXPECT_EQ (WEXITSTATUS (status), 128 + signalNumber);
        // Only the input remains: the temporary file was removed on the way out.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "a file was left beside the input";
        EXPECT_FALSE (output.exists());
    }
}

TEST_F (Renderer, CarriesBroadcastFieldsAndTagsOverAndLabelsMonoLoudness)
{
    // Two broadcast-wave fields and two RIFF INFO tags, one holding a non-ASCII character, all of
    // which the output must carry over.
    juce::StringPairArray metadata;
    metadata.set (juce::WavAudioFormat::bwavDescription, "Final master, side A");
    metadata.set (juce::WavAudioFormat::bwavTimeReference, "172800000");
    metadata.set (juce::WavAudioFormat::riffInfoTitle, "Night Drive");
    metadata.set (juce::WavAudioFormat::riffInfoArtist, juce::String::fromUTF8 ("Ren\xc3\xa9" "e"));

    {
        // The writer is destroyed at the end of this block, which finishes the file before the
        // renderer reads it.
        const auto mono = testSignal (1, 48000, 48000.0);
        juce::WavAudioFormat wav;
        auto stream = input.createOutputStream();
        ASSERT_NE (stream, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 1, 24, metadata, 0));
        ASSERT_NE (writer, nullptr);
        // The writer now owns the stream, so the unique_ptr gives it up; had the writer not been
        // made, the assertion above would have returned and the stream would be freed here.
        stream.release();
        writer->writeFromAudioSampleBuffer (mono, 0, mono.getNumSamples());
    }

    const auto result = runRenderer ({ input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // A mono input's loudness is labelled as dual mono.
    EXPECT_TRUE (result.output.contains ("LUFS (dual mono)")) << result.output;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // Each metadata value read from the output must equal what was written into the input.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (output));
    ASSERT_NE (reader, nullptr);

    for (const auto* key : { juce::WavAudioFormat::bwavDescription, juce::WavAudioFormat::bwavTimeReference,
                             juce::WavAudioFormat::riffInfoTitle, juce::WavAudioFormat::riffInfoArtist })
        EXPECT_EQ (reader->metadataValues[key], metadata[key]) << key;
}
} // namespace
