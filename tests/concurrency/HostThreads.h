#pragma once

// The threads a host runs beside its message thread: an audio thread processing blocks of
// near-full-scale noise (and reading the meters, as an editor's timer would) and an automation
// thread setting every parameter to random values. Started on construction, joined on destruction,
// however the test ends.

#include "engine/PluginProcessor.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace testing_support
{
class HostThreads
{
public:
    HostThreads (BrevaneProcessor& processorToRun, int blockSize, int seed)
        : processor (processorToRun),
          audio ([this, blockSize, seed] { runAudio (blockSize, seed); }),
          automation ([this, seed] { runAutomation (seed + 1); })
    {
    }

    ~HostThreads() { stop(); }

    void stop()
    {
        stopping = true;

        for (auto* thread : { &audio, &automation })
            if (thread->joinable())
                thread->join();
    }

    /** Waits until the audio thread has processed at least this many blocks in all. */
    void waitForBlocks (int count) const
    {
        while (blocks < count)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    /** True once any output sample was a NaN or an infinity. */
    bool sawNonFiniteOutput() const { return nonFinite; }

private:
    void runAudio (int blockSize, int seed)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (seed);

        while (! stopping)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        nonFinite = true;

            juce::ignoreUnused (processor.outputPeakLeft.load(), processor.tubeGlow.load());
            ++blocks;
        }
    }

    void runAutomation (int seed)
    {
        juce::Random random (seed);

        while (! stopping)
        {
            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());

            std::this_thread::yield();
        }
    }

    BrevaneProcessor& processor;
    std::atomic<bool> stopping { false }, nonFinite { false };
    std::atomic<int> blocks { 0 };
    std::thread audio, automation;
};
} // namespace testing_support
