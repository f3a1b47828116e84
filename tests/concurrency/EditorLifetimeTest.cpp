// The audio thread processing blocks of noise while the message thread opens and closes the editor
// again and again, as a host does when its user shows and hides the plug-in window: each editor is
// ticked so that it reads the meters, and the message queue runs so that its controls follow the
// parameters a host thread keeps automating. Run under ThreadSanitizer in CI: no data race, no
// deadlock, and the output always finite.

#include "MessageQueue.h"
#include "editor/EditorTestSupport.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace testing_support;

namespace
{
/** An update folder of its own holding a feed downloaded just now, so the editors' update pills
    start no download (that has a test of its own), and a feed nobody answers should one start.
    Without a download libcurl is never loaded either: with this test's memory layout, its unloading
    at exit (gnutls's clean-up reading thread-local storage) made clang 14's ThreadSanitizer runtime
    fail to map shadow memory in about one run in fifteen, after every test had passed. */
class EditorLifetime : public UpdateFolderTest
{
protected:
    ScopedEnv feedVariable { "ORVEL_UPDATE_FEED", unreachableFeed };

    EditorLifetime()
    {
        const auto now = juce::Time::currentTimeMillis();
        writeJson (cacheFile, cacheJson (feedJson ("1.4.1"), now, now));
    }
};
} // namespace

TEST_F (EditorLifetime, EditorsComeAndGoWhileAudioAndAutomationRun)
{
    constexpr int blockSize = 256;
    BrevaneProcessor p;
    p.prepareToPlay (48000.0, blockSize);

    std::atomic<bool> stop { false };
    std::atomic<bool> nonFinite { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (7);

        while (! stop)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

            p.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        nonFinite = true;

            ++blocks;
        }
    });

    std::thread automation ([&]
    {
        juce::Random random (8);

        while (! stop)
        {
            for (auto* parameter : p.getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());

            juce::Thread::yield();
        }
    });

    const auto stopThreads = [&]
    {
        stop = true;

        for (auto* thread : { &audio, &automation })
            if (thread->joinable())
                thread->join();
    };

    // However the test ends: an assertion returns early.
    const juce::ScopeGuard joinThreads { stopThreads };

    // The meters hold a reading before the first editor looks at them.
    while (blocks == 0)
        juce::Thread::sleep (1);

    constexpr int editorsToOpen = 24;
    constexpr int ticksPerEditor = 4;
    juce::Random random (9);
    int editorsThatSawSignal = 0;

    for (int round = 0; round < editorsToOpen; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        auto* brevane = dynamic_cast<BrevaneEditor*> (editor.get());
        ASSERT_NE (brevane, nullptr);
        brevane->setVisible (true);

        for (int tick = 0; tick < ticksPerEditor; ++tick)
        {
            runTimers (*brevane);
            dispatchUntil();
        }

        // The noise is near full scale: every editor's input LEDs must have read it.
        if (brevane->getInputLedsLeft().target > 0.0f && brevane->getInputLedsRight().target > 0.0f)
            ++editorsThatSawSignal;

        // Now and then the user picks a preset in the editor, on the message thread.
        if (round % 3 == 0)
            brevane->getPresetBox().setSelectedId (1 + random.nextInt (p.getNumPrograms()), juce::sendNotificationSync);

        // The automation keeps the editor's controls with updates queued when it goes.
        editor.reset();
        dispatchUntil();
        ASSERT_EQ (p.getActiveEditor(), nullptr);
    }

    // Let the audio thread get through a good number of blocks whatever the machine's speed.
    while (blocks < 200)
        juce::Thread::sleep (1);

    stopThreads();
    EXPECT_FALSE (nonFinite.load());
    EXPECT_EQ (editorsThatSawSignal, editorsToOpen);
}
