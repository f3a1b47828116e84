// A second process for the update tests. Without arguments it opens one update service the way an
// editor would, lets a due download finish, and prints the version it would offer to Brevane
// 1.4.1. With "--hold-lock" it takes the update file lock, says "held" and keeps it until killed,
// as a stopped or stuck process would.

#include "update/UpdateFiles.h"
#include "update/UpdateService.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;

    if (argc > 1 && juce::String (argv[1]) == "--hold-lock")
    {
        // Another test process may hold the lock for a moment; wait for it rather than give up.
        constexpr int takeLimitMs = 10000;

        if (! ovupdate::fileLock().enter (takeLimitMs))
            return 1;

        std::cout << "held" << std::endl;

        for (;;)
            juce::Thread::sleep (1000);
    }

    constexpr int waitLimitMs = 20000;
    constexpr int sliceMs = 5;

    ovupdate::Service service;
    service.checkIfDue();

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) waitLimitMs;

    // No message loop runs here, so the result is taken over directly.
    while (service.isFetching() && juce::Time::getMillisecondCounter() < end)
    {
        juce::Thread::sleep (sliceMs);
        service.handleAsyncUpdate();
    }

    std::cout << service.availableUpdate ("brevane", "1.4.1").version << std::endl;
    return service.isFetching() ? 1 : 0;
}
