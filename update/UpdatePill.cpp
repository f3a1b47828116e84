/*
 * Shows a small clickable pill while the update service reports a usable release for one product
 * that is not skipped for this session. Clicking it lays a DetailsPanel over the whole top-level
 * window. DOWNLOAD there opens the release address, SKIP records the skip in "state.json" and
 * falls back to an in-memory skip when that file must be kept, and each way out hides the panel
 * and leaves its deletion to the message queue. The pill listens to the service and rereads the
 * release on every change, reporting changes of its own visibility through onVisibilityChange.
 */
#include "update/UpdatePill.h"

#include "update/Addresses.h"
#include "update/UpdateFiles.h"
#include "update/Versions.h"

namespace ovupdate
{
namespace
{
// Added brightness of the pill fill while the mouse is over it or one of its children.
constexpr float hoverBrightening = 0.15f;
// Caption height is the smaller of 62% of the pill's drawn height and the style font's height: a
// 20-pixel pill draws 19 high, giving 11.78.
constexpr float pillTextHeightRatio = 0.62f;
constexpr int pillTextInset = 4;
constexpr float pillMinTextScale = 0.7f;

// The width rule measures slightly larger than the pill draws, which leaves air around the text.
constexpr float measuringHeight = 12.4f;
// Preferred width is max(76, measured caption width) plus 20, so a 50-pixel caption gives 96.
constexpr int minTextWidth = 76;
constexpr int widthMargin = 20;
// Measured in place of a real version while there is none, so the preferred width does not jump
// when a release appears.
const juce::String placeholderVersion { "0.0.0" };

/** Skips that could not be saved because "state.json" holds something the user may still want
    (a hand edit with a syntax error, say), by product id. They last as long as the process. */
juce::StringPairArray& sessionSkips()
{
    // Process-wide, so every pill in the process sees a skip made from any of them.
    static juce::StringPairArray skips;
    return skips;
}

bool isSkippedForSession (const Release& release)
{
    // Critical releases ignore session skips.
    if (release.critical)
        return false;

    const auto skipped = sessionSkips().getValue (release.product, {});
    // Hides the skipped version and any lower one: a skip of "1.2" hides 1.2 but not 1.3.
    return skipped.isNotEmpty() && compareVersions (skipped, release.version) >= 0;
}

/** A file of nothing but white space holds nothing to lose, so it is treated as missing. */
bool isBlank (const juce::File& file)
{
    constexpr juce::int64 blankFileLimit = 4096;

    // A file above 4096 bytes or an unreadable one is not blank, so recordSkip leaves it alone.
    const auto bytes = readRegularFile (file, blankFileLimit);
    return bytes.has_value() && bytes->toString().trim().isEmpty();
}

/** Records the skip in "state.json", keeping every other key. Returns false when the file exists
    but does not hold a JSON object: it is then left as it is rather than replaced, since it may be
    a hand edit with a mistake in it. A failed write is not reported. */
bool recordSkip (const Release& release)
{
    // The lock spans the whole read, change and write, so another process's write between them is
    // not lost while the lock is held.
    const ScopedFileLock fileAccess;
    const auto file = updatesFolder().getChildFile (stateFileName);

    auto state = readJsonFile (file);

    // Void here covers a missing file, unparsable text and JSON that is not an object.
    if (! isJsonObject (state))
    {
        if (file.exists() && ! isBlank (file))
            return false;

        // Only a missing or blank file gets a fresh object, which then holds just the skip.
        state = new juce::DynamicObject();
    }

    auto skipped = state.getProperty ("skipped", {});

    // A "skipped" value that is not an object, such as an array or a string, is replaced.
    if (! isJsonObject (skipped))
    {
        skipped = new juce::DynamicObject();
        state.getDynamicObject()->setProperty ("skipped", skipped);
    }

    // One version per product: a later skip overwrites the earlier one.
    skipped.getDynamicObject()->setProperty (release.product, release.version);
    // The write's result is ignored, so a failed write still returns true and no session skip is
    // set.
    writeJsonFile (file, state);
    return true;
}

//==============================================================================
class FlatButton : public juce::Button
{
public:
    FlatButton (const juce::String& buttonText, juce::Colour fillColour, juce::Colour textColourToUse,
                const juce::Font& fontToUse, float cornerRadius)
        : juce::Button (buttonText), fill (fillColour), textColour (textColourToUse),
          font (fontToUse), radius (cornerRadius)
    {
        // Every button is drawn as a rounded shape with one line of fitted text.
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        constexpr float pressedDarkening = 0.2f;
        constexpr float hoverBrightness = 0.12f;
        constexpr juce::uint8 outlineAlphaHover = 0x8c;
        constexpr juce::uint8 outlineAlpha = 0x4c;
        constexpr float outlineWidth = 1.0f;
        constexpr int textInset = 6;
        constexpr float minTextScale = 0.8f;

        const auto r = getLocalBounds().toFloat().reduced (0.5f);
        // Pressed takes precedence over hover.
        const auto c = down ? fill.darker (pressedDarkening)
                            : highlighted ? fill.brighter (hoverBrightness) : fill;

        // A fully transparent fill draws an outline instead, stronger on hover; SKIP and the close
        // button are drawn this way.
        if (c.getAlpha() == 0)
        {
            g.setColour (textColour.withAlpha (highlighted ? outlineAlphaHover : outlineAlpha));
            g.drawRoundedRectangle (r, radius, outlineWidth);
        }
        else
        {
            g.setColour (c);
            g.fillRoundedRectangle (r, radius);
        }

        g.setColour (textColour);
        g.setFont (font);
        // One line, shrunk to at most 80% before being cut, inside a 6-pixel inset on each side.
        g.drawFittedText (getButtonText(),
                          { textInset, 0, juce::jmax (0, getWidth() - 2 * textInset), getHeight() },
                          juce::Justification::centred, 1, minTextScale);
    }

private:
    juce::Colour fill;
    juce::Colour textColour;
    juce::Font font;
    float radius;

