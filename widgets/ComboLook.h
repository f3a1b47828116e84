#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Ovp
{
/** The faceplate's drop-down list: a dark recessed window with amber mono text. */
class ComboLook : public juce::LookAndFeel_V4
{
public:
    ComboLook();

    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};
} // namespace Ovp
