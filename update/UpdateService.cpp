#include "update/UpdateService.h"

#include "update/Addresses.h"
#include "update/Feed.h"
#include "update/UpdateFiles.h"
#include "update/Versions.h"

namespace ovupdate
{
namespace
{
constexpr juce::int64 successInterval = 20 * 60 * 60 * 1000;   // one good download per 20 hours
constexpr juce::int64 attemptInterval = 60 * 60 * 1000;        // one try per hour, failed or not
constexpr int connectTimeoutMs = 8000;
constexpr int maxRedirects = 3;
constexpr int readChunkBytes = 8192;
constexpr size_t maxFeedBytes = 1024 * 1024;                   // a feed is a few kilobytes
constexpr int httpOk = 200;

/** A download thread that is cancelled ends within about a second (JUCE's curl loop waits on
    its sockets in steps of at most a second); this bound only guards against a thread stuck
    elsewhere, because killing a thread by force would leave curl's and the file lock's state
    broken. */
constexpr int threadStopTimeoutMs = 10000;

const juce::String requestHeaders { "Accept: application/json\r\nCache-Control: no-cache\r\n" };

const juce::String unreadableFeed { "The update feed could not be read." };

juce::int64 timeMember (const juce::var& object, const char* key)
{
    return jsonWholeNumber (object.getProperty (key, 0), 0);
}

juce::var readCacheFile()
{
    const ScopedFileLock fileAccess;
    return readJsonFile (updatesFolder().getChildFile (feedFileName));
}

/** Redirects are followed by curl; one that left https for plain http to another host would let
    anyone on the way rewrite the feed (and the download address in it), so such a body is not
    read. Relative locations keep the scheme they came with. */
bool redirectsStayedSafe (juce::WebInputStream& stream)
{
    const auto headers = stream.getResponseHeaders();

    for (int i = 0; i < headers.size(); ++i)
    {
        if (! headers.getAllKeys()[i].equalsIgnoreCase ("Location"))
            continue;

        juce::StringArray locations;
        locations.addTokens (headers.getAllValues()[i], ",\n", "");

        for (auto location : locations)
        {
            location = location.trim();

            if (location.containsIgnoreCase ("://") && ! acceptableUrl (location))
                return false;
        }
    }

    return true;
}
} // namespace

juce::String feedAddress()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("ORVEL_UPDATE_FEED", {}).trim();
    return acceptableUrl (fromEnvironment) ? fromEnvironment : defaultFeedUrl();
}

//==============================================================================
class Service::Fetcher : public juce::Thread
{
public:
    explicit Fetcher (Service& s)
        : juce::Thread ("Orvel update check"), service (s)
    {
    }

    ~Fetcher() override
    {
        signalThreadShouldExit();

        {
            const juce::ScopedLock sl (streamLock);

            // Makes a connect or read that is blocked on the network return.
            if (currentStream != nullptr)
                currentStream->cancel();
        }

        stopThread (threadStopTimeoutMs);
    }

    void run() override
    {
        auto stream = std::make_unique<juce::WebInputStream> (juce::URL (feedAddress()), false);
        stream->withConnectionTimeout (connectTimeoutMs)
               .withNumRedirectsToFollow (maxRedirects)
               .withExtraHeaders (requestHeaders);

        {
            const juce::ScopedLock sl (streamLock);
            currentStream = stream.get();
        }

        juce::String error;
        juce::MemoryBlock body;

        if (! threadShouldExit())
        {
            if (! stream->connect (nullptr) || stream->isError())
            {
                if (! threadShouldExit())
                    error = "Could not reach " + makerHost() + ". Check your internet connection.";
            }
            else if (stream->getStatusCode() != httpOk)
            {
                error = "The update server answered " + juce::String (stream->getStatusCode()) + ".";
            }
            else if (! redirectsStayedSafe (*stream))
            {
                error = unreadableFeed;
            }
            else
            {
                error = readBody (*stream, body);
            }
        }

        {
            const juce::ScopedLock sl (streamLock);
            currentStream = nullptr;
        }

        stream.reset();

        // Only the service's destruction asks the thread to exit: nothing may touch it then.
        if (threadShouldExit())
            return;

        const auto now = juce::Time::currentTimeMillis();
        juce::var parsed;

        if (error.isEmpty())
        {
            parsed = parseJsonBytes (body.getData(), body.getSize());

            if (! isValidFeed (parsed))
                error = unreadableFeed;
        }

        recordAttempt (parsed, error, now);
        service.handOver (parsed, error, now);
    }

private:
    Service& service;
    juce::CriticalSection streamLock;
    juce::WebInputStream* currentStream = nullptr;

