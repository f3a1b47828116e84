// The audio thread processing blocks of noise while the message thread opens and closes the editor
// again and again, as a host does when its user shows and hides the plug-in window: each editor is
// ticked so that it reads the meters, and the message queue runs so that its controls follow the
// parameters a host thread keeps automating. Run under ThreadSanitizer in CI: no data race, no
// deadlock, and the output always finite.

#include "HostThreads.h"
#include "MessageQueue.h"
#include "editor/EditorTestSupport.h"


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

    HostThreads host (p, blockSize, 7);

    // The meters hold a reading before the first editor looks at them.
    host.waitForBlocks (1);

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
    host.waitForBlocks (200);
    host.stop();
    EXPECT_FALSE (host.sawNonFiniteOutput());
    EXPECT_EQ (editorsThatSawSignal, editorsToOpen);
}
