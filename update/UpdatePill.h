#pragma once

#include "update/Release.h"
#include "update/UpdateService.h"
#include "update/UpdateStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ovupdate
{
/** What the details panel says about a release: its headline, the line below it and the note
    lines (a release without notes still gets one line, so the card never looks empty). */
struct DetailsText
{
    juce::String headline;
    juce::String subline;
    juce::StringArray notes;
};

DetailsText detailsText (const Release& release, const juce::String& currentVersion);

/** A small rounded label reading the caption and the offered version. It shows itself only while
    the update service offers a release newer than the running one; a click lays the details
    panel over the whole window, with DOWNLOAD, SKIP THIS VERSION and a close button.

    The pill does not size itself: the host gives it preferredHeight and getPreferredWidth() and
    places it. Message thread only. */
class UpdatePill : public juce::Component,
                   public juce::SettableTooltipClient,
                   public Service::Listener
{
public:
    UpdatePill (const juce::String& productId, const juce::String& currentVersion, const Style& style);
    ~UpdatePill() override;

    /** Called whenever refresh() shows or hides the pill, so that the host can lay itself out. */
    std::function<void()> onVisibilityChange;

    /** Asks the service for the offer again and shows or hides the pill accordingly. */
    void refresh();

    /** Lays the details panel over the top-level component; does nothing without an offer or when
        the pill has no parent. */
    void showDetails();

    /** The height the host gives the pill. */
    static constexpr int preferredHeight = 20;

    /** The width the host gives the pill: the caption and version (or a "0.0.0" placeholder while
        nothing is offered, so that the layout does not jump) measured at a slightly larger size
        than drawn, at least a fixed minimum, plus a margin. */
    int getPreferredWidth() const;

    /** The release shown, the empty release when none. */
    const Release& getRelease() const noexcept { return release; }

    /** The text the pill shows: the caption, a space and the offered version. */
    juce::String getCaption() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    void updateInfoChanged() override;

private:
    const juce::String productId;
    const juce::String currentVersion;
    const Style style;
    Release release;
    juce::SharedResourcePointer<Service> service;
    std::unique_ptr<juce::Component> panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdatePill)
};
} // namespace ovupdate
