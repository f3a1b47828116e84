#pragma once

#include "update/Release.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace ovupdate
{
/** The feed to download: "ORVEL_UPDATE_FEED" when it holds an acceptable address (a test server on
    this machine, or any https address), otherwise the maker's feed. */
juce::String feedAddress();

/** The one update checker of the process, shared by every open editor through a
    juce::SharedResourcePointer. It keeps the newest valid release feed, mirrors it in "feed.json"
    (shared by all processes of the user), downloads a fresh one on a background thread when one
    is due, and tells its listeners on the message thread when an attempt has finished.

    Everything but the download thread runs on the message thread. */
class Service : public juce::AsyncUpdater
{
public:
    struct Listener
    {
        virtual ~Listener() = default;

        /** Called on the message thread after each download attempt has been taken over. */
        virtual void updateInfoChanged() = 0;
    };

    Service();
    ~Service() override;

    /** Adopts "feed.json" when it was downloaded later than the feed held here; this is how one
        process picks up another's download. */
    void loadCache();

    /** Starts a download when checks are enabled and neither a success in the last 20 hours nor
        an attempt in the last hour is recorded. */
    void checkIfDue();

    /** The release to offer for this product and installed version, or the empty release: only a
        newer, usable release that the user has not skipped (a critical one is offered anyway). */
    Release availableUpdate (const juce::String& productId, const juce::String& currentVersion) const;

    /** Takes over a finished download and notifies the listeners. */
    void handleAsyncUpdate() override;

    /** The text of the last failure, empty after a success. Kept for display; the pill stays
        silent on failures. */
    juce::String getLastError() const;

    /** True from the start of a download until its result has been taken over. */
    bool isFetching() const noexcept { return fetching.load(); }

    class Fetcher;

private:
    juce::CriticalSection lock;
    juce::var cachedFeed;
    juce::int64 cachedFetchedAt = 0;
    juce::String lastError;

    juce::var pendingFeed;
    juce::String pendingError;
    juce::int64 pendingFetchedAt = 0;
    bool hasPending = false;

    std::atomic<bool> fetching { false };
    std::unique_ptr<Fetcher> fetcher;

    /** When this process last started a download (message thread): the hourly limit holds even
        when the cache file cannot be written. */
    juce::int64 lastStartedAt = 0;

    void handOver (const juce::var& feed, const juce::String& error, juce::int64 at);

public:
    /** The pills; used on the message thread only. */
    juce::ListenerList<Listener> listeners;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Service)
};
} // namespace ovupdate
