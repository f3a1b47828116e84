#include "FeedServer.h"
#include "UpdateTestSupport.h"

#include "update/Addresses.h"

using namespace testing_support;
using namespace ovupdate;

namespace
{
/** A folder and a local feed server for the download path. */
class UpdateServiceTest : public UpdateFolderTest
{
protected:
    FeedServer server;
    ScopedEnv feedVariable { "ORVEL_UPDATE_FEED", server.url() };
    CountingListener listener;

    juce::int64 now() const { return juce::Time::currentTimeMillis(); }
};

juce::String offeredVersion (const Service& service, const juce::String& installed = "1.4.1")
{
    return service.availableUpdate ("brevane", installed).version;
}
} // namespace

TEST_F (UpdateServiceTest, FirstRunDownloadsAtOnceAndOffersTheNewerRelease)
{
    server.answer (200, feedJson ("1.5.0"));

    // A cache file that is JSON but no object counts as no cache at all, and is replaced.
    writeJson (cacheFile, "[1, 2]");

    Service service;
    service.listeners.add (&listener);
    const auto before = now();
    service.checkIfDue();

    ASSERT_TRUE (waitForAttempt (service, listener));
    EXPECT_EQ (server.requestCount(), 1);
    EXPECT_EQ (offeredVersion (service), "1.5.0");
    EXPECT_EQ (service.getLastError(), "");
    EXPECT_FALSE (service.isFetching());

    const auto request = server.lastRequest();
    EXPECT_TRUE (request.startsWith ("GET /updates.json "));
    EXPECT_TRUE (request.contains ("\r\nAccept: application/json\r\n"));
    EXPECT_TRUE (request.contains ("\r\nCache-Control: no-cache\r\n"));

    const auto cache = readJson (cacheFile);
    const auto fetchedAt = (juce::int64) cache["fetchedAt"];
    EXPECT_GE (fetchedAt, before);
    EXPECT_EQ ((juce::int64) cache["attemptedAt"], fetchedAt);
    EXPECT_TRUE (isValidFeed (cache["feed"]));

    // The download now counts as recent: the next editor starts nothing.
    service.checkIfDue();
    EXPECT_FALSE (service.isFetching());
    service.listeners.remove (&listener);
}

TEST_F (UpdateServiceTest, FailedDownloadsKeepThePreviousFeedAndRecordTheAttempt)
{
    struct Case
    {
        int status;
        juce::String body;
        bool refuseConnection;
        juce::String error;
    };

    constexpr size_t oneMiB = 1024 * 1024;
    const auto oversized = R"({"schema": 1, "products": {}, "pad": ")" + juce::String::repeatedString ("x", (int) oneMiB) + "\"}";

    const Case cases[] = {
        { 404, "{}", false, "The update server answered 404." },
        { 500, feedJson ("9.0.0"), false, "The update server answered 500." },
        { 200, "this is not JSON", false, "The update feed could not be read." },
        { 200, R"({"schema": 2, "products": {}})", false, "The update feed could not be read." },
        { 200, oversized, false, "The update feed is unexpectedly large." },
        { 200, {}, true, "Could not reach " + makerHost() + ". Check your internet connection." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.error.toStdString());

        const auto oldTime = now() - 30 * hourMs;
        writeJson (cacheFile, cacheJson (feedJson ("1.5.0"), oldTime, oldTime));
        server.answer (c.status, c.body);

        // A port that was just free and is closed again refuses the connection.
        juce::String refusedUrl;

        if (c.refuseConnection)
        {
            juce::StreamingSocket probe;
            probe.createListener (0, "127.0.0.1");
            refusedUrl = "http://127.0.0.1:" + juce::String (probe.getBoundPort()) + "/updates.json";
        }

        const ScopedEnv target ("ORVEL_UPDATE_FEED", c.refuseConnection ? refusedUrl : server.url());

        CountingListener heard;
        Service service;
        service.listeners.add (&heard);
        ASSERT_EQ (offeredVersion (service), "1.5.0");

        const auto before = now();
        service.checkIfDue();
        ASSERT_TRUE (waitForAttempt (service, heard));

        EXPECT_EQ (service.getLastError(), c.error);
        EXPECT_EQ (offeredVersion (service), "1.5.0");

        const auto cache = readJson (cacheFile);
        EXPECT_EQ ((juce::int64) cache["fetchedAt"], oldTime);
        EXPECT_GE ((juce::int64) cache["attemptedAt"], before);
        EXPECT_EQ (releaseFromFeed (cache["feed"], "brevane").version, "1.5.0");

        // A failed attempt also waits an hour.
        service.checkIfDue();
        EXPECT_FALSE (service.isFetching());
        service.listeners.remove (&heard);
    }
}

