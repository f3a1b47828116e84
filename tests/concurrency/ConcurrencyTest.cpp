// The audio thread processing blocks while other threads automate every parameter, recall
// programs and save and restore the state, as hosts do. Run under ThreadSanitizer in CI: no data
// race, no deadlock, and the output always finite.

#include "HostThreads.h"
#include "ProcessorHelpers.h"

TEST (Concurrency, AudioKeepsRunningWhileTheHostChangesEverything)
{
    BrevaneProcessor p;
    p.prepareToPlay (48000.0, 256);
    testing_support::HostThreads host (p, 256, 3);

    juce::Random random (5);

    for (int round = 0; round < 60; ++round)
    {
        p.setCurrentProgram (random.nextInt (p.getNumPrograms()));
        const auto saved = testing_support::saveState (p);
        testing_support::loadState (p, saved);
        juce::Thread::sleep (2);
    }

    // Let the audio thread get through a good number of blocks whatever the machine's speed.
    host.waitForBlocks (200);
    host.stop();

    EXPECT_FALSE (host.sawNonFiniteOutput());
}
