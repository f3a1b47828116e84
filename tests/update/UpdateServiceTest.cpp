/*
 * Tests an update service that downloads a JSON release feed from a local test server, keeps it in
 * a cache file with the times of the last success and the last attempt, and offers a newer release
 * of "brevane". Each test writes the cache and state files in the fixture's folder, points
 * ORVEL_UPDATE_FEED at the server or at a refusing port, builds a Service, registers a
 * CountingListener, calls checkIfDue and waits for the attempt through waitForAttempt. It then
 * checks the last error, the offered version, the request count and the cache contents. Listeners
 * are removed before the listener or the service goes out of scope, and a helper executable stands
 * in for other processes that share the same folder.
 */
#include "FeedServer.h"
#include "UpdateTestSupport.h"

#include "update/Addresses.h"
#include "update/Release.h"

#include <limits>
#include <tuple>

#include <sys/stat.h>

using namespace testing_support;
using namespace ovupdate;

namespace
{
/** A folder and a local feed server for the download path. */
class UpdateServiceTest : public UpdateFolderTest
{
protected:
    // Declared before feedVariable because members are initialised in declaration order, so
    // server.url() is ready when the variable is set.
    FeedServer server;
    // Points every Service in these tests at the local server, unless a case sets the variable
    // again with its own ScopedEnv.
    ScopedEnv feedVariable { "ORVEL_UPDATE_FEED", server.url() };
    CountingListener listener;

    juce::int64 now() const { return juce::Time::currentTimeMillis(); }
};

// Compares the feed's release for "brevane" against the given installed version; an empty version
// means nothing is offered, as the hostile-file test expects.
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
    // Taken before checkIfDue, so fetchedAt being at least this value proves the cache time was
    // written by this download and not left over.
    const auto before = now();
    service.checkIfDue();

    // ASSERT rather than EXPECT, because every later check reads state that only the finished
    // download writes.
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
    // On success one timestamp serves as both the success time and the attempt time.
    EXPECT_EQ ((juce::int64) cache["attemptedAt"], fetchedAt);
    EXPECT_TRUE (isValidFeed (cache["feed"]));

    // The download now counts as recent: the next editor starts nothing.
    service.checkIfDue();
    // The same service starts nothing, because fetchedAt was just written.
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

