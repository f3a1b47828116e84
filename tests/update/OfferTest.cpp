/*
 * Tests how an update offer is chosen from the cached feed and the state file, how a release's
 * fields are read and bounded, how broken or oversized files are read as empty, and how the folder
 * and feed environment variables are accepted or rejected. The UpdateFolderTest fixture supplies
 * cacheFile and stateFile. The helpers feedJson, cacheJson, writeJson, readState, platformKey and
 * ScopedEnv come from the update test support.
 */
#include "UpdateTestSupport.h"

#include "update/Addresses.h"

using namespace testing_support;
using namespace ovupdate;

namespace
{
/** Offers come from the cached feed alone, so these tests need no server; a feed variable that is
    not acceptable could only lead to the default address, and no check is due anyway. */
class OfferTest : public UpdateFolderTest
{
protected:
    // Both timestamps handed to cacheJson are set to now, so the cache looks freshly downloaded.
    void cacheFeed (const juce::String& feed)
    {
        const auto t = juce::Time::currentTimeMillis();
        writeJson (cacheFile, cacheJson (feed, t, t));
    }
};
} // namespace

TEST_F (OfferTest, SkipsCriticalReleasesAndInstalledVersions)
{
    struct Case
    {
        const char* offered;
        bool critical;
        const char* skipped;     // nullptr: no state file
        const char* installed;
        const char* expected;    // "" offers nothing
    };

    const Case cases[] = {
        { "1.5.0", false, nullptr, "1.4.1", "1.5.0" },
        { "1.5.0", false, "1.5.0", "1.4.1", "" },
        { "1.5.1", false, "1.5.0", "1.4.1", "1.5.1" },
        { "1.5.0", true, "1.5.0", "1.4.1", "1.5.0" },     // critical is offered even when skipped
        { "1.5.0", false, "1.5.1", "1.4.1", "" },         // a skip also hides an older, stale offer
        { "1.4.1", false, nullptr, "1.4.1", "" },         // equal
        { "1.4.1.0", false, nullptr, "1.4.1", "" },
        { "1.4.0", false, nullptr, "1.4.1", "" },         // older
        { "1.5.0", true, nullptr, "1.6", "" },            // critical but not newer
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.offered) + (c.critical ? " critical" : "") + " skipped "
                      + (c.skipped != nullptr ? c.skipped : "-") + " installed " + c.installed);

        cacheFeed (feedJson (c.offered, c.critical));
        // The state file is removed for every row so that a skip written by an earlier row cannot
        // affect this one.
        stateFile.deleteFile();

        if (c.skipped != nullptr)
            writeJson (stateFile, R"({"skipped": {"brevane": ")" + juce::String (c.skipped) + R"("}})");

        // A new Service is constructed only after this row's files are written.
        Service service;
        EXPECT_EQ (service.availableUpdate ("brevane", c.installed).version, c.expected);
        // The feed lists only "brevane", so a different product id never gets an offer.
        EXPECT_EQ (service.availableUpdate ("other", c.installed).version, "");
    }
}

