#include "update/UpdateService.h"

#include "update/Addresses.h"
#include "update/Feed.h"
#include "update/UpdateFiles.h"
#include "update/Versions.h"

#include <limits>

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

/** now - then, saturated: times come from a file anyone can edit, and the plain difference
    overflows for a time near the ends of the 64-bit range. */
juce::int64 elapsedMs (juce::int64 now, juce::int64 then)
{
    juce::int64 difference = 0;

    if (__builtin_sub_overflow (now, then, &difference))
        return then < 0 ? std::numeric_limits<juce::int64>::max() : std::numeric_limits<juce::int64>::min();

    return difference;
}

juce::File cacheFile()
{
    return updatesFolder().getChildFile (feedFileName);
}

juce::var readCacheFile()
{
    const ScopedFileLock fileAccess;
    return readJsonFile (cacheFile());
}

bool isRedirect (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

juce::String locationHeader (juce::WebInputStream& stream)
{
    const auto headers = stream.getResponseHeaders();

    for (int i = 0; i < headers.size(); ++i)
        if (headers.getAllKeys()[i].equalsIgnoreCase ("Location"))
            return headers.getAllValues()[i].upToFirstOccurrenceOf ("\n", false, false).trim();

    return {};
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
        // Redirects are followed here, not by curl, so that every address on the way is checked:
        // one that left https for plain http to another host would let anyone on the way rewrite
        // the feed (and the download address in it).
        auto address = feedAddress();
        juce::String error;
        juce::MemoryBlock body;

        for (int redirects = 0;; ++redirects)
        {
            auto stream = open (address);
            juce::String next;

            if (! threadShouldExit())
            {
                if (! stream->connect (nullptr) || stream->isError())
                {
                    if (! threadShouldExit())
                        error = "Could not reach " + makerHost() + ". Check your internet connection.";
                }
                else if (isRedirect (stream->getStatusCode()) && redirects < maxRedirects)
                {
                    const auto location = locationHeader (*stream);
                    next = location.isEmpty() ? juce::String() : redirectTarget (address, location);

                    if (! acceptableUrl (next))
                        error = unreadableFeed;
                }
                else if (stream->getStatusCode() != httpOk)
                {
                    error = "The update server answered " + juce::String (stream->getStatusCode()) + ".";
                }
                else
                {
                    error = readBody (*stream, body);
                }
            }

            close (std::move (stream));

            if (next.isEmpty() || error.isNotEmpty() || threadShouldExit())
                break;

            address = next;
        }

        // Only the service's destruction asks the thread to exit: nothing may touch it then.
        if (threadShouldExit())
            return;

        // The attempt is on record before the body is parsed, so a body that brought the process
        // down could not be downloaded again at every start.
        const auto now = juce::Time::currentTimeMillis();
        recordAttempt (now);

        juce::var parsed;

        if (error.isEmpty())
        {
            parsed = parseJsonBytes (body.getData(), body.getSize());

            if (isValidFeed (parsed))
                recordSuccess (parsed, now);
            else
                error = unreadableFeed;
        }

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

    std::unique_ptr<juce::WebInputStream> open (const juce::String& address)
    {
        auto stream = std::make_unique<juce::WebInputStream> (juce::URL (address), false);
        stream->withConnectionTimeout (connectTimeoutMs)
               .withNumRedirectsToFollow (0)
               .withExtraHeaders (requestHeaders);

        const juce::ScopedLock sl (streamLock);
        currentStream = stream.get();
        return stream;
    }

    void close (std::unique_ptr<juce::WebInputStream> stream)
    {
        {
            const juce::ScopedLock sl (streamLock);
            currentStream = nullptr;
        }

        stream.reset();
    }

    /** Reads the cache file's object (a new one when it is unreadable), lets change() alter it and
        writes it back, all under the file lock. */
    template <typename Change>
    static bool updateCache (Change&& change)
    {
        const ScopedFileLock fileAccess;
        const auto file = cacheFile();

        auto cache = readJsonFile (file);

        if (! isJsonObject (cache))
            cache = new juce::DynamicObject();

        change (*cache.getDynamicObject());
        return writeJsonFile (file, cache);
    }

    static void recordAttempt (juce::int64 now)
    {
        updateCache ([now] (juce::DynamicObject& cache) { cache.setProperty ("attemptedAt", now); });
    }

    /** A feed too large to keep in the file once written out is used by this process only. */
    static void recordSuccess (const juce::var& feed, juce::int64 now)
    {
        updateCache ([&] (juce::DynamicObject& cache)
        {
            cache.setProperty ("attemptedAt", now);
            cache.setProperty ("fetchedAt", now);
            cache.setProperty ("feed", feed);
        });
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

    // Downloads are on unless the user's file clearly says so: a missing key means on, any value
    // that is not clearly "on" ("no", "off", null) means off.
    const auto state = readState();

    if (state.getDynamicObject()->hasProperty ("enabled") && ! jsonFlag (state["enabled"]))
        return;

    const auto cache = readCacheFile();
    const auto now = juce::Time::currentTimeMillis();
    // An unreadable cache file counts as empty, and the next attempt replaces it with a good one;
    // should that write fail too, this process still keeps to the hourly limit.
    const auto attemptedAt = juce::jmax (timeMember (cache, "attemptedAt"), lastStartedAt);

    // A time in the future (the clock was set back) counts as recent, so it also waits.
    if (elapsedMs (now, timeMember (cache, "fetchedAt")) < successInterval)
        return;

    if (elapsedMs (now, attemptedAt) < attemptInterval)
        return;

    if (fetcher != nullptr)
    {
        if (fetcher->isThreadRunning())
            return;

        fetcher.reset();
    }

    fetching.exchange (true);
    lastStartedAt = now;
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
