// brevane-render as a user runs it: a real child process on real files in a temporary folder.

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
struct RunResult
{
    int exitCode;
    juce::String output;
};

RunResult runRenderer (const juce::StringArray& arguments)
{
    juce::StringArray command { BREVANE_RENDER_PATH };
    command.addArray (arguments);

    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start " + command.joinIntoString (" ") };

    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return { (int) process.getExitCode(), output };
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 32)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::AudioBuffer<float> readWav (const juce::File& file, double* sampleRate = nullptr)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;

    return audio;
}

juce::AudioBuffer<float> testSignal (int channels, int length, double sampleRate)
{
    juce::AudioBuffer<float> audio (channels, length);
    juce::Random random (42);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            audio.setSample (ch, i, 0.3f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * (float) (ch + 1) * (float) i / (float) sampleRate)
                                        + 0.05f * (random.nextFloat() - 0.5f));

    return audio;
}

class Renderer : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("brevane-render");
        ASSERT_TRUE (folder.createDirectory());
        input = folder.getChildFile ("in.wav");
        output = folder.getChildFile ("out.wav");
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder, input, output;
};

TEST_F (Renderer, OutputIsAlignedWithTheInputAndCarriesTheTail)
{
    struct Case
    {
        int channels;
        double sampleRate;
        const char* block;
    };

    for (const auto& c : { Case { 2, 48000.0, "512" }, Case { 1, 44100.0, "100" }, Case { 2, 96000.0, "1" } })
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels at " + juce::String (c.sampleRate) + " Hz, block " + c.block);
        const auto source = testSignal (c.channels, 12345, c.sampleRate);
        writeWav (input, source, c.sampleRate);

        // Bypassed from the first sample, the effect hands back its input delayed by its latency;
        // the renderer must take that delay out again.
        const auto result = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--set", "bypass=1",
                                           "--bits", "32f", "--block", c.block });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("LUFS")) << result.output;
        EXPECT_TRUE (result.output.contains ("dBTP")) << result.output;

        double rate = 0.0;
        const auto rendered = readWav (output, &rate);
        EXPECT_EQ (rate, c.sampleRate);
        ASSERT_EQ (rendered.getNumChannels(), c.channels);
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
    writeWav (input, testSignal (2, 4800, 48000.0), 48000.0);
    const auto result = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--preset", "Deep & Wide",
                                       "--set", "outputGain=-6", "--set", "ceilingOn=0", "--bits", "16" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto rendered = readWav (output);
    EXPECT_EQ (rendered.getNumChannels(), 2);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (rendered.getSample (ch, i)));
}

TEST_F (Renderer, ListsPresetsAndParameters)
{
    const auto presets = runRenderer ({ "--list-presets" });
    EXPECT_EQ (presets.exitCode, 0);
    EXPECT_TRUE (presets.output.contains ("18  PHONE         Instagram Story Voice-over")) << presets.output;

    const auto params = runRenderer ({ "--list-params" });
    EXPECT_EQ (params.exitCode, 0);

    for (const auto* id : { "mode", "outputGain", "ceilingOn", "bypass" })
        EXPECT_TRUE (params.output.contains (id)) << id;

    EXPECT_TRUE (params.output.contains ("-18.0 dB .. 12.0 dB")) << params.output;
    EXPECT_TRUE (params.output.contains ("0 = Air, 1 = Tube + Air")) << params.output;
}

TEST_F (Renderer, BadInputIsRefusedAndLeavesNoFile)
{
    const auto stereo = testSignal (2, 2000, 48000.0);
    writeWav (input, stereo, 48000.0);

    const auto threeChannels = folder.getChildFile ("three.wav");
    writeWav (threeChannels, testSignal (3, 2000, 48000.0), 48000.0);

    const auto notAudio = folder.getChildFile ("notes.wav");
    notAudio.replaceWithText ("these are not samples");

    const auto missingFolder = folder.getChildFile ("missing").getChildFile ("out.wav");
    const auto in = input.getFullPathName();
    const auto out = output.getFullPathName();

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        int exitCode;
        const char* message;
    };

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
        { "output is a folder", { in, folder.getFullPathName() }, 1, "output is a folder" },
        { "no output named", { in }, 2, "expected an input and an output" },
        { "bad block", { in, out, "--block", "0" }, 2, "--block" },
        { "bad bits", { in, out, "--bits", "12" }, 2, "--bits" },
        { "unknown option", { in, out, "--loud" }, 2, "unknown option" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = runRenderer (c.arguments);
        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_FALSE (output.exists());

        // Nothing half-written is left beside the target, and the source is untouched.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
        const auto reread = readWav (input);
        ASSERT_EQ (reread.getNumSamples(), stereo.getNumSamples());
        EXPECT_EQ (reread.getSample (1, 1234), stereo.getSample (1, 1234));
    }
}
} // namespace
