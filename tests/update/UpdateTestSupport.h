#pragma once

// Every update test runs against a fresh update folder and a feed server on this machine, named
// through the same environment variables a developer would use; the user's own files and the
// internet are never touched.

#include "TempFolder.h"
#include "update/Feed.h"
#include "update/UpdateFiles.h"
#include "update/UpdateService.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace testing_support
{
constexpr juce::int64 hourMs = 60 * 60 * 1000;

/** Sets an environment variable for one test and puts the old value back afterwards. */
class ScopedEnv
{
public:
    ScopedEnv (const char* variableName, const juce::String& value) : name (variableName)
    {
        if (auto* old = std::getenv (name))
            previous = juce::String (old);

        hadValue = std::getenv (name) != nullptr;
        setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnv()
    {
        if (hadValue)
            setenv (name, previous.toRawUTF8(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    juce::String previous;
    bool hadValue = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnv)
};

/** An update folder of this test's own, never shared with a test running in another process. */
inline juce::File freshTempFolder()
{
    auto folder = makeTempFolder ("orvel-update-test");
    EXPECT_TRUE (folder.isDirectory()) << "no temporary folder could be made";
    return folder;
}

/** A schema-1 feed offering one release of "brevane" for this build's platform. */
inline juce::String feedJson (const juce::String& version, bool critical = false,
                              const juce::String& url = "https://example.com/brevane.pkg")
{
    return R"({"schema": 1, "products": {"brevane": {"name": "Brevane", "critical": )"
         + juce::String (critical ? "true" : "false")
         + R"(, "notes": ["Faster meters"], ")" + ovupdate::platformKey()
         + R"(": {"version": ")" + version + R"(", "url": ")" + url + R"("}}}})";
}

inline void writeJson (const juce::File& file, const juce::String& json)
{
    ASSERT_TRUE (file.replaceWithText (json));
}

inline juce::var readJson (const juce::File& file)
{
    return juce::JSON::parse (file.loadFileAsString());
}

/** The cache file as a download at these times would have left it. */
inline juce::String cacheJson (const juce::String& feed, juce::int64 fetchedAt, juce::int64 attemptedAt)
{
    return R"({"feed": )" + feed + R"(, "fetchedAt": )" + juce::String (fetchedAt)
         + R"(, "attemptedAt": )" + juce::String (attemptedAt) + "}";
}

struct CountingListener : ovupdate::Service::Listener
{
    void updateInfoChanged() override { ++calls; }
    int calls = 0;
};

/** Waits for the download thread and takes its result over the way the message thread's
    dispatch of the service's async update would. */
inline bool waitForAttempt (ovupdate::Service& service, const CountingListener& listener, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    constexpr int sliceMs = 5;

    while (listener.calls == 0 && juce::Time::getMillisecondCounter() < end)
    {
        juce::Thread::sleep (sliceMs);
        service.handleAsyncUpdate();
    }

    return listener.calls > 0;
}

/** A fresh update folder and the feed variable, set for one test. */
class UpdateFolderTest : public ::testing::Test
{
protected:
    juce::File folder { freshTempFolder() };
    ScopedEnv dirVariable { "ORVEL_UPDATE_DIR", folder.getFullPathName() };
    juce::File stateFile { folder.getChildFile ("state.json") };
    juce::File cacheFile { folder.getChildFile ("feed.json") };

    ~UpdateFolderTest() override { folder.deleteRecursively(); }
};
} // namespace testing_support