    JUCE_DECLARE_NON_COPYABLE (FlatButton)
};

//==============================================================================
/** The dark card laid over the whole window: release, installed version and date, up to six
    note lines, DOWNLOAD, SKIP THIS VERSION (not for critical releases) and a close button. */
class DetailsPanel : public juce::Component
{
public:
    DetailsPanel (const Release& releaseToShow, const juce::String& currentVersion, const Style& styleToUse,
                  std::function<void()> onCloseCallback, std::function<void()> onSkipCallback)
        : release (releaseToShow), style (styleToUse),
          onClose (std::move (onCloseCallback)), onSkip (std::move (onSkipCallback))
    {
        // The texts are built once here; later changes to the release do not reach an open panel.
        const auto text = detailsText (release, currentVersion);
        headline = text.headline;
        subline = text.subline;
        noteLines = text.notes;

        downloadButton.onClick = [this]
        {
            // JUCE on Linux hands the address to a shell; the encoded form cannot change the command.
            juce::URL::createWithoutParsing (launchableUrl (release.url)).launchInDefaultBrowser();
            // The panel closes itself after handing the address to the browser.
            close();
        };

        skipButton.onClick = [this]
        {
            // The session skip is used only when recordSkip refused to touch the file.
            if (! recordSkip (release))
                sessionSkips().set (release.product, release.version);

            // From showDetails this refreshes the pill, which then hides because the release is
            // now skipped.
            if (onSkip != nullptr)
                onSkip();

            close();
        };

        closeButton.onClick = [this] { close(); };
        closeButton.setTooltip ("Close");

        for (auto* button : { &downloadButton, &skipButton, &closeButton })
            addAndMakeVisible (button);

        // A critical release is offered even when skipped, so skipping it would do nothing.
        skipButton.setVisible (! release.critical);

        // Needed for Escape to reach keyPressed; showDetails brings the panel to the front with
        // focus.
        setWantsKeyboardFocus (true);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        // A click on the dimmed area outside the card closes the panel.
        if (! card.contains (e.getPosition()))
            close();
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black.withAlpha (dimAlpha));

