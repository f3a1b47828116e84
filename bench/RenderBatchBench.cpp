// A batch of eight 30-second stereo mixes through brevane-render, one render at a time against as
// many at once as there are cores: on two cores the batch should take close to half the time.
// "realtime" is seconds of audio rendered per second of wall-clock time.

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr int batchFiles = 8;
constexpr int fileSeconds = 30;
constexpr double sampleRate = 48000.0;

/** The batch's inputs, written once into a temporary folder and removed at exit. */
struct BatchFolder
{
    BatchFolder()
    {
        juce::AudioBuffer<float> audio (2, fileSeconds * (int) sampleRate);
        juce::Random random (7);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, 0.2f * std::sin (0.03f * (float) i) + 0.05f * (random.nextFloat() - 0.5f));

        inputs.createDirectory();
        outputs.createDirectory();

        for (int f = 0; f < batchFiles; ++f)
        {
            juce::WavAudioFormat wav;
            auto stream = inputs.getChildFile ("mix" + juce::String (f) + ".wav").createOutputStream();
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
            stream.release();
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
    }

    ~BatchFolder() { root.deleteRecursively(); }

    juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("brevane-batch-bench", {}, false) };
    juce::File inputs { root.getChildFile ("in") }, outputs { root.getChildFile ("out") };
};

void renderBatch (benchmark::State& state)
{
    static BatchFolder folder;
    const auto jobs = (int) state.range (0);

    for (auto _ : state)
    {
        juce::ChildProcess renderer;
        renderer.start (juce::StringArray { BREVANE_RENDER_PATH, folder.inputs.getFullPathName(), "--out-dir",
                                            folder.outputs.getFullPathName(), "-j", juce::String (jobs), "-y" });
        renderer.readAllProcessOutput();

        if (renderer.getExitCode() != 0)
            state.SkipWithError ("the renderer failed");
    }

    state.counters["realtime"] = benchmark::Counter ((double) (batchFiles * fileSeconds), benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

BENCHMARK (renderBatch)->Name ("RenderBatch/jobs")->Arg (1)->Arg (2)->Unit (benchmark::kSecond)->UseRealTime()->Iterations (2);
