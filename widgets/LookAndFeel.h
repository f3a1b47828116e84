#pragma once

#include "widgets/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The product's own vector look: a knurled knob with an accent arc, keys with an LED dot, raised
    buttons, a drop-down and labels, all drawn from bv::theme() at paint time. Sliders may carry
    the properties "animPos" (replaces the drawn position) and "glow" (brightens arc and pointer).
*/
class BrevaneLNF : public juce::LookAndFeel_V4
{
public:
    BrevaneLNF();

    /** The platform's sans-serif face at a height, bold or plain. */
    static juce::Font faceFont (float height, bool bold);

    /** Copies the theme's colours into the JUCE colour ids; call after every theme switch. */
    void applyThemeColours();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float startAngle,
                           float endAngle, juce::Slider&) override;
};