    // The pad alone is one MiB of "x", so the whole body is larger than the one-MiB bound that the
    // read-cap test keeps its valid feeds under.
    constexpr size_t oneMiB = 1024 * 1024;
    const auto oversized = R"({"schema": 1, "products": {}, "pad": ")" + juce::String::repeatedString ("x", (int) oneMiB) + "\"}";

    // Each row gives the server's status, the body, whether the connection is refused, and the
    // exact error text expected. Schema 2 is well-formed JSON that is still rejected, and a
    // million "[" must yield the read error rather than any other outcome.
    const Case cases[] = {
        { 404, "{}", false, "The update server answered 404." },
        { 500, feedJson ("9.0.0"), false, "The update server answered 500." },
        { 200, "this is not JSON", false, "The update feed could not be read." },
        { 200, R"({"schema": 2, "products": {}})", false, "The update feed could not be read." },
        { 200, oversized, false, "The update feed is unexpectedly large." },
        { 200, juce::String::repeatedString ("[", 1000000), false, "The update feed could not be read." },
        { 200, {}, true, "Could not reach " + makerHost() + ". Check your internet connection." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.error.toStdString());

        // Thirty hours back clears both the success limit and the attempt limit, so checkIfDue
        // starts a download for every case.
        const auto oldTime = now() - 30 * hourMs;
        writeJson (cacheFile, cacheJson (feedJson ("1.5.0"), oldTime, oldTime));
        server.answer (c.status, c.body);

        // A port that was just free and is closed again refuses the connection.
        juce::String refusedUrl;

        // Port 0 lets the system choose a free port; the probe is destroyed at the end of this
        // block, so the URL names a port that is closed again.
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
        // The cached feed is already offered at construction, before any download runs.
        ASSERT_EQ (offeredVersion (service), "1.5.0");

        const auto before = now();
        service.checkIfDue();
        ASSERT_TRUE (waitForAttempt (service, heard));

        EXPECT_EQ (service.getLastError(), c.error);
        EXPECT_EQ (offeredVersion (service), "1.5.0");

        const auto cache = readJson (cacheFile);
        // A failure leaves the success time untouched and advances only attemptedAt, so the
        // previous feed keeps its age.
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

    // Read together, the rows put the success limit between 19 and 21 hours and the attempt limit
    // between 30 and 61 minutes; a success or attempt dated in the future blocks downloads instead
    // of counting as old.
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
        // The cache holds 1.4.5, so a download that starts has something newer to fetch. For
        // example, 61.0 / 60.0 hours puts the attempt one hour and one minute before t.
        writeJson (cacheFile, cacheJson (feedJson ("1.4.5"),
                                         t - (juce::int64) (c.fetchedHoursAgo * (double) hourMs),
                                         t - (juce::int64) (c.attemptedHoursAgo * (double) hourMs)));
        const auto requestsBefore = server.requestCount();

        CountingListener heard;
        Service service;
        service.listeners.add (&heard);
        service.checkIfDue();
        // Checked straight after checkIfDue, so the decision to start has to be made
        // synchronously.
        EXPECT_EQ (service.isFetching(), c.starts);

        if (c.starts)
        {
            ASSERT_TRUE (waitForAttempt (service, heard));
            EXPECT_EQ (server.requestCount(), requestsBefore + 1);
        }

        service.listeners.remove (&heard);
    }
}

