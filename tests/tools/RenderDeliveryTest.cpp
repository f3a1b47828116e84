// brevane-render as a delivery tool: the common formats, loudness targets, batches and the report.

#include "NoiseBuffer.h"
#include "RenderTestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <set>

using namespace testing_support;

namespace
{
/** The integrated loudness the renderer reads from a file, taken from a pass that leaves it as it
    is (bypassed), so the figure is the file's, not the render's own claim. */
double loudnessOfFile (const juce::File& file, const juce::File& scratch)
{
    // Bypassed and written as 32-bit float, this pass leaves the samples alone, so the loudness it
    // prints for its input is the file's own; -y lets each call replace the scratch file from the
    // previous one.
    const auto result = runRenderer ({ file.getFullPathName(), scratch.getFullPathName(), "--set", "bypass=1", "--bits", "32f", "-y" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    // Takes the rest of the line after "input:", then the number between "loudness " and " LUFS";
    // if a marker is missing, getDoubleValue gives 0, which then fails the caller's comparison.
    const auto line = result.output.fromFirstOccurrenceOf ("input:", false, false).upToFirstOccurrenceOf ("\n", false, false);
    return line.fromFirstOccurrenceOf ("loudness ", false, false).upToFirstOccurrenceOf (" LUFS", false, false).getDoubleValue();
}

// The mixes of these tests.
juce::AudioBuffer<float> noise (int channels, int length, float level)
{
    // A fixed seed gives the same noise for the same shape and level on every call, so renders
    // repeat exactly.
    constexpr int seed = 3;
    return testing_support::noise (channels, length, level, seed);
}

TEST_F (Renderer, EveryCommonFormatIsWrittenAndReadBack)
{
    // Through a format and back to 32-bit float, both passes bypassed: the samples come back
    // within the format's precision (lossless) or its level (lossy), at the same rate, and each
    // pass adds only the effect's tail.
    constexpr double rate = 48000.0;
    const auto source = testSignal (2, 2 * 48000, rate);
    writeWav (input, source, rate);
    const auto back = folder.getChildFile ("back.wav");
    // The tail that each pass adds: a quarter of a second, 12000 samples at 48 kHz.
    const auto tail = (int) std::ceil (0.25 * rate);

    struct Case
    {
        const char* file;
        const char* bits;
        double largestError; // for lossless formats, else 0: compared by level
    };

    // Lossless limits are two steps of the integer word, a rounding step and a dither step, for
    // example 2 / 32768 ≈ 6.1e-5 at 16 bits; float formats allow 1e-9. Lossy rows carry 0 and are
    // compared by RMS level within 0.5 dB instead.
    const Case cases[] = {
        { "out.wav", "16", 2.0 / 32768.0 },     // a step of rounding and a step of dither
        { "out.wav", "24", 2.0 / 8388608.0 },
        { "out.wav", "32f", 0.0 + 1e-9 },
        { "out.flac", "16", 2.0 / 32768.0 },
        { "out.flac", "24", 2.0 / 8388608.0 },
        { "out.aiff", "24", 2.0 / 8388608.0 },
        { "out.w64", "32f", 1e-9 },
        { "out.rf64", "24", 2.0 / 8388608.0 },
        { "out.ogg", "24", 0.0 },
        { "out.opus", "24", 0.0 },
        { "out.mp3", "24", 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.file) + " " + c.bits);
        const auto middle = folder.getChildFile (c.file);
        // The first pass writes the format under test and the second reads it back into 32-bit
        // float WAV; both are bypassed, so only the encoding can change the samples.
        const auto there = runRenderer ({ input.getFullPathName(), middle.getFullPathName(), "--bits", c.bits, "--set", "bypass=1", "-y" });
        ASSERT_EQ (there.exitCode, 0) << there.output;
        const auto again = runRenderer ({ middle.getFullPathName(), back.getFullPathName(), "--bits", "32f", "--set", "bypass=1", "-y" });
        ASSERT_EQ (again.exitCode, 0) << again.output;

        double backRate = 0.0;
        const auto result = readWav (back, &backRate);
        EXPECT_EQ (backRate, rate);
        ASSERT_EQ (result.getNumChannels(), 2);
        // Each bypassed pass appends one tail, so 96000 source samples come back as 96000 + 2 ×
        // 12000 = 120000.
        EXPECT_EQ (result.getNumSamples(), source.getNumSamples() + 2 * tail);

        if (c.largestError > 0.0)
        {
            float largest = 0.0f;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < source.getNumSamples(); ++i)
                    largest = std::max (largest, std::abs (result.getSample (ch, i) - source.getSample (ch, i)));

            EXPECT_LE (largest, c.largestError);
        }
        else
        {
            // Only the span that matches the source is kept, so the quiet tail does not pull the
            // RMS level down.
            juce::AudioBuffer<float> heard (2, source.getNumSamples());
            heard.copyFrom (0, 0, result, 0, 0, source.getNumSamples());
            heard.copyFrom (1, 0, result, 1, 0, source.getNumSamples());
            EXPECT_NEAR (rmsDb (heard), rmsDb (source), 0.5);
        }
    }
}

TEST_F (Renderer, ACopyCutShortIsRefusedNotPaddedWithSilence)
{
    // A WAV whose header promises two seconds while the file holds one.
    writeWav (input, testSignal (2, 96000, 48000.0), 48000.0, 16);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (input.loadFileAsData (bytes));
    const auto cut = folder.getChildFile ("cut.wav");
    // Half the bytes keeps the header, which still promises 96000 frames, and about half of the
    // sample data.
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 2));

    const auto result = runRenderer ({ cut.getFullPathName(), output.getFullPathName() });
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.contains ("cut.wav is cut short")) << result.output;
    EXPECT_FALSE (output.exists());
    // Only in.wav and cut.wav remain: no partial or temporary output is left in the folder.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (Renderer, LoudnessTargetsAreReachedOrTheMissIsExplained)
{
    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> material;
        juce::StringArray arguments;
        bool met;
        const char* said;
        int exitCode;
    };

    // Each row gives the material, the extra arguments, whether the target must be met, text the
    // output must contain, and the exit code. A miss still exits 0 unless --strict is given.
    const Case cases[] = {
        { "quiet noise up to streaming", noise (2, 10 * 48000, 0.05f), { "--target", "streaming" }, true, "on target (-14.0 LUFS, -1.0 dBTP)", 0 },
        { "loud noise down to broadcast", noise (2, 10 * 48000, 0.2f), { "--target", "broadcast" }, true, "on target (-23.0 LUFS", 0 },
        { "a number, in TUBE + AIR", noise (2, 10 * 48000, 0.1f), { "--target", "-18", "--set", "mode=1" }, true, "on target (-18.0 LUFS)", 0 },
        { "a mono voice to podcast", noise (1, 10 * 48000, 0.1f), { "--target", "podcast" }, true, "on target (-16.0 LUFS", 0 },
        { "too quiet for Output's range", noise (2, 10 * 48000, 0.002f), { "--target", "-14" }, false, "Output is at the end of its range", 0 },
        { "too quiet, strictly", noise (2, 10 * 48000, 0.002f), { "--target", "-14", "--strict" }, false, "missed", 1 },
        { "peaks hold it back", noise (2, 10 * 48000, 0.1f), { "--target", "-6", "--true-peak", "-3" }, false, "by the true-peak limit", 0 },
    };

    const auto scratch = folder.getChildFile ("scratch.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeWav (input, c.material, 48000.0);
        auto arguments = juce::StringArray { input.getFullPathName(), output.getFullPathName(), "-y", "--bits", "32f" };
        arguments.addArray (c.arguments);
        const auto result = runRenderer (arguments);

        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE (result.output.contains (c.said)) << result.output;

        // Maps the named targets to their LUFS figures (streaming −14, broadcast −23, podcast −16)
        // and otherwise reads the number; this relies on the target value being the second extra
        // argument in every row.
        const auto target = c.arguments[1] == "streaming" ? -14.0 : c.arguments[1] == "broadcast" ? -23.0
                          : c.arguments[1] == "podcast" ? -16.0 : c.arguments[1].getDoubleValue();
        // Measured again from the written file by a separate bypassed pass, so the check does not
        // rest on the render's own report.
        const auto reached = loudnessOfFile (output, scratch);

        // A met target must be within 0.1 LU; a miss must be further than 0.1 LU away, so a
        // reported miss cannot hide a render that actually landed on target.
        if (c.met)
            EXPECT_NEAR (reached, target, 0.1);
        else
            EXPECT_GT (std::abs (reached - target), 0.1);
    }
}

