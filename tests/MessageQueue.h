#pragma once

// Running JUCE's message queue from a test on the message thread. The build forbids modal loops,
// so tests pump the queue with JUCE's own dispatch step on Linux to let posted callbacks (async
// updates, closing panels, finished downloads) run the way they would in a host.

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace testing_support
{
constexpr int messageWaitMs = 20000;

/** Runs the message queue until a callback posted now has run, so everything posted before it
    has run too, or until the condition holds when one is given, or until the time is up. */
inline void dispatchUntil (const std::function<bool()>& condition = {}, int timeoutMs = messageWaitMs)
{
    auto marker = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([marker] { *marker = true; });
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < end)
    {
        if (condition != nullptr ? condition() : *marker)
            return;

        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
}
} // namespace testing_support