    juce::String readBody (juce::WebInputStream& stream, juce::MemoryBlock& body)
    {
        juce::HeapBlock<char> chunk (readChunkBytes);

        while (! threadShouldExit() && ! stream.isExhausted())
        {
            const auto got = stream.read (chunk.get(), readChunkBytes);

            if (got <= 0)
                break;

            body.append (chunk.get(), (size_t) got);

            if (body.getSize() > maxFeedBytes)
                return "The update feed is unexpectedly large.";
        }

        return {};
    }

    static void recordAttempt (const juce::var& parsed, const juce::String& error, juce::int64 now)
    {
        const ScopedFileLock fileAccess;
        const auto file = updatesFolder().getChildFile (feedFileName);

        auto cache = readJsonFile (file);

        if (! isJsonObject (cache))
            cache = new juce::DynamicObject();

        auto* object = cache.getDynamicObject();
        object->setProperty ("attemptedAt", now);

        if (error.isEmpty())
        {
            object->setProperty ("fetchedAt", now);
            object->setProperty ("feed", parsed);
        }

        writeJsonFile (file, cache);
    }

    JUCE_DECLARE_NON_COPYABLE (Fetcher)
};

//==============================================================================
Service::Service()
{
    loadCache();
}

Service::~Service()
{
    // The thread must be gone before anything it might hand over to is destroyed.
    fetcher.reset();
    cancelPendingUpdate();
}

void Service::loadCache()
{
    const auto cache = readCacheFile();
    const auto feed = cache.getProperty ("feed", {});
    const auto at = timeMember (cache, "fetchedAt");

    if (! isValidFeed (feed))
        return;

    const juce::ScopedLock sl (lock);

    if (at > cachedFetchedAt)
    {
        cachedFeed = feed;
        cachedFetchedAt = at;
    }
}

void Service::checkIfDue()
{
    loadCache();

    if (fetching.load())
        return;

    if (! jsonFlag (readState().getProperty ("enabled", true), true))
        return;

    const auto cache = readCacheFile();
    const auto now = juce::Time::currentTimeMillis();

    // A time in the future (the clock was set back) counts as recent, so it also waits.
    if (now - timeMember (cache, "fetchedAt") < successInterval)
        return;

    if (now - timeMember (cache, "attemptedAt") < attemptInterval)
        return;

    if (fetcher != nullptr)
    {
        if (fetcher->isThreadRunning())
            return;

        fetcher.reset();
    }

    fetching.exchange (true);
    fetcher = std::make_unique<Fetcher> (*this);

    if (! fetcher->startThread (juce::Thread::Priority::low))
    {
        fetcher.reset();
        fetching.exchange (false);

        const juce::ScopedLock sl (lock);
        lastError = "Could not start the update check.";
    }
}

void Service::handOver (const juce::var& feed, const juce::String& error, juce::int64 at)
{
    {
        const juce::ScopedLock sl (lock);
        pendingFeed = feed;
        pendingError = error;
        pendingFetchedAt = at;
        hasPending = true;
    }

    triggerAsyncUpdate();
}

void Service::handleAsyncUpdate()
{
    {
        const juce::ScopedLock sl (lock);

        if (! hasPending)
            return;

        hasPending = false;
        lastError = pendingError;

        if (pendingError.isEmpty() && isValidFeed (pendingFeed))
        {
            cachedFeed = pendingFeed;
            cachedFetchedAt = pendingFetchedAt;
        }

        pendingFeed = juce::var();
    }

    fetching.exchange (false);
    listeners.call ([] (Listener& l) { l.updateInfoChanged(); });
}

Release Service::availableUpdate (const juce::String& productId, const juce::String& currentVersion) const
{
    Release r;

    {
        const juce::ScopedLock sl (lock);
        r = releaseFromFeed (cachedFeed, productId);
    }

    if (! isUsable (r) || compareVersions (r.version, currentVersion) <= 0)
        return {};

    if (! r.critical)
    {
        const auto skipped = readState().getProperty ("skipped", {}).getProperty (productId, {}).toString();

        if (skipped.isNotEmpty() && compareVersions (skipped, r.version) >= 0)
            return {};
    }

    return r;
}

juce::String Service::getLastError() const
{
    const juce::ScopedLock sl (lock);
    return lastError;
}
} // namespace ovupdate
