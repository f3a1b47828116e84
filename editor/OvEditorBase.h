#pragma once

#include "editor/OvLookAndFeel.h"
#include "editor/RackPanel.h"
#include "widgets/FrameRate.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A title written as spaced single letters ("B R E V A N E") loses its spaces; any other text,
    and titles of fewer than four words, stay as they are.
*/
juce::String cleanTitle (const juce::String& text);

/** The editor frame: lays the whole interface out at one design size and shows it at any window
    size by scaling the rack panel with a single transform. Owns the house look-and-feel, the
    tooltip window and a 33 ms timer that drives tick().

    Product editors place every control inside `rack`, call setDesignSize at the end of their
    constructor and call OvEditorBase::resized first from their own resized.
*/
class OvEditorBase : public juce::AudioProcessorEditor,
                     public juce::Timer
{
public:
    OvEditorBase (juce::AudioProcessor& audioProcessor, const juce::String& title, const juce::String& subtitle);
    ~OvEditorBase() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** Called every 33 ms on the message thread; does nothing here. */
    virtual void tick() {}

    /** Fixes the design size, makes the window resizable from 1x to 1.5x at its aspect ratio and
        sizes it to the design.
    */
    void setDesignSize (int width, int height);

    /** The factor last applied to the rack panel. */
    float getContentScale() const noexcept { return currentScale; }

    RackPanel& getRack() noexcept { return rack; }

    static constexpr float maximumScale = 1.5f;
    static constexpr int tickIntervalMs = Ov::frameIntervalMs;
    static constexpr int tooltipDelayMs = 600;

protected:
    OvLookAndFeel lnf;
    RackPanel rack;
    juce::TooltipWindow tooltips;
    int designWidth = 0, designHeight = 0;
    float currentScale = 1.0f;
    float minimumScale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OvEditorBase)
};
