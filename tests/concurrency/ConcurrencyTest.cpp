// The audio thread processing blocks while other threads automate every parameter, recall
// programs and save and restore the state, as hosts do. Run under ThreadSanitizer in CI: no data
// race, no deadlock, and the output always finite.

#include "ProcessorHelpers.h"

#include <atomic>
#include <thread>

TEST (Concurrency, AudioKeepsRunningWhileTheHostChangesEverything)
{
    BrevaneProcessor p;
    p.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<bool> nonFinite { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);

        while (! stop)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

            p.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        nonFinite = true;

            // Readers of the meters, as the editor's timer would be.
            juce::ignoreUnused (p.outputPeakLeft.load(), p.tubeGlow.load());
            ++blocks;
        }
    });

    std::thread automation ([&]
    {
        juce::Random random (4);

        while (! stop)
            for (auto* parameter : p.getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());
    });

    juce::Random random (5);

    for (int round = 0; round < 60; ++round)
    {
        p.setCurrentProgram (random.nextInt (p.getNumPrograms()));
        const auto saved = testing_support::saveState (p);
        testing_support::loadState (p, saved);
        juce::Thread::sleep (2);
    }

    // Let the audio thread get through a good number of blocks whatever the machine's speed.
    while (blocks < 200)
        juce::Thread::sleep (1);

    stop = true;
    audio.join();
    automation.join();

    EXPECT_FALSE (nonFinite.load());
}