TEST_F (UpdateServiceTest, TimesAtTheEndsOfTheRangeNeitherOverflowNorBlock)
{
    struct Case
    {
        const char* what;
        juce::int64 fetchedAt;
        juce::int64 attemptedAt;
        bool starts;
    };

    constexpr auto earliest = std::numeric_limits<juce::int64>::min();
    constexpr auto latest = std::numeric_limits<juce::int64>::max();

    // The gap between now and either extreme does not fit in a juce::int64. The earliest value
    // must still count as long ago, so a download starts, and the latest must count as the future,
    // so none starts.
    const Case cases[] = {
        { "both at the earliest time a file can hold", earliest, earliest, true },
        { "success at the latest time", latest, earliest, false },
        { "attempt at the latest time", earliest, latest, false },
    };

    server.answer (200, feedJson ("1.5.0"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeJson (cacheFile, cacheJson (feedJson ("1.4.5"), c.fetchedAt, c.attemptedAt));

        CountingListener heard;
        Service service;
        service.listeners.add (&heard);
        service.checkIfDue();
        EXPECT_EQ (service.isFetching(), c.starts);

        if (c.starts)
        {
            // EXPECT, not ASSERT, so a failed wait does not end the loop before the remaining
            // cases run.
            EXPECT_TRUE (waitForAttempt (service, heard));
        }

        service.listeners.remove (&heard);
    }
}

TEST_F (UpdateServiceTest, OnlyAClearYesKeepsDownloadsOn)
{
    struct Case
    {
        const char* state;
        bool downloads;
    };

    // Only true, "yes", 1 or a missing key keeps downloads on; every other value, including
    // "false", 0, null and empty containers, turns them off.
    const Case cases[] = {
        { R"({"enabled": false})", false },
        { R"({"enabled": "no"})", false },
        { R"({"enabled": "off"})", false },
        { R"({"enabled": null})", false },
        { R"({"enabled": 0})", false },
        { R"({"enabled": "false"})", false },
        { R"({"enabled": {}})", false },
        { R"({"enabled": []})", false },
        { R"({"enabled": "maybe"})", false },
        { R"({"enabled": true})", true },
        { R"({"enabled": "yes"})", true },
        { R"({"enabled": 1})", true },
        { R"({})", true },
    };

    server.answer (200, feedJson ("1.6.0"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        // Forty-eight hours back, so the time limits alone would allow a download and only the
        // state file decides.
        const auto oldTime = now() - 48 * hourMs;
        writeJson (cacheFile, cacheJson (feedJson ("1.5.0"), oldTime, oldTime));
        writeJson (stateFile, c.state);
        const auto requestsBefore = server.requestCount();

        CountingListener heard;
        Service service;
        service.listeners.add (&heard);
        service.checkIfDue();
        EXPECT_EQ (service.isFetching(), c.downloads);

        if (c.downloads)
        {
            ASSERT_TRUE (waitForAttempt (service, heard));
            EXPECT_EQ (offeredVersion (service), "1.6.0");
        }
        else
        {
            // An offer from the feed already cached is still shown.
            EXPECT_EQ (offeredVersion (service), "1.5.0");
            // No request reached the server, so turning downloads off stops the network access and
            // not just the offer.
            EXPECT_EQ (server.requestCount(), requestsBefore);
        }

        service.listeners.remove (&heard);
    }
}

TEST_F (UpdateServiceTest, RedirectsAreFollowedByHandAndEachStepChecked)
{
    struct Case
    {
        const char* what;
        int redirects;
        juce::String location;
        juce::String error;
        int requests;
    };

    // An absolute URL that points back at the same test server, with a query so each hop differs
    // from the plain feed URL.
    const auto sameServer = server.url() + "?moved=1";

    // server.redirect makes the server answer the given number of requests with a 302 to the
    // location. Three hops to the same server take four requests and succeed, while a fourth hop
    // is not followed, so the last 302 becomes the error. A cross-host plain-http target, another
    // scheme, or a missing Location fails after the first request.
    const Case cases[] = {
        { "to plain http on another host", 1, "http://example.invalid/updates.json", "The update feed could not be read.", 1 },
        { "to another scheme", 1, "ftp://127.0.0.1/updates.json", "The update feed could not be read.", 1 },
        { "to nowhere (no Location)", 1, "", "The update feed could not be read.", 1 },
        { "to a path on the same server", 1, "/updates.json?moved=1", "", 2 },
        { "to the same server, three times", 3, sameServer, "", 4 },
        { "to the same server, four times", 4, sameServer, "The update server answered 302.", 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto oldTime = now() - 30 * hourMs;
        writeJson (cacheFile, cacheJson (feedJson ("1.5.0"), oldTime, oldTime));
        server.answer (200, feedJson ("1.6.0"));
        server.redirect (c.redirects, c.location);
        const auto requestsBefore = server.requestCount();

        CountingListener heard;
        Service service;
        service.listeners.add (&heard);
        service.checkIfDue();
        ASSERT_TRUE (waitForAttempt (service, heard));

        EXPECT_EQ (service.getLastError(), c.error);
        EXPECT_EQ (server.requestCount() - requestsBefore, c.requests);
        // Offer and cache move together: both reach 1.6.0 on success, and both keep 1.5.0 on any
        // error.
        EXPECT_EQ (offeredVersion (service), c.error.isEmpty() ? "1.6.0" : "1.5.0");
        EXPECT_EQ (releaseFromFeed (readJson (cacheFile)["feed"], "brevane").version, c.error.isEmpty() ? "1.6.0" : "1.5.0");
        // The server outlives each case as a fixture member, so redirects are cleared before the
        // next case.
        server.redirect (0, {});
        service.listeners.remove (&heard);
    }
}

TEST_F (UpdateServiceTest, TheCacheStaysReadableAndTheLimitsHoldWhateverTheFeedHolds)
{
    // Valid feeds under the download cap whose written form could outgrow the read cap: many small
    // arrays nested as deep as allowed (each level indented on a line of its own when laid out over
    // many lines), and text that is written out escaped.
    const auto depth = maxJsonNesting - 3;
    // Once cached, the nested arrays sit under three levels (the cache object, the feed object and
    // the pad array), so the innermost array lands exactly at maxJsonNesting.
    const auto nestedArray = juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
    const auto withPad = [] (const juce::String& pad)
    {
        return feedJson ("1.6.0").dropLastCharacters (1) + R"(, "pad": )" + pad + "}";
    };

    // Each "é" is two bytes in UTF-8, so 350000 of them make 700000 bytes, under the download cap;
    // written as six-character escapes they would come to 2100000.
    const juce::String bodies[] = {
        withPad ("[" + juce::String::repeatedString (nestedArray + ",", 25000) + "0]"),
        withPad ("\"" + juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 350000) + "\""),
    };

    for (const auto& body : bodies)
    {
        // Keeps both bodies valid downloads, so any later limit breach would come from how the
        // cache is written.
        ASSERT_LT (body.getNumBytesAsUTF8(), (size_t) 1024 * 1024);
        // With no cache file a download is due at once.
        cacheFile.deleteFile();
        server.answer (200, body);

        {
            CountingListener heard;
            // Scoped so the service is destroyed before the cache file is measured and parsed.
            Service service;
            service.listeners.add (&heard);
            service.checkIfDue();
            ASSERT_TRUE (waitForAttempt (service, heard));
            EXPECT_EQ (service.getLastError(), "");
            EXPECT_EQ (offeredVersion (service), "1.6.0");
            service.listeners.remove (&heard);
        }

        // The written cache must stay within the size that a later read accepts, and must still
        // parse as an object.
        EXPECT_LE (cacheFile.getSize(), maxFileBytes);
        EXPECT_TRUE (isJsonObject (readJsonFile (cacheFile)));

        // Another editor, in this process or another, starts nothing for an hour.
        const auto requestsBefore = server.requestCount();
        // This Service has no listener and is not waited for, because it is expected to start
        // nothing.
        Service next;
        next.checkIfDue();
        EXPECT_FALSE (next.isFetching());
        EXPECT_EQ (server.requestCount(), requestsBefore);
    }
}

TEST_F (UpdateServiceTest, HostileFilesInTheUpdateFolderNeitherCrashNorHang)
{
    struct Case
    {
        const char* what;
        bool cacheIsFifo;
        bool stateIsFifo;
        juce::String cache;
        juce::String state;
    };

    // Each "{\"a\":" is five bytes, so 80000 levels make about 400 kB, far beyond any allowed
    // nesting.
    const auto deepObject = R"({"feed": )" + juce::String::repeatedString ("{\"a\":", 80000) + "1"
                          + juce::String::repeatedString ("}", 80000) + "}";

    const Case cases[] = {
        { "feed.json a FIFO", true, false, {}, "{}" },
        { "state.json a FIFO", false, true, "{}", {} },
        { "400 kB of nesting in feed.json", false, false, deepObject, "{}" },
        { "400 kB of nesting in state.json", false, false, "{}", deepObject },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        cacheFile.deleteFile();
        stateFile.deleteFile();

        // Both files are prepared the same way: a FIFO or JSON content, depending on the case.
        for (const auto& [file, isFifo, content] : { std::tuple (cacheFile, c.cacheIsFifo, c.cache),
                                                     std::tuple (stateFile, c.stateIsFifo, c.state) })
        {
            if (isFifo)
            {
                // Opening a FIFO for reading blocks until a writer appears, so reading either file
                // must not hang on it.
                ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
            }
            else
            {
                writeJson (file, content);
            }
        }

        // In none of these cases does readState report a feed.
        EXPECT_FALSE (readState().getDynamicObject()->hasProperty ("feed"));

        CountingListener heard;
        Service service;
        service.listeners.add (&heard);
        service.checkIfDue();

        // Whether a download starts is left open; if one does, it must finish.
        if (service.isFetching())
        {
            EXPECT_TRUE (waitForAttempt (service, heard));
        }

        // Nothing is offered from a file that was a FIFO or too deeply nested.
        EXPECT_EQ (offeredVersion (service), "");
        service.listeners.remove (&heard);
    }
}

TEST_F (UpdateServiceTest, ALockHeldByAStuckProcessDelaysAnEditorOnlyBriefly)
{
    juce::ChildProcess holder;
    // The helper is started with "--hold-lock" and keeps the lock until it is killed at the end of
    // the test.
    ASSERT_TRUE (holder.start (juce::StringArray { BREVANE_UPDATE_HELPER_PATH, "--hold-lock" }));

    // Wait for the holder to say it has the lock, a byte at a time (a larger read would wait for
    // more than it prints); it ends its output when it could not take the lock.
    juce::String said;

    // Stops once "held" has appeared or a read returns anything but one byte, which happens when
    // the helper's output ends.
    for (char c = 0; ! said.contains ("held") && holder.readProcessOutput (&c, 1) == 1;)
        said += c;

    ASSERT_TRUE (said.contains ("held"));

    server.answer (200, feedJson ("1.6.0"));
    CountingListener heard;
    Service service;
    service.listeners.add (&heard);

    // Only the synchronous part, checkIfDue itself, is timed.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    service.checkIfDue();
    const auto tookMs = juce::Time::getMillisecondCounterHiRes() - started;

    // A bound against waiting forever, not a speed measurement.
    constexpr double hangBoundMs = 10000.0;
    EXPECT_LT (tookMs, hangBoundMs);

    // The access went ahead without the lock: the download still happens.
    EXPECT_TRUE (service.isFetching());
    EXPECT_TRUE (waitForAttempt (service, heard));
    EXPECT_EQ (offeredVersion (service), "1.6.0");
    service.listeners.remove (&heard);
    // Killing the helper releases whatever it holds, so later tests are not affected.
    holder.kill();
}

TEST_F (UpdateServiceTest, DestroyedDuringAHangingDownloadReturnsPromptlyAndLeavesNoTrace)
{
    // The server takes requests but never answers, so the download stays in flight until the
    // service is destroyed.
    server.hang();

    {
        // Held in a unique_ptr so that its destruction can be timed on its own through reset.
        auto service = std::make_unique<Service>();
        service->listeners.add (&listener);
        service->checkIfDue();
        ASSERT_TRUE (service->isFetching());

        // Wait until the request is really in flight on the server.
        const auto end = juce::Time::getMillisecondCounter() + 10000;

        // Polls every 5 ms, for at most ten seconds, until the server has seen the request.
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

    // A download cut short by destruction neither notifies the listener nor writes a cache.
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
    // Started without arguments, the helper makes one check and prints the version it would offer.
    ASSERT_TRUE (other.start (BREVANE_UPDATE_HELPER_PATH));
    constexpr int helperTimeoutMs = 30000;
    // The output is read to its end before the wait, and must be the single line "1.6.0".
    const auto output = other.readAllProcessOutput().trim();
    ASSERT_TRUE (other.waitForProcessToFinish (helperTimeoutMs));
    EXPECT_EQ (other.getExitCode(), 0u);
    EXPECT_EQ (output, "1.6.0");
    // The helper's own download is the only request, and it rewrites the shared cache with 1.6.0.
    EXPECT_EQ (server.requestCount(), 1);

    // Nothing is re-read until an editor opens; then the newer cache is adopted and, being
    // fresh, starts no download of its own.
    EXPECT_EQ (offeredVersion (service), "1.5.0");
    service.checkIfDue();
    EXPECT_EQ (offeredVersion (service), "1.6.0");
    EXPECT_FALSE (service.isFetching());
    EXPECT_EQ (server.requestCount(), 1);
}