TEST_F (UpdateServiceTest, RateLimitsSharedThroughTheCacheFile)
{
    struct Case
    {
        const char* what;
        double fetchedHoursAgo;
        double attemptedHoursAgo;
        bool starts;
    };

    const Case cases[] = {
        { "success 19 h ago", 19.0, 19.0, false },
        { "success 21 h ago, attempt 30 min ago", 21.0, 0.5, false },
        { "success 21 h ago, attempt 61 min ago", 21.0, 61.0 / 60.0, true },
        { "success in the future (clock set back)", -5.0, 30.0, false },
        { "attempt in the future", 30.0, -2.0, false },
    };

    server.answer (200, feedJson ("1.5.0"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto t = now();
        writeJson (cacheFile, cacheJson (feedJson ("1.4.5"),
                                         t - (juce::int64) (c.fetchedHoursAgo * (double) hourMs),
                                         t - (juce::int64) (c.attemptedHoursAgo * (double) hourMs)));
        const auto requestsBefore = server.requestCount();

        CountingListener heard;
        Service service;
        service.listeners.add (&heard);
        service.checkIfDue();
        EXPECT_EQ (service.isFetching(), c.starts);

        if (c.starts)
        {
            ASSERT_TRUE (waitForAttempt (service, heard));
            EXPECT_EQ (server.requestCount(), requestsBefore + 1);
        }

        service.listeners.remove (&heard);
    }
}

TEST_F (UpdateServiceTest, DisabledChecksStillOfferTheCachedFeed)
{
    const auto oldTime = now() - 48 * hourMs;
    writeJson (cacheFile, cacheJson (feedJson ("1.5.0"), oldTime, oldTime));
    writeJson (stateFile, R"({"enabled": false})");
    server.answer (200, feedJson ("1.6.0"));

    Service service;
    service.checkIfDue();

    EXPECT_FALSE (service.isFetching());
    EXPECT_EQ (offeredVersion (service), "1.5.0");
    EXPECT_EQ (server.requestCount(), 0);
}

TEST_F (UpdateServiceTest, DestroyedDuringAHangingDownloadReturnsPromptlyAndLeavesNoTrace)
{
    server.hang();

    {
        auto service = std::make_unique<Service>();
        service->listeners.add (&listener);
        service->checkIfDue();
        ASSERT_TRUE (service->isFetching());

        // Wait until the request is really in flight on the server.
        const auto end = juce::Time::getMillisecondCounter() + 10000;

        while (server.requestCount() == 0 && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (5);

        ASSERT_EQ (server.requestCount(), 1);

        const auto started = juce::Time::getMillisecondCounterHiRes();
        service.reset();
        const auto tookMs = juce::Time::getMillisecondCounterHiRes() - started;

        // A bound against hanging, not a speed measurement.
        constexpr double hangBoundMs = 1500.0;
        EXPECT_LT (tookMs, hangBoundMs);
    }

    EXPECT_EQ (listener.calls, 0);
    EXPECT_FALSE (cacheFile.exists());
}

TEST_F (UpdateServiceTest, ADownloadInAnotherProcessIsAdoptedOnTheNextCheck)
{
    const auto oldTime = now() - 30 * hourMs;
    writeJson (cacheFile, cacheJson (feedJson ("1.5.0"), oldTime, oldTime));
    server.answer (200, feedJson ("1.6.0"));

    Service service;
    ASSERT_EQ (offeredVersion (service), "1.5.0");

    // The other process inherits the folder and feed variables.
    juce::ChildProcess other;
    ASSERT_TRUE (other.start (BREVANE_UPDATE_HELPER_PATH));
    constexpr int helperTimeoutMs = 30000;
    const auto output = other.readAllProcessOutput().trim();
    ASSERT_TRUE (other.waitForProcessToFinish (helperTimeoutMs));
    EXPECT_EQ (other.getExitCode(), 0u);
    EXPECT_EQ (output, "1.6.0");
    EXPECT_EQ (server.requestCount(), 1);

    // Nothing is re-read until an editor opens; then the newer cache is adopted and, being
    // fresh, starts no download of its own.
    EXPECT_EQ (offeredVersion (service), "1.5.0");
    service.checkIfDue();
    EXPECT_EQ (offeredVersion (service), "1.6.0");
    EXPECT_FALSE (service.isFetching());
    EXPECT_EQ (server.requestCount(), 1);
}
