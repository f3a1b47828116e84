// Update pills opened and closed on the message thread while the update service downloads the feed
// from a server on this machine on its own thread. The service is shared by the open pills and goes
// with the last of them, at every stage of a download. Run under ThreadSanitizer in CI: no data
// race, no crash, no deadlock, and the offer still reaches a pill that stays open.

#include "MessageQueue.h"
#include "update/FeedServer.h"
#include "update/UpdateTestSupport.h"

#include "update/UpdatePill.h"

#include <vector>

using namespace testing_support;
using namespace ovupdate;

namespace
{
constexpr int waitMs = 20000;

/** A fresh update folder and a feed server on this machine offering 1.5.0. */
class UpdatePillLifetime : public UpdateFolderTest
{
protected:
    FeedServer server;
    ScopedEnv feedVariable { "ORVEL_UPDATE_FEED", server.url() };

    UpdatePillLifetime() { server.answer (200, feedJson ("1.5.0")); }

    static std::unique_ptr<UpdatePill> openPill()
    {
        return std::make_unique<UpdatePill> ("brevane", "1.4.1", Style {});
    }

    static bool offers (const UpdatePill& pill)
    {
        return pill.isVisible() && pill.getRelease().version == "1.5.0";
    }

    /** Waits on this thread without running the message queue, so no result is taken over. */
    static bool waitFor (const std::function<bool()>& condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) waitMs;

        while (! condition() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (1);

        return condition();
    }
};
} // namespace

TEST_F (UpdatePillLifetime, PillsComeAndGoAtEveryStageOfADownload)
{
    enum class Stage
    {
        justStarted,        // the download thread has only just been started
        awaitingAnswer,     // the request has reached the server, which keeps it waiting
        answered,           // the feed is read and recorded; the pills have not heard of it yet
        takenOver           // the message thread has taken the result over and told the pills
    };

    struct Case
    {
        const char* what;
        Stage stage;
        int rounds;
    };

    // Each stage a few times over, since where the download thread is within it varies.
    const Case cases[] = {
        { "just started", Stage::justStarted, 6 },
        { "awaiting the answer", Stage::awaitingAnswer, 4 },
        { "answered, not yet taken over", Stage::answered, 6 },
        { "taken over", Stage::takenOver, 4 },
    };

    for (const auto& c : cases)
    {
        for (int round = 0; round < c.rounds; ++round)
        {
            SCOPED_TRACE (c.what);

            // No service is alive between rounds; without a cache the next one finds a download due.
            cacheFile.deleteFile();
            server.hang (c.stage == Stage::awaitingAnswer);
            const auto requestsBefore = server.requestCount();

            // A second editor opens and the first closes while the download runs.
            std::vector<std::unique_ptr<UpdatePill>> pills;
            pills.push_back (openPill());
            pills.push_back (openPill());
            pills.erase (pills.begin());

            {
                // Held only for a look: the pills alone keep the service alive.
                const juce::SharedResourcePointer<Service> service;
                ASSERT_TRUE (service->isFetching());

                switch (c.stage)
                {
                    case Stage::justStarted:
                        break;

                    case Stage::awaitingAnswer:
                        ASSERT_TRUE (waitFor ([&] { return server.requestCount() > requestsBefore; }));
                        break;

                    case Stage::answered:
                        ASSERT_TRUE (waitFor ([&] { return readJson (cacheFile).hasProperty ("fetchedAt"); }));
                        break;

                    case Stage::takenOver:
                        dispatchUntil ([&] { return ! service->isFetching(); }, waitMs);
                        break;
                }

                pills.push_back (openPill());

                // Only the message thread takes a result over: until then the download counts as running.
                EXPECT_EQ (service->isFetching(), c.stage != Stage::takenOver);

                if (c.stage == Stage::takenOver)
                {
                    for (const auto& pill : pills)
                        EXPECT_TRUE (offers (*pill));
                }
            }

            // The last pill takes the service, and whatever its download is doing, with it.
            pills.clear();
        }
    }

    // One more editor closes at once; the one that stays open gets the offer.
    server.hang (false);
    cacheFile.deleteFile();
    auto closing = openPill();
    const auto staying = openPill();
    closing.reset();

    dispatchUntil ([&] { return offers (*staying); }, waitMs);
    EXPECT_TRUE (offers (*staying));
}
