// A second process for the shared-cache test: opens one update service the way an editor would,
// lets a due download finish, and prints the version it would offer to Brevane 1.4.1.

#include "update/UpdateService.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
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