        const auto cardArea = card.toFloat();
        g.setColour (juce::Colours::black.withAlpha (shadowAlpha));
        g.fillRoundedRectangle (cardArea.expanded (shadowSpread).translated (0.0f, shadowDrop), style.radius + shadowCornerExtra);

        g.setColour (style.panelFill);
        g.fillRoundedRectangle (cardArea, style.radius + cardCornerExtra);

        g.setColour (style.accent);
        g.fillRoundedRectangle (cardArea.withWidth (accentBarWidth), accentBarCorner);

        auto area = card.reduced (innerInsetX, innerInsetY);

        const auto headlineRow = area.removeFromTop (headlineHeight);
        g.setColour (style.panelText);
        g.setFont (style.font.withHeight (headlineFontHeight));
        // The headline is kept out of the last 22 pixels, where the close button sits.
        g.drawFittedText (headline, headlineRow.withWidth (juce::jmax (0, headlineRow.getWidth() - closeButtonRoom)),
                          juce::Justification::centredLeft, 1, headlineMinScale);

        g.setColour (style.dimText);
        g.setFont (style.font.withHeight (sublineFontHeight).withStyle (juce::Font::plain));
        g.drawFittedText (subline, area.removeFromTop (sublineHeight), juce::Justification::centredLeft, 1, sublineMinScale);

        area.removeFromTop (notesGap);
        g.setFont (style.font.withHeight (noteFontHeight).withStyle (juce::Font::plain));

        // Only the notes that resized found room for are drawn.
        for (int i = 0; i < visibleNotes; ++i)
        {
            auto row = area.removeFromTop (noteRowHeight);
            const auto bulletCell = row.removeFromLeft (bulletCellWidth);

            g.setColour (style.accent);
            g.fillEllipse (juce::Rectangle<float> (bulletSize, bulletSize).withCentre (bulletCell.toFloat().getCentre()));

            g.setColour (style.panelText.withAlpha (noteAlpha));
            g.drawFittedText (noteLines[i], row, juce::Justification::centredLeft, 1, noteMinScale);
        }
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        // Escape with any modifier held is left to other handlers.
        if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown())
        {
            close();
            return true;
        }

        return false;
    }

    void resized() override
    {
        const auto w = getWidth();
        const auto h = getHeight();

        // Card width is the window's width capped at 360, less 20: a 300-pixel window gives 280.
        const auto cardWidth = juce::jmin (w, maxCardSpan) - cardMargin;
        // At most six notes, no more than there are, and as many 16-pixel rows as fit beside the
        // 118 pixels of chrome and the 20 of margin, but at least one. A 180-pixel window gives
        // (180 - 138) / 16 = 2 rows.
        visibleNotes = juce::jmin (maxNotes, noteLines.size(), juce::jmax (1, (h - cardChromeHeight - cardMargin) / noteRowHeight));
        // Never taller than the window less the margin: six notes need 118 + 96 = 214 pixels.
        const auto cardHeight = juce::jmin (h - cardMargin, cardChromeHeight + noteRowHeight * visibleNotes);
        card = { w / 2 - cardWidth / 2, h / 2 - cardHeight / 2, cardWidth, cardHeight };

        closeButton.setBounds (card.getRight() - closeButtonRight, card.getY() + closeButtonTop, closeButtonWidth, closeButtonHeight);

        auto inner = card.reduced (innerInsetX, innerInsetY);
        auto buttonRow = inner.removeFromBottom (buttonRowHeight);
        // With SKIP shown, DOWNLOAD takes half the row up to 160 pixels and SKIP the rest after an
        // 8-pixel gap; otherwise DOWNLOAD takes the whole row.
        const auto downloadWidth = skipButton.isVisible() ? juce::jmin (inner.getWidth() / 2, maxDownloadWidth)
                                                          : inner.getWidth();

        downloadButton.setBounds (buttonRow.removeFromLeft (downloadWidth));
        buttonRow.removeFromLeft (buttonGap);
        skipButton.setBounds (buttonRow);
    }

private:
    static constexpr juce::uint8 dimAlpha = 0x73;
    static constexpr juce::uint8 shadowAlpha = 0x59;
    static constexpr float shadowSpread = 2.0f;
    static constexpr float shadowDrop = 3.0f;
    static constexpr float shadowCornerExtra = 4.0f;
    static constexpr float cardCornerExtra = 2.0f;
    static constexpr float accentBarWidth = 4.0f;
    static constexpr float accentBarCorner = 2.0f;