TEST_F (OfferTest, ReleaseFieldsFollowTheFeedRules)
{
    const auto platform = platformKey();
    // The values are padded with spaces, the notes include an empty string, a blank string and a
    // number, and size 5000000000 lies beyond the 32-bit range.
    const auto feed = juce::JSON::parse (R"({"schema": 1, "products": {"brevane": {
        "page": "/brevane", "date": "2026-03-01", "critical": true,
        "notes": ["  Faster meters  ", "", "   ", 42],
        ")" + platform + R"(": {"version": " 1.5.0 ", "url": " /dl/brevane-1.5.0.tar.gz ",
                                "sha256": " ABCDEF ", "size": 5000000000}}}})");

    // The expectations show the rules. version, url and sha256 are trimmed, and sha256 is
    // lowercased. Relative url and page are joined to makerOrigin(). Notes are trimmed, blank ones
    // are dropped, and the number 42 becomes the text "42". size keeps its full 64-bit value.
    const auto r = releaseFromFeed (feed, "brevane");
    EXPECT_EQ (r.product, "brevane");
    EXPECT_EQ (r.name, "brevane");                 // no name: the product id
    EXPECT_EQ (r.version, "1.5.0");
    EXPECT_EQ (r.url, makerOrigin() + "/dl/brevane-1.5.0.tar.gz");
    EXPECT_EQ (r.page, makerOrigin() + "/brevane");
    EXPECT_EQ (r.sha256, "abcdef");
    EXPECT_EQ (r.date, "2026-03-01");
    EXPECT_EQ (r.size, (juce::int64) 5000000000);
    EXPECT_EQ (r.notes, juce::StringArray ({ "Faster meters", "42" }));
    EXPECT_TRUE (r.critical);

    struct Case
    {
        const char* what;
        juce::String json;
    };

    // Each feed here must yield a release that isUsable rejects and whose version is empty, not
    // just one that is flagged.
    const Case unusable[] = {
        { "plain http download from another host",
          R"({"schema": 1, "products": {"brevane": {")" + platform + R"(": {"version": "2", "url": "http://example.com/x"}}}})" },
        { "version not above 0",
          R"({"schema": 1, "products": {"brevane": {")" + platform + R"(": {"version": "beta", "url": "https://e.com/x"}}}})" },
        { "no entry for this platform",
          R"({"schema": 1, "products": {"brevane": {"other-os": {"version": "2", "url": "https://e.com/x"}}}})" },
        { "platform entry not an object",
          R"({"schema": 1, "products": {"brevane": {")" + platform + R"(": "2"}}})" },
        { "a sentence after the version's digits",
          R"({"schema": 1, "products": {"brevane": {")" + platform + R"(": {"version": "2 - licence expired, visit example.com", "url": "https://e.com/x"}}}})" },
        { "a 400 kB version",
          R"({"schema": 1, "products": {"brevane": {")" + platform + R"(": {"version": ")" + juce::String::repeatedString ("9", 400000) + R"(", "url": "https://e.com/x"}}}})" },
        { "products as an array",
          R"({"schema": 1, "products": [{")" + platform + R"(": {"version": "2", "url": "https://e.com/x"}}]})" },
    };

    for (const auto& c : unusable)
    {
        const auto release = releaseFromFeed (juce::JSON::parse (c.json), "brevane");
        EXPECT_FALSE (isUsable (release)) << c.what;
        EXPECT_EQ (release.version, "") << c.what;
    }

    // A page given over plain http to another host is dropped, but the release itself stays
    // usable. The name, unlike the other texts, keeps its spaces.
    const auto withBadPage = juce::JSON::parse (R"({"schema": 1, "products": {"brevane": {"name": " Brevane ",
        "page": "http://example.com/", ")" + platform + R"(": {"version": "2", "url": "https://e.com/x"}}}})");
    const auto kept = releaseFromFeed (withBadPage, "brevane");
    EXPECT_EQ (kept.page, "");
    EXPECT_EQ (kept.name, " Brevane ");         // used unchanged
    // A product entry with no "notes" key gives an empty list.
    EXPECT_EQ (kept.notes.size(), 0);

    // Texts are cut before anything lays them out: megabytes of name, date or notes never reach
    // the faceplate.
    const auto huge = juce::String::repeatedString ("x", 400000);
    // The name and date are each 400000 characters long. The notes are 100 strings of 4000
    // characters plus "last", 101 in all.
    const auto flood = juce::JSON::parse (R"({"schema": 1, "products": {"brevane": {"name": ")" + huge
        + R"(", "date": ")" + huge + R"(", "notes": [)" + juce::String::repeatedString ("\"" + huge.substring (0, 4000) + "\",", 100)
        + R"("last"], ")" + platform + R"(": {"version": "2", "url": "https://e.com/x"}}}})");
    const auto bounded = releaseFromFeed (flood, "brevane");
    ASSERT_TRUE (isUsable (bounded));
    constexpr int faceplateScale = 1000; // far below what the feed sent, far above a real release's texts
    EXPECT_LE (bounded.name.length(), faceplateScale);
    EXPECT_LE (bounded.date.length(), faceplateScale);
    // At most 50 of the 101 notes survive, and each one kept is cut to at most 1000 characters.
    EXPECT_LE (bounded.notes.size(), 50);

    for (const auto& note : bounded.notes)
        EXPECT_LE (note.length(), faceplateScale);
}

TEST_F (OfferTest, BadFilesReadAsEmpty)
{
    // A 2 MiB file that is a valid object with "enabled": false. The test expects even this to
    // read as an empty object.
    const auto big = R"({"enabled": false, "pad": ")" + juce::String::repeatedString ("x", 2 * 1024 * 1024) + "\"}";

    // Each content (broken JSON, a top-level array, the oversized object) is used for both files.
    // The state must read as an empty object, and the cache must give no offer.
    for (const auto& content : { juce::String ("{not json"), juce::String ("[1, 2]"), big })
    {
        writeJson (stateFile, content);
        const auto state = readState();
        ASSERT_TRUE (state.isObject());
        EXPECT_EQ (state.getDynamicObject()->getProperties().size(), 0);
        writeJson (cacheFile, content);
        Service service;
        EXPECT_EQ (service.availableUpdate ("brevane", "1.4.1").version, "");
    }

    // With a directory where the state file should be, readState still returns an object.
    stateFile.deleteFile();
    stateFile.createDirectory();
    EXPECT_TRUE (readState().isObject());
}