TEST_F (Renderer, ABatchRendersTheGoodFilesAndReportsTheBadOne)
{
    const auto sources = folder.getChildFile ("mixes");
    const auto rendered = folder.getChildFile ("masters");
    ASSERT_TRUE (sources.createDirectory() && rendered.createDirectory());

    for (const auto* name : { "one.wav", "two.wav", "three song.wav" })
        writeWav (sources.getChildFile (name), testSignal (2, 48000, 48000.0), 48000.0);

    // A file named like a WAV but holding text: the one input of the batch that must fail.
    sources.getChildFile ("broken.wav").replaceWithText ("not audio at all");

    // Renders the whole folder to 16-bit FLAC with two jobs at −16 LUFS; one failed file makes the
    // batch exit 1 while the other three are still written.
    const auto result = runRenderer ({ sources.getFullPathName(), "--out-dir", rendered.getFullPathName(), "--format", "flac",
                                       "--bits", "16", "-j", "2", "--target", "-16" });
    EXPECT_EQ (result.exitCode, 1) << result.output;
    // The report is a table with a FILE heading, and the broken file's row is marked FAILED.
    EXPECT_TRUE (result.output.contains ("FILE")) << result.output;
    EXPECT_TRUE (result.output.contains ("broken.wav")) << result.output;
    EXPECT_TRUE (result.output.contains ("FAILED")) << result.output;

    // Non-recursive and sorted by name, so "three song" comes before "two"; any half-written or
    // temporary file would raise the count above three.
    auto written = rendered.findChildFiles (juce::File::findFilesAndDirectories, false);
    written.sort();
    ASSERT_EQ (written.size(), 3) << "only the three good files, and nothing half-written";
    EXPECT_EQ (written[0].getFileName(), "one.flac");
    EXPECT_EQ (written[1].getFileName(), "three song.flac");
    EXPECT_EQ (written[2].getFileName(), "two.flac");

    // Two inputs that would write the same output are refused before anything is rendered.
    const auto clash = runRenderer ({ sources.getChildFile ("one.wav").getFullPathName(), sources.getFullPathName(),
                                      "--out-dir", folder.getFullPathName() });
    // one.wav, given alone and again inside the folder, would both land at one.wav in the output
    // folder, so the run is refused and nothing is written there.
    EXPECT_EQ (clash.exitCode, 1);
    EXPECT_TRUE (clash.output.contains ("would both be written to")) << clash.output;
    EXPECT_FALSE (folder.getChildFile ("one.wav").exists());

    // A second run finds them there and touches none of them without -y.
    const auto again = runRenderer ({ sources.getChildFile ("one.wav").getFullPathName(), "--out-dir", rendered.getFullPathName(),
                                      "--format", "flac" });
    // Without -y, the existing one.flac in the output folder stops the run with exit code 1.
    EXPECT_EQ (again.exitCode, 1);
    EXPECT_TRUE (again.output.contains ("already exists")) << again.output;
}