    static constexpr int maxCardSpan = 360;
    static constexpr int cardMargin = 20;
    static constexpr int maxNotes = 6;

    // Everything on the card but the notes: insets, headline, second line, gap and button row.
    static constexpr int cardChromeHeight = 118;

    static constexpr int innerInsetX = 14;
    static constexpr int innerInsetY = 10;
    static constexpr int headlineHeight = 20;
    static constexpr float headlineFontHeight = 13.5f;
    static constexpr int closeButtonRoom = 22;
    static constexpr float headlineMinScale = 0.7f;
    static constexpr int sublineHeight = 16;
    static constexpr float sublineFontHeight = 10.0f;
    static constexpr float sublineMinScale = 0.8f;
    static constexpr int notesGap = 10;
    static constexpr int noteRowHeight = 16;
    static constexpr float noteFontHeight = 11.0f;
    static constexpr int bulletCellWidth = 10;
    static constexpr float bulletSize = 4.0f;
    static constexpr juce::uint8 noteAlpha = 0xe6;
    static constexpr float noteMinScale = 0.7f;

    static constexpr int closeButtonRight = 30;
    static constexpr int closeButtonTop = 6;
    static constexpr int closeButtonWidth = 24;
    static constexpr int closeButtonHeight = 20;
    static constexpr int buttonRowHeight = 26;
    static constexpr int maxDownloadWidth = 160;
    static constexpr int buttonGap = 8;

    const Release release;
    const Style style;
    std::function<void()> onClose;
    std::function<void()> onSkip;
    juce::String headline;
    juce::String subline;
    juce::StringArray noteLines;
    // Replaced by the first resized before anything is drawn.
    int visibleNotes = 1;
    juce::Rectangle<int> card;

    // These initialisers read release and style, which are declared above and so are already
    // constructed.
    FlatButton downloadButton { "DOWNLOAD " + release.version, style.accent, style.pillText, style.font, style.radius };
    FlatButton skipButton { "SKIP THIS VERSION", juce::Colours::transparentBlack, style.dimText, style.font, style.radius };
    FlatButton closeButton { juce::String::charToString (0x00d7), juce::Colours::transparentBlack, style.dimText, style.font, style.radius };

    /** Hides at once but leaves the deletion to the message queue, after the click that closed
        the panel (possibly on one of its own buttons) has been fully handled. */
    void close()
    {
        // Hidden at once, so the panel takes no more clicks while its deletion is pending.
        setVisible (false);

        // Without an onClose the panel stays hidden but is not removed.
        if (onClose != nullptr)
            juce::MessageManager::callAsync (onClose);
    }

    JUCE_DECLARE_NON_COPYABLE (DetailsPanel)
};
} // namespace

//==============================================================================
DetailsText detailsText (const Release& release, const juce::String& currentVersion)
{
    DetailsText text;
    text.headline = release.name + " " + release.version + " is available";
    text.subline = "You have " + currentVersion;

    if (release.date.isNotEmpty())
        text.subline << juce::String::fromUTF8 ("  \xc2\xb7  released ") << release.date;

    text.notes = release.notes;

    // The panel always has at least one note line to show.
    if (text.notes.isEmpty())
        text.notes.add ("Fixes and improvements.");

    return text;
}

//==============================================================================
UpdatePill::UpdatePill (const juce::String& productIdToCheck, const juce::String& installedVersion, const Style& styleToUse)
    : productId (productIdToCheck), currentVersion (installedVersion), style (styleToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setVisible (false);

    // The pill registers before asking for a check, so a result the check reports is not missed,
    // and refresh shows at once whatever the service already holds.
    service->listeners.add (this);
    service->checkIfDue();
    refresh();
}

