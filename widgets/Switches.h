#pragma once

#include "widgets/KeyHalos.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace Ovp
{
/** A latching key bound to an on/off parameter: each click is one complete gesture, and a press
    dragged off the key changes nothing.
*/
class Toggle : public Key
{
public:
    Toggle (Look& lookToUse, juce::RangedAudioParameter& parameter, juce::String onLegend, juce::String offLegend,
            juce::Colour cap);
    ~Toggle() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void forEachLitFace (const std::function<void (juce::Rectangle<float>, juce::Colour)>&) const override;

    bool isOn() const noexcept { return on; }
    bool isPressed() const noexcept { return pressed; }

    juce::String onLabel, offLabel;
    juce::Colour capColour;
    juce::Colour legendColour { 0xffb9b2a0 };

private:
    juce::RangedAudioParameter& param;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool on = false, hover = false, pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};

/** A row of keys bound to a choice parameter, the selected one lit. The owner places the keys by
    assigning `cells` (row coordinates) and repainting.
*/
class ChoiceRow : public Key
{
public:
    ChoiceRow (Look& lookToUse, juce::RangedAudioParameter& parameter, juce::StringArray legends, juce::Colour cap);
    ~ChoiceRow() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void forEachLitFace (const std::function<void (juce::Rectangle<float>, juce::Colour)>&) const override;

    int getSelected() const noexcept { return selected; }

    juce::StringArray labels;
    juce::Colour capColour;
    std::vector<juce::Rectangle<int>> cells;

private:
    juce::RangedAudioParameter& param;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    int selected = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceRow)
};

/** A momentary key that runs `onClick` when released over it; `lit` is the owner's to set (then
    repaintWithHalo, so the glow around it follows). */
class Button : public Key
{
public:
    explicit Button (Look& lookToUse);
    ~Button() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void forEachLitFace (const std::function<void (juce::Rectangle<float>, juce::Colour)>&) const override;

    std::function<void()> onClick;
    juce::String label;
    juce::Colour legendColour { 0xffb9b2a0 };
    juce::Colour capColour { 0xfff6a43a };
    bool lit = false;

private:
    bool hover = false, pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Button)
};
} // namespace Ovp