TEST_F (Renderer, TheReportShowsWhatChangedAndTheFiguresGoToScripts)
{
    writeWav (input, noise (2, 6 * 48000, 0.1f), 48000.0);
    const auto image = folder.getChildFile ("report.png");
    const auto figures = folder.getChildFile ("report.json");

    // One render with a preset and the streaming target writes both a PNG report and the JSON
    // figures.
    const auto result = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--preset", "Phone Speaker Master",
                                       "--target", "streaming", "--report", image.getFullPathName(), "--json", figures.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto picture = juce::ImageFileFormat::loadFrom (image);
    ASSERT_TRUE (picture.isValid());
    // The report image has a fixed size of 1040 by 340 pixels.
    EXPECT_EQ (picture.getWidth(), 1040);
    EXPECT_EQ (picture.getHeight(), 340);

    // Not a blank plate: the curves and legends put many colours on it.
    std::set<juce::uint32> colours;

    // Every second pixel in each direction, 520 × 170 = 88400 samples, must give more than 50
    // distinct ARGB values.
    for (int y = 0; y < picture.getHeight(); y += 2)
        for (int x = 0; x < picture.getWidth(); x += 2)
            colours.insert (picture.getPixelAt (x, y).getARGB());

    EXPECT_GT (colours.size(), 50u);

    const auto json = juce::JSON::parse (figures.loadFileAsString());
    // The figures hold a renders array; a single render has one entry.
    const auto render = json["renders"][0];
    EXPECT_EQ (render["output"].toString(), output.getFullPathName());
    EXPECT_NEAR ((double) render["outputLevels"]["integratedLufs"], -14.0, 0.1);
    EXPECT_TRUE (render["outputLevels"]["loudnessRangeLu"].isDouble());
    EXPECT_TRUE (render["outputLevels"]["shortTermMaxLufs"].isDouble());
    EXPECT_TRUE ((bool) render["target"]["met"]);
    // The band centres and the output level per band must both have 31 entries, one value per
    // band.
    EXPECT_EQ (render["spectrum"]["bandsHz"].size(), 31);
    EXPECT_EQ (render["spectrum"]["outputDb"].size(), 31);
    // The input's length without the tail: 288000 samples at 48 kHz is exactly 6 seconds.
    EXPECT_NEAR ((double) render["seconds"], 6.0, 1e-9);
    // 6 s plus the 0.25 s tail at one value per tenth of a second is about 62; the tolerance of 1
    // allows either way of rounding the last partial tenth.
    EXPECT_NEAR (render["shortTerm"]["outputLufs"].size(), 62, 1) << "one value every tenth of a second, tail included";
}
} // namespace