TEST (UpdateEnvironment, FolderAndFeedVariables)
{
    // HOME and XDG_CONFIG_HOME point into a fresh folder, so the default update folder resolves
    // there and not in the real user's home.
    const auto home = freshTempFolder();
    const ScopedEnv homeVariable ("HOME", home.getFullPathName());
    const ScopedEnv configVariable ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());

    {
        // The value is trimmed and its leading ~ is resolved against HOME. The folder is also
        // created.
        const ScopedEnv dir ("ORVEL_UPDATE_DIR", "  ~/orvel-updates  ");
        EXPECT_EQ (updatesFolder(), home.getChildFile ("orvel-updates"));
        EXPECT_TRUE (home.getChildFile ("orvel-updates").isDirectory());
    }

    // A relative path, an empty value and a blank value are all ignored, and the default folder
    // under the application data directory is used instead.
    for (auto ignored : { "relative/updates", "", "   " })
    {
        const ScopedEnv dir ("ORVEL_UPDATE_DIR", ignored);
        const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                  .getChildFile ("Orvel").getChildFile ("Updates");
        // This guards the test itself: the default location must lie inside the temporary home.
        EXPECT_TRUE (expected.isAChildOf (home));
        EXPECT_EQ (updatesFolder(), expected) << ignored;
    }

    struct Case
    {
        const char* value;
        juce::String used;
    };

    const Case feeds[] = {
        { "http://127.0.0.1:8123/updates.json", "http://127.0.0.1:8123/updates.json" },
        { "  https://mirror.example/updates.json  ", "https://mirror.example/updates.json" },
        { "http://example.com/updates.json", defaultFeedUrl() },
        { "http://localhost:1@example.com/updates.json", defaultFeedUrl() },
        { "updates.json", defaultFeedUrl() },
        { "", defaultFeedUrl() },
    };

    for (const auto& c : feeds)
    {
        const ScopedEnv feed ("ORVEL_UPDATE_FEED", c.value);
        EXPECT_EQ (feedAddress(), c.used) << c.value;
    }

    // The temporary home is removed only when the test reaches its end.
    home.deleteRecursively();
}
