/*
 * Tests UpdatePill, the caption button that shows an available update, and the details panel it
 * lays over its parent. The fixture builds a FeedServer and points ORVEL_UPDATE_FEED at it. It
 * writes a freshly timestamped cache, so opening a pill normally starts no fetch, and it adds
 * pills to a plain component sized like an editor. Tests cover when the pill shows, how it follows
 * a background fetch, its width and painting, and the panel's layout. They also cover opening and
 * closing the panel, and what skipping and downloading do. Closing and fetching are asynchronous,
 * so tests pump messages with dispatchUntil before checking.
 */
#include "FeedServer.h"
#include "MessageQueue.h"
#include "UpdateTestSupport.h"

#include "update/Addresses.h"
#include "update/UpdatePill.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace testing_support;
using namespace ovupdate;

namespace
{
// Builds a single-click event with no modifiers at position, with target as both the event
// component and the originator. The press and release times are both now.
juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, {},
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &target, &target, now, position, now, 1, false };
}

// Only direct children are searched, and the button text must match exactly. nullptr is returned
// when no button matches.
juce::Button* buttonIn (juce::Component& panel, const juce::String& text)
{
    for (auto* child : panel.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

/** The card's edges as the panel's buttons reveal them: the close button sits 6 below the top
    and 6 inside the right edge, the button row 14 inside the left edge and 10 above the bottom. */
juce::Rectangle<int> cardOf (juce::Component& panel)
{
    // The close button's caption is the multiplication sign, U+00D7.
    auto* close = buttonIn (panel, juce::String::charToString (0x00d7));
    auto* download = buttonIn (panel, "DOWNLOAD 1.5.0");

    if (close == nullptr || download == nullptr)
        return {};

    // For example, a DOWNLOAD button at x 24 and a close button whose top is at 16 put the card's
    // left edge at 10 and its top at 10.
    return juce::Rectangle<int>::leftTopRightBottom (download->getX() - 14, close->getY() - 6,
                                                     close->getRight() + 6, download->getBottom() + 10);
}

/** A feed offering one release with these details. */
juce::String offerJson (const juce::String& productId, const juce::String& version, int numNotes,
                        bool critical, const juce::String& date, const juce::String& url = "https://example.com/brevane.pkg")
{
    // Each DynamicObject is handed to a var through release(), and from then on the var's
    // reference count owns it.
    auto platform = std::make_unique<juce::DynamicObject>();
    platform->setProperty ("version", version);
    platform->setProperty ("url", url);

    juce::Array<juce::var> notes;

    for (int i = 1; i <= numNotes; ++i)
        notes.add ("Note " + juce::String (i));

    auto entry = std::make_unique<juce::DynamicObject>();
    entry->setProperty ("name", "Brevane");
    entry->setProperty ("critical", critical);
    entry->setProperty ("notes", notes);

    // An empty date leaves the "date" key out of the feed entirely.
    if (date.isNotEmpty())
        entry->setProperty ("date", date);

    // The platform entry is keyed by platformKey(), so the release applies to the machine running
    // the test.
    entry->setProperty (platformKey(), platform.release());

    auto products = std::make_unique<juce::DynamicObject>();
    products->setProperty (productId, entry.release());

    auto feed = std::make_unique<juce::DynamicObject>();
    feed->setProperty ("schema", 1);
    feed->setProperty ("products", products.release());

    return juce::JSON::toString (juce::var (feed.release()));
}

/** An update folder whose cache was just refreshed (so opening a pill starts no download), a
    feed server on this machine in case one does, and a component standing in for the editor. It
    is not put on the desktop: JUCE's X11 windows need a window manager's atoms, which a bare X
    server used for tests does not have. */
class UpdatePillTest : public UpdateFolderTest
{
protected:
    FeedServer server;
    // Members are initialised in declaration order, so server already exists and has bound its
    // port when server.url() is read here.
    ScopedEnv feedVariable { "ORVEL_UPDATE_FEED", server.url() };
    juce::Component editor;

    static constexpr int editorWidth = 1040;
    static constexpr int editorHeight = 440;

    UpdatePillTest()
    {
        editor.setBounds (0, 0, editorWidth, editorHeight);
    }

    /** A download that has just finished, always later than the one before, so that a service
        still held by an open pill adopts it. */
    void cacheFeed (const juce::String& feed)
    {
        // The timestamp strictly increases even within one millisecond. Two calls at time 1000
        // write 1000 and then 1001.
        lastDownload = juce::jmax (juce::Time::currentTimeMillis(), lastDownload + 1);
        writeJson (cacheFile, cacheJson (feed, lastDownload, lastDownload));
    }

    juce::int64 lastDownload = 0;

    std::unique_ptr<UpdatePill> openPill (const juce::String& productId = "brevane", const Style& style = {})
    {
        // The installed version is always 1.4.1. addChildComponent adds the pill hidden, so its
        // visibility afterwards is decided by the pill alone.
        auto pill = std::make_unique<UpdatePill> (productId, "1.4.1", style);
        editor.addChildComponent (*pill);
        pill->setBounds (10, 10, pill->getPreferredWidth(), UpdatePill::preferredHeight);
        return pill;
    }

    /** The panel the pill laid over the editor, or nullptr. */
    juce::Component* panel()
    {
        // The first child that is not an UpdatePill is taken as the panel, so this relies on the
        // editor holding only pills and at most one panel.
        for (auto* child : editor.getChildren())
            if (dynamic_cast<UpdatePill*> (child) == nullptr)
                return child;

        return nullptr;
    }
};
} // namespace

TEST_F (UpdatePillTest, ShowsOnlyANewerUnskippedRelease)
{
    struct Case
    {
        const char* what;
        juce::String feed;
        const char* state;       // nullptr: no state file
        bool visible;
    };

    const Case cases[] = {
        { "newer release", feedJson ("1.5.0"), nullptr, true },
        { "the installed version", feedJson ("1.4.1"), nullptr, false },
        { "an older release", feedJson ("1.3.9"), nullptr, false },
        { "a skipped release", feedJson ("1.5.0"), R"({"skipped": {"brevane": "1.5.0"}})", false },
        { "a skipped but critical release", feedJson ("1.5.0", true), R"({"skipped": {"brevane": "1.5.0"}})", true },
        { "an address that may not be opened", feedJson ("1.5.0", false, "http://example.com/x.pkg"), nullptr, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        cacheFeed (c.feed);
        stateFile.deleteFile();

        if (c.state != nullptr)
            writeJson (stateFile, c.state);

        const auto pill = openPill();
        EXPECT_EQ (pill->isVisible(), c.visible);

        if (c.visible)
        {
            EXPECT_EQ (pill->getCaption(), "UPDATE 1.5.0");
            EXPECT_EQ (pill->getTooltip(), "Brevane 1.5.0 is available (you have 1.4.1). Click for details.");
        }
    }

    Style custom;
    custom.label = "NEW";
    cacheFeed (feedJson ("1.5.0"));
    // A custom label replaces "UPDATE" in the caption, and the version still follows it.
    EXPECT_EQ (openPill ("brevane", custom)->getCaption(), "NEW 1.5.0");
}

TEST_F (UpdatePillTest, FollowsFinishedDownloadsButNotFailedOnes)
{
    struct Case
    {
        const char* what;
        bool cachedOffer;
        int status;
        bool visibleAfter;
        int visibilityCalls;
    };

    // Row 1: there is no cache, so the pill starts hidden, and the successful fetch shows it with
    // exactly one visibility callback. Row 2: a stale cached offer is shown at once, and the 404
    // changes nothing, so there are no callbacks.
    const Case cases[] = {
        { "first download offers 1.5.0", false, 200, true, 1 },
        { "a failed download keeps the cached offer", true, 404, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        server.answer (c.status, feedJson ("1.5.0"));
        cacheFile.deleteFile();

        // An offer downloaded two days ago: shown at once, and a new check is due.
        if (c.cachedOffer)
        {
            // Two days old (48 hours) makes the cache stale, so opening the pill starts a fetch.
            const auto old = juce::Time::currentTimeMillis() - 48 * hourMs;
            writeJson (cacheFile, cacheJson (feedJson ("1.5.0"), old, old));
        }

        const auto requestsBefore = server.requestCount();
        const auto pill = openPill();
        // SharedResourcePointer yields the same Service instance as any other live
        // SharedResourcePointer<Service>, which lets the test watch the fetch that opening the
        // pill started.
        const juce::SharedResourcePointer<Service> service;
        ASSERT_TRUE (service->isFetching());
        EXPECT_EQ (pill->isVisible(), c.cachedOffer);

        int calls = 0;
        // The callback is installed after the pill opens, so only changes caused by the fetch are
        // counted.
        pill->onVisibilityChange = [&calls] { ++calls; };

        dispatchUntil ([&] { return ! service->isFetching(); });

        // Exactly one request reached the server per case.
        EXPECT_EQ (server.requestCount(), requestsBefore + 1);
        EXPECT_EQ (pill->isVisible(), c.visibleAfter);
        EXPECT_EQ (calls, c.visibilityCalls);
        EXPECT_EQ (pill->getRelease().version, "1.5.0");
    }
}

TEST_F (UpdatePillTest, WidthFitsTheCaptionAndDoesNotJumpWhenAnOfferArrives)
{
    // The expected minimum width is a 76-pixel caption area plus the 20-pixel margin.
    const auto minimum = 76 + 20;

    Style shortCaption;
    shortCaption.label = "";

    Style longCaption;
    longCaption.label = "A NEW RELEASE IS WAITING FOR YOU";

    // A feed with no products means no offer, so both pills are opened hidden.
    cacheFeed (R"({"schema": 1, "products": {}})");
    const auto hiddenShort = openPill ("brevane", shortCaption);
    const auto hiddenLong = openPill ("brevane", longCaption);
    ASSERT_FALSE (hiddenLong->isVisible());

    cacheFeed (feedJson ("1.5.0"));
    const auto shownShort = openPill ("brevane", shortCaption);
    const auto shownLong = openPill ("brevane", longCaption);
    ASSERT_TRUE (shownLong->isVisible());

    EXPECT_EQ (hiddenShort->getPreferredWidth(), minimum);
    EXPECT_EQ (shownShort->getPreferredWidth(), minimum);

    // Measured at 12.4, a little larger than the pill draws, plus a margin of 20.
    const auto measured = juce::GlyphArrangement::getStringWidth (longCaption.font.withHeight (12.4f),
                                                                  longCaption.label + " 1.5.0");
    EXPECT_GT (measured, 76.0f);
    EXPECT_NEAR (shownLong->getPreferredWidth(), measured + 20.0f, 1.0f);

    // Without an offer the pill reserves the width of a version like "0.0.0".
    EXPECT_NEAR (hiddenLong->getPreferredWidth(), shownLong->getPreferredWidth(), 1);
}

TEST_F (UpdatePillTest, PaintsTheFilledPillOnlyWithAnOffer)
{
    Style style;
    style.pillFill = juce::Colour (0xff2050c0);
    style.pillText = juce::Colour (0xffffff00);

    // Resizes the pill, then snapshots its local bounds, children included, at scale 1.
    const auto render = [] (UpdatePill& pill, int width)
    {
        pill.setSize (width, UpdatePill::preferredHeight);
        return pill.createComponentSnapshot (pill.getLocalBounds(), true, 1.0f);
    };

    const auto countPixels = [] (const juce::Image& image, juce::Colour colour)
    {
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y) == colour ? 1 : 0;

        return n;
    };

    cacheFeed (R"({"schema": 1, "products": {}})");
    const auto hidden = openPill ("brevane", style);
    // Forcing visibility means a blank snapshot can only come from the pill's own painting rule.
    hidden->setVisible (true);      // only the pill's own rule may keep it blank
    const auto blank = render (*hidden, 100);
    EXPECT_EQ (countPixels (blank, juce::Colours::transparentBlack), blank.getWidth() * blank.getHeight());

    cacheFeed (feedJson ("1.5.0"));
    const auto shown = openPill ("brevane", style);
    const auto normal = render (*shown, shown->getPreferredWidth());
    // At x 2 on the middle row the pixel must be exactly the fill colour, and more than 10 pixels
    // must be exactly the text colour.
    EXPECT_EQ (normal.getPixelAt (2, UpdatePill::preferredHeight / 2), style.pillFill);
    EXPECT_GT (countPixels (normal, style.pillText), 10);

    // Narrower than the text insets: the fill stays, the text has no room at all.
    const auto narrow = render (*shown, 6);
    // At width 6, x 3 is still filled, but not a single text-coloured pixel appears.
    EXPECT_EQ (narrow.getPixelAt (3, UpdatePill::preferredHeight / 2), style.pillFill);
    EXPECT_EQ (countPixels (narrow, style.pillText), 0);
}

TEST (UpdateDetailsText, HeadlineSublineAndNotes)
{
    Release r;
    r.product = "brevane";
    r.name = "Brevane";
    r.version = "1.5.0";
    r.date = "2026-03-01";
    r.notes = { "Faster meters", "Sharper knobs" };

    // With a date, the subline names the installed version and the release date, and the notes
    // pass through unchanged.
    const auto dated = detailsText (r, "1.4.1");
    EXPECT_EQ (dated.headline, "Brevane 1.5.0 is available");
    EXPECT_EQ (dated.subline, juce::String::fromUTF8 ("You have 1.4.1  \xc2\xb7  released 2026-03-01"));
    EXPECT_EQ (dated.notes, r.notes);

    r.date = {};
    r.notes = {};
    // With no date the subline is only the installed version, and with no notes a single default
    // note stands in.
    const auto bare = detailsText (r, "1.4.1");
    EXPECT_EQ (bare.subline, "You have 1.4.1");
    EXPECT_EQ (bare.notes, juce::StringArray ("Fixes and improvements."));
}

TEST_F (UpdatePillTest, PanelLayoutFollowsWindowNotesAndCriticality)
{
    struct Case
    {
        const char* what;
        int windowWidth, windowHeight;
        int numNotes;
        bool critical;
        int visibleNotes;
        int downloadWidth;
    };

    // Card width min(W, 360) - 20; inner width card - 28; DOWNLOAD min(inner / 2, 160) beside SKIP.
    const Case cases[] = {
        { "eight notes, tall window", 1040, 440, 8, false, 6, 156 },
        { "eight notes, window 170 high", 1040, 170, 8, false, 2, 156 },
        { "no notes", 1040, 440, 0, false, 1, 156 },
        { "critical release", 1040, 440, 3, true, 3, 312 },
        { "narrow window", 300, 440, 2, false, 2, 126 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        cacheFeed (offerJson ("brevane", "1.5.0", c.numNotes, c.critical, {}));
        editor.setSize (c.windowWidth, c.windowHeight);

        const auto pill = openPill();
        pill->showDetails();
        auto* details = panel();
        ASSERT_NE (details, nullptr);
        // The panel covers the whole editor, and the card is centred inside it.
        EXPECT_EQ (details->getBounds(), editor.getLocalBounds());

        auto* skip = buttonIn (*details, "SKIP THIS VERSION");
        auto* download = buttonIn (*details, "DOWNLOAD 1.5.0");
        auto* close = buttonIn (*details, juce::String::charToString (0x00d7));
        ASSERT_TRUE (skip != nullptr && download != nullptr && close != nullptr);
        EXPECT_EQ (close->getTooltip(), "Close");
        EXPECT_EQ (skip->isVisible(), ! c.critical);

        // The card holds 118 pixels besides its note rows of 16, within 10 of the window's edges.
        const auto card = cardOf (*details);
        const auto cardWidth = juce::jmin (c.windowWidth, 360) - 20;
        // Card height is 118 plus 16 per visible note, capped at the window height minus 20. The
        // card is centred, so integer halves decide the top-left corner.
        const auto cardHeight = juce::jmin (c.windowHeight - 20, 118 + 16 * c.visibleNotes);
        EXPECT_EQ (card, juce::Rectangle<int> (c.windowWidth / 2 - cardWidth / 2, c.windowHeight / 2 - cardHeight / 2,
                                               cardWidth, cardHeight));
        EXPECT_EQ (download->getHeight(), 26);
        EXPECT_EQ (download->getWidth(), c.downloadWidth);

        if (! c.critical)
        {
            // SKIP shares DOWNLOAD's row and height. It starts 8 pixels to its right and ends 14
            // inside the card's right edge.
            EXPECT_EQ (skip->getBounds(), download->getBounds().withX (download->getRight() + 8)
                                                               .withRight (card.getRight() - 14));
        }
    }
}

TEST_F (UpdatePillTest, OpensOnAClickAndClosesOnEscapeOrAClickOutside)
{
    cacheFeed (feedJson ("1.5.0"));
    const auto pill = openPill();
    const auto inside = pill->getLocalBounds().getCentre().toFloat();

    // A press dragged off the pill and released outside it opens nothing.
    pill->mouseUp (mouseAt (*pill, { -5.0f, inside.y }));
    EXPECT_EQ (panel(), nullptr);

    pill->mouseUp (mouseAt (*pill, inside));
    ASSERT_NE (panel(), nullptr);
    // The panel wants keyboard focus so that Escape can reach it.
    EXPECT_TRUE (panel()->getWantsKeyboardFocus());

    struct Case
    {
        const char* what;
        std::function<void (juce::Component&)> act;
        bool closes;
    };

    const auto press = [] (juce::KeyPress key) { return [key] (juce::Component& p) { p.keyPressed (key); }; };
    const auto clickAt = [] (float x, float y) { return [x, y] (juce::Component& p) { p.mouseDown (mouseAt (p, { x, y })); }; };
    const auto centre = editor.getLocalBounds().getCentre().toFloat();

    // Only plain Escape closes the panel: Shift+Escape and Return do not. A click inside the card
    // keeps it open, while a click on the dark area outside the card at (5, 5) or on the close
    // button closes it.
    const Case cases[] = {
        { "Escape", press (juce::KeyPress (juce::KeyPress::escapeKey)), true },
        { "Shift+Escape", press (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)), false },
        { "Return", press (juce::KeyPress (juce::KeyPress::returnKey)), false },
        { "click in the card", clickAt (centre.x, centre.y), false },
        { "click on the dark area", clickAt (5.0f, 5.0f), true },
        { "close button", [] (juce::Component& p) { buttonIn (p, juce::String::charToString (0x00d7))->triggerClick(); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        pill->showDetails();
        auto* details = panel();
        ASSERT_NE (details, nullptr);
        // Two children means the pill plus exactly one panel, because each showDetails replaces
        // the previous panel.
        ASSERT_EQ (editor.getNumChildComponents(), 2);     // a new panel replaces the old one

        c.act (*details);

        if (c.closes)
        {
            // Closing finishes asynchronously, so messages are pumped until the panel is gone.
            dispatchUntil ([&] { return panel() == nullptr; });
            EXPECT_EQ (panel(), nullptr);
        }
        else
        {
            // Messages are dispatched first, so a posted close would already have taken effect
            // before the panel is checked.
            dispatchUntil();
            EXPECT_EQ (panel(), details);
            EXPECT_TRUE (details->isVisible());
        }
    }

    // Without a window around it the pill has nowhere to lay the panel.
    UpdatePill loose ("brevane", "1.4.1", {});
    ASSERT_TRUE (loose.isVisible());
    loose.showDetails();
    EXPECT_EQ (loose.getNumChildComponents(), 0);
}

TEST_F (UpdatePillTest, ClosingTheEditorWithThePanelOpenDeletesIt)
{
    cacheFeed (feedJson ("1.5.0"));
    auto pill = openPill();
    pill->showDetails();
    ASSERT_NE (panel(), nullptr);

    // Escape hides the panel at once and posts its deletion; the editor closes before that runs.
    panel()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // Destroying the pill before the posted deletion runs must still remove the panel from the
    // editor at once.
    pill.reset();
    EXPECT_EQ (editor.getNumChildComponents(), 0);

    // The stale request must not touch the next editor's panel.
    const auto reopened = openPill();
    reopened->showDetails();
    // Dispatching lets the stale deletion run. The newly opened panel must survive it.
    dispatchUntil();
    ASSERT_NE (panel(), nullptr);
    EXPECT_TRUE (panel()->isVisible());
}

TEST_F (UpdatePillTest, SkippingRecordsTheVersionAndHidesThePill)
{
    struct Case
    {
        const char* what;
        const char* before;      // nullptr: no state file
        juce::String expected;   // the state file afterwards, as JSON
    };

    // "other" comes before "brevane" in the expected JSON because a new skip is added after the
    // entries already there. Skipped values that are not objects, and files holding only
    // whitespace, are replaced by a fresh object.
    const Case cases[] = {
        { "no state file yet", nullptr, R"({"skipped": {"brevane": "1.5.0"}})" },
        { "other choices are kept", R"({"enabled": true, "extra": [1, 2], "skipped": {"other": "2.0"}})",
          R"({"enabled": true, "extra": [1, 2], "skipped": {"other": "2.0", "brevane": "1.5.0"}})" },
        { "an older skip is replaced", R"({"skipped": {"brevane": "1.4.9"}})", R"({"skipped": {"brevane": "1.5.0"}})" },
        { "\"skipped\" that is no object", R"({"skipped": "1.4.9"})", R"({"skipped": {"brevane": "1.5.0"}})" },
        { "an empty file holds nothing to keep", " \n", R"({"skipped": {"brevane": "1.5.0"}})" },
    };

    cacheFeed (feedJson ("1.5.0"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        stateFile.deleteFile();

        if (c.before != nullptr)
            writeJson (stateFile, c.before);

        const auto pill = openPill();
        ASSERT_TRUE (pill->isVisible());
        int calls = 0;
        pill->onVisibilityChange = [&calls] { ++calls; };

        pill->showDetails();
        buttonIn (*panel(), "SKIP THIS VERSION")->triggerClick();
        dispatchUntil ([&] { return panel() == nullptr; });

        // Both sides go through JSON::toString, so spacing in the table does not matter, but key
        // order does.
        EXPECT_EQ (juce::JSON::toString (readJson (stateFile)), juce::JSON::toString (juce::JSON::parse (c.expected)));
        EXPECT_FALSE (pill->isVisible());
        // Skipping hides the pill with exactly one visibility callback.
        EXPECT_EQ (calls, 1);
        EXPECT_EQ (panel(), nullptr);
    }
}

TEST_F (UpdatePillTest, SkippingKeepsAStateFileThatHoldsNoObject)
{
    struct Case
    {
        // Each case uses its own product, so one case's in-process skip cannot hide another case's
        // offer.
        const char* product;     // one per case: a skip that cannot be saved lasts for the process
        const char* content;
    };

    const Case cases[] = {
        { "kept-missing-brace", "{\"enabled\": false, \"skipped\": {\"other\": \"2.0\"}\n" },
        { "kept-array", "[\"enabled\", false]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content);
        cacheFeed (offerJson (c.product, "1.5.0", 1, false, {}));
        writeJson (stateFile, c.content);
        // The file's text is saved so the test can show afterwards that skipping left it byte for
        // byte unchanged.
        const auto before = stateFile.loadFileAsString();

        const auto pill = openPill (c.product);
        ASSERT_TRUE (pill->isVisible());
        pill->showDetails();
        buttonIn (*panel(), "SKIP THIS VERSION")->triggerClick();
        dispatchUntil ([&] { return panel() == nullptr; });

        EXPECT_EQ (stateFile.loadFileAsString(), before);
        EXPECT_FALSE (pill->isVisible());

        // Another editor opened in this process does not offer the skipped version either,
        // while a newer one is offered again.
        EXPECT_FALSE (openPill (c.product)->isVisible());
        cacheFeed (offerJson (c.product, "1.5.1", 1, false, {}));
        EXPECT_TRUE (openPill (c.product)->isVisible());
    }
}

TEST_F (UpdatePillTest, DownloadHandsTheEncodedAddressToTheBrowser)
{
    // A stand-in for the browser launcher that records what it was given.
    const auto bin = folder.getChildFile ("bin");
    const auto opened = folder.getChildFile ("opened.txt");
    const auto injected = folder.getChildFile ("injected");
    ASSERT_TRUE (bin.createDirectory());
    const auto launcher = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (launcher.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + opened.getFullPathName() + "'\n",
                                           false, false, "\n"));
    ASSERT_TRUE (launcher.setExecutePermission (true));
    ScopedEnv path ("PATH", bin.getFullPathName());

    // Quotes, $(...) and back-ticks would run commands if the address reached the shell as it is.
    const auto url = "https://example.com/dl/brevane \"$(printf x > " + injected.getFullPathName()
                   + ")\"`printf y > " + injected.getFullPathName() + "` 1.5.0.pkg?a=1&b=\"c\"";
    cacheFeed (offerJson ("brevane", "1.5.0", 1, false, {}, url));

    const auto pill = openPill();
    // The release keeps the address exactly as the feed gave it. Encoding happens only when the
    // address is handed to the launcher.
    ASSERT_EQ (pill->getRelease().url, url);
    pill->showDetails();
    buttonIn (*panel(), "DOWNLOAD 1.5.0")->triggerClick();
    // The condition waits for the launcher to finish writing as well as for the panel to close.
    dispatchUntil ([&] { return panel() == nullptr && opened.existsAsFile() && opened.getSize() > 0; });

    EXPECT_EQ (panel(), nullptr);
    // The launcher got launchableUrl(url) as one single argument. The absence of the injected file
    // shows that no command substitution ran.
    EXPECT_EQ (opened.loadFileAsString(), launchableUrl (url) + "\n");
    EXPECT_FALSE (injected.exists());
    // Unlike skipping, downloading leaves the pill visible.
    EXPECT_TRUE (pill->isVisible());
}
