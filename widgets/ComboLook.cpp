/*
 * Gives combo boxes and their pop-up menus a dark recessed look with amber text. The constructor
 * sets the text, arrow and menu colours. drawComboBox paints the window, a sheen, a rim and the
 * arrow. positionComboBoxText keeps the label's text clear of that arrow at the right edge.
 */
#include "widgets/ComboLook.h"

#include "widgets/Fonts.h"

namespace
{
const juce::Colour amber { 0xfff0a03c };
const juce::Colour window { 0xff0c0b0a };
const juce::Colour upperSheen { 0x0dffffff };
const juce::Colour rim { 0xd9000000 };
constexpr float corner = 3.0f;
} // namespace

namespace Ovp
{
ComboLook::ComboLook()
{
    setColour (juce::ComboBox::textColourId, amber);
    setColour (juce::ComboBox::arrowColourId, amber);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff141312));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffe8e0cc));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xff8e897c));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, amber);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff1b1208));
}

juce::Font ComboLook::getPopupMenuFont()
{
    return Fonts::mono (12.0f, false);
}

void ComboLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    const auto w = (float) width, h = (float) height;
    // The window is inset 2 pixels on every side. jmax holds the size at zero for a box under 4
    // pixels, so no negative rectangle is ever filled.
    const auto inner = juce::jmax (0.0f, w - 4.0f), innerHeight = juce::jmax (0.0f, h - 4.0f);

    g.setColour (window);
    g.fillRoundedRectangle (2.0f, 2.0f, inner, innerHeight, corner);
    g.setColour (upperSheen);
    g.fillRoundedRectangle (2.0f, 2.0f, inner, innerHeight * 0.5f, corner);
    g.setColour (rim);
    // Half a pixel further in than the fill, so the 1-pixel stroke lands on whole pixels.
    g.drawRoundedRectangle (2.5f, 2.5f, juce::jmax (0.0f, w - 5.0f), juce::jmax (0.0f, h - 5.0f), corner, 1.0f);

    juce::Path arrow;
    // A downward triangle 7 pixels wide whose tip sits 3 pixels below centre. For a width of 100
    // it spans x 82 to 89, with the tip at 85.5.
    arrow.addTriangle (w - 18.0f, h * 0.5f - 2.0f, w - 11.0f, h * 0.5f - 2.0f, w - 14.5f, h * 0.5f + 3.0f);
    g.setColour (amber);
    g.fillPath (arrow);
}

juce::Font ComboLook::getComboBoxFont (juce::ComboBox&)
{
    return Fonts::mono (11.0f, false);
}

void ComboLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label ends at width minus 20 (10 + width - 30), just left of the arrow, which starts at
    // width minus 18.
    label.setBounds (10, 1, box.getWidth() - 30, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centredLeft);
}
} // namespace Ovp