UpdatePill::~UpdatePill()
{
    // The panel goes first, while the pill it calls back into still exists.
    panel.reset();
    service->listeners.remove (this);
}

void UpdatePill::refresh()
{
    const auto wasVisible = isVisible();

    release = service->availableUpdate (productId, currentVersion);

    // A session skip blanks the release, so every later isUsable test fails.
    if (isSkippedForSession (release))
        release = {};

    if (isUsable (release))
    {
        setTooltip (release.name + " " + release.version + " is available (you have " + currentVersion + "). Click for details.");
        setVisible (true);
    }
    else
    {
        setVisible (false);
    }

    repaint();

    // Called only when visibility actually changed, so a host can lay out again.
    if (wasVisible != isVisible() && onVisibilityChange != nullptr)
        onVisibilityChange();
}

void UpdatePill::showDetails()
{
    auto* top = getTopLevelComponent();

    // Without a separate top-level window there is nothing to lay the panel over.
    if (top == nullptr || top == this)
        return;

    // A release that has stopped being usable also closes any open panel.
    if (! isUsable (release))
    {
        panel.reset();
        return;
    }

    // The callbacks run later from the message queue, so they must do nothing once the pill is
    // gone.
    juce::Component::SafePointer<UpdatePill> safeThis (this);

    auto details = std::make_unique<DetailsPanel> (
        release, currentVersion, style,
        [safeThis]
        {
            if (safeThis != nullptr)
                safeThis->panel.reset();
        },
        [safeThis]
        {
            if (safeThis != nullptr)
                safeThis->refresh();
        });

    // addChildComponent does not change visibility, so the panel is made visible first.
    details->setVisible (true);
    top->addChildComponent (*details);
    details->setBounds (top->getLocalBounds());
    // Brought to front with focus, so Escape reaches the panel.
    details->toFront (true);

    // Replacing the pointer deletes any panel already open.
    panel = std::move (details);
}

int UpdatePill::getPreferredWidth() const
{
    // Measured with the placeholder while no release is usable.
    const auto text = style.label + " " + (isUsable (release) ? release.version : placeholderVersion);
    const auto measured = juce::roundToInt (juce::GlyphArrangement::getStringBounds (style.font.withHeight (measuringHeight), text).getWidth());

    return juce::jmax (minTextWidth, measured) + widthMargin;
}

juce::String UpdatePill::getCaption() const
{
    // Drawn only while the release is usable, so the version is never empty on screen.
    return style.label + " " + release.version;
}

void UpdatePill::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void UpdatePill::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void UpdatePill::mouseUp (const juce::MouseEvent& e)
{
    // A press dragged off the pill and released elsewhere is a change of mind.
    const auto p = e.getPosition();

    // A press released outside the pill does not open the panel.
    if (getLocalBounds().contains (p) && isUsable (release))
        showDetails();
}

void UpdatePill::paint (juce::Graphics& g)
{
    if (! isUsable (release))
        return;

    const auto r = getLocalBounds().toFloat().reduced (0.5f);

    // Passing true counts the mouse as over the pill while over any of its children.
    g.setColour (isMouseOver (true) ? style.pillFill.brighter (hoverBrightening) : style.pillFill);
    g.fillRoundedRectangle (r, juce::jmin (r.getHeight() * 0.5f, style.radius));

    g.setColour (style.pillText);
    g.setFont (style.font.withHeight (juce::jmin (pillTextHeightRatio * r.getHeight(), style.font.getHeight())));
    g.drawFittedText (getCaption(), { pillTextInset, 0, juce::jmax (0, getWidth() - 2 * pillTextInset), getHeight() },
                      juce::Justification::centred, 1, pillMinTextScale);
}

void UpdatePill::updateInfoChanged()
{
    // Each service change rereads the release and may show or hide the pill.
    refresh();
}
} // namespace ovupdate
