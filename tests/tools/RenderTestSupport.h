/*
 * Test helpers for running the brevane-render executable as a child process and for making and
 * checking WAV files. runRenderer launches the binary at BREVANE_RENDER_PATH with the given
 * arguments and returns its exit code and captured output. writeWav and readWav move buffers to
 * and from disk. testSignal and sine build input audio, and peakDb and rmsDb measure the result.
 * The Renderer fixture gives each test a fresh temporary folder with in.wav and out.wav paths and
 * deletes the folder afterwards.
 */
#pragma once

// brevane-render as a user runs it: a real child process on real files in a temporary folder.

#include "TempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace testing_support
{
struct RunResult
{
    int exitCode;
    juce::String output;
};

// The executable path comes first and the caller's arguments follow it. Standard output and
// standard error are merged into one string. A start failure returns exit code -1, with the
// attempted command line as the output.
inline RunResult runRenderer (const juce::StringArray& arguments)
{
    juce::StringArray command { BREVANE_RENDER_PATH };
    command.addArray (arguments);

    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start " + command.joinIntoString (" ") };

    // Output is read until the process closes its streams, and only then does the code wait up to
    // 60 s for it to exit.
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return { (int) process.getExitCode(), output };
}

// bits defaults to 32; the writer is created with no metadata and quality index 0.
inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 32)
{
    // Deleting first makes the file hold only this write, rather than new data added after an
    // older file's bytes.
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    // ASSERT_NE in a void function fails the test and returns early, so nothing is written on
    // failure.
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer now owns the stream, which is released here only after the writer exists. When
    // the writer is destroyed at the end of the function it finishes the WAV header and closes the
    // file.
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// Any format registered by registerBasicFormats can be read. An unreadable or missing file gives
// an empty buffer and leaves *sampleRate untouched.
inline juce::AudioBuffer<float> readWav (const juce::File& file, double* sampleRate = nullptr)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return {};

    // The buffer holds the whole file. The trailing true arguments read both the left and right
    // channels.
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;

    return audio;
}

inline juce::AudioBuffer<float> testSignal (int channels, int length, double sampleRate)
{
    juce::AudioBuffer<float> audio (channels, length);
    // The fixed seed 42 makes the noise, and so every test input, the same on every run.
    juce::Random random (42);

    // Channel ch carries a sine at 220 × (ch + 1) Hz: 220 Hz on channel 0 and 440 Hz on channel 1.
    // Each sine has amplitude 0.3, plus noise in ±0.025, so peaks stay below 0.33.
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            audio.setSample (ch, i, 0.3f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * (float) (ch + 1) * (float) i / (float) sampleRate)
                                        + 0.05f * (random.nextFloat() - 0.5f));

    return audio;
}

inline juce::AudioBuffer<float> sine (int channels, int length, double frequency, float level, double sampleRate)
{
    juce::AudioBuffer<float> audio (channels, length);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            audio.setSample (ch, i, level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate));

    return audio;
}

inline double peakDb (const juce::AudioBuffer<float>& audio)
{
    // The peak is taken over all channels. Silence maps to the floor of -200 dB instead of minus
    // infinity.
    return juce::Decibels::gainToDecibels ((double) audio.getMagnitude (0, audio.getNumSamples()), -200.0);
}

/** Root-mean-square level over every channel, in dB. */
inline double rmsDb (const juce::AudioBuffer<float>& audio)
{
    // The sum is kept in double so long buffers lose no precision. The log uses the mean square,
    // so 10·log10 is the power form: a sine of amplitude 1 gives about -3 dB.
    double sum = 0.0;

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sum += (double) audio.getSample (ch, i) * audio.getSample (ch, i);

    return 10.0 * std::log10 (sum / (audio.getNumChannels() * audio.getNumSamples()));
}

// Each test gets its own folder from makeTempFolder. input and output are only paths: the test
// writes in.wav, and the renderer is expected to create out.wav.
class Renderer : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = testing_support::makeTempFolder ("brevane-render");
        ASSERT_TRUE (folder.isDirectory());
        input = folder.getChildFile ("in.wav");
        output = folder.getChildFile ("out.wav");
    }

    // The folder and everything the renderer wrote into it are removed, whether the test passed or
    // not.
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder, input, output;
};
} // namespace testing_support
