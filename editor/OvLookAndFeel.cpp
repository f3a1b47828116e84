/*
 * Defines the house look-and-feel. The constructor installs a dark colour scheme and then
 * per-widget colour overrides. Fonts are chosen for menus, alerts, combo boxes, buttons and
 * labels. Drawing is customised for popup menus, combo boxes, buttons, labels, tooltips and the
 * corner resizer. Disabled components are drawn at reduced opacity through enabledFactor and
 * scaledAlpha. A button can carry its own accent colour in a property. Tooltips are measured and
 * drawn from the same layout.
 */
#include "editor/OvLookAndFeel.h"

#include "widgets/OvTheme.h"

namespace
{
using Ov::Palette::orange;

const juce::Colour text { 0xffe9e8e6 };
const juce::Colour well { 0xff14110f };        // backgrounds of fields, boxes and text boxes
const juce::Colour menu { 0xff211d1a };
const juce::Colour line { 0xff3e3a36 };        // outlines and neutral fills
const juce::Colour bubble { 0xff2a2622 };      // tooltips and alert windows
// 0x59 out of 255 is about 35 % opacity. It is used for the tooltip and menu outlines and for text
// selection.
const juce::Colour faintOrange = orange.withAlpha ((juce::uint8) 0x59);

// Disabled components are multiplied by these opacities: faces by 0.45, text by 0.5.
constexpr float disabledFaceOpacity = 0.45f;
constexpr float disabledTextOpacity = 0.5f;
constexpr float tooltipTextHeight = 13.0f;
constexpr float tooltipMaxWidth = 400.0f;

// A button may store a hex string under this property to replace orange as its accent.
const juce::Identifier onColourProperty { "onColour" };

float enabledFactor (const juce::Component& c, float whenDisabled)
{
    // isEnabled is false as soon as any ancestor is disabled.
    return c.isEnabled() ? 1.0f : whenDisabled;
}

juce::Colour accentOf (const juce::Button& button)
{
    // The stored string is read as a 32-bit ARGB hex value. Buttons without the property get
    // orange.
    if (const auto* value = button.getProperties().getVarPointer (onColourProperty))
        return juce::Colour ((juce::uint32) value->toString().getHexValue32());

    return orange;
}

juce::uint8 scaledAlpha (juce::uint8 alpha, float factor)
{
    // The result is clamped to 255 so factors above 1 cannot wrap around. For example, alpha 255
    // at factor 0.45 gives 115.
    return (juce::uint8) juce::jmin (255, juce::roundToInt ((float) alpha * factor));
}
} // namespace

// Builds the tooltip text as bold, centred and word-wrapped, with line lengths balanced to at most
// 400 px. getTooltipBounds uses the same layout to measure and drawTooltip uses it to draw, so the
// window fits the wrapped text exactly.
juce::TextLayout tooltipLayout (const juce::String& tip, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.setWordWrap (juce::AttributedString::byWord);
    s.setLineSpacing (0.0f);
    s.append (Paint::utf8 (tip), juce::Font (juce::FontOptions (tooltipTextHeight, juce::Font::bold)), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, tooltipMaxWidth);
    return layout;
}

OvLookAndFeel::OvLookAndFeel()
{
    // The nine colours fill the V4 colour scheme slots in their fixed order: window background,
    // widget background, menu background, outline, default text, default fill, highlighted text,
    // highlighted fill and menu text.
    setColourScheme ({ Ov::Palette::ink, well, menu, line, text, line, juce::Colours::white, orange, text });

    const std::pair<int, juce::Colour> overrides[] = {
        { juce::Slider::rotarySliderFillColourId, orange },
        { juce::Slider::rotarySliderOutlineColourId, Ov::Palette::greyMid },
        { juce::Slider::thumbColourId, juce::Colour (0xffcbcbce) },
        { juce::Slider::trackColourId, orange },
        { juce::Slider::backgroundColourId, juce::Colour (0xff100e0c) },
        { juce::Slider::textBoxTextColourId, text },
        { juce::Slider::textBoxBackgroundColourId, well },
        { juce::Slider::textBoxOutlineColourId, line },
        { juce::TextButton::buttonColourId, juce::Colour (0xff3a3a40) },
        { juce::TextButton::buttonOnColourId, orange },
        { juce::TextButton::textColourOffId, text },
        { juce::TextButton::textColourOnId, juce::Colours::white },
        { juce::ToggleButton::textColourId, Ov::Palette::greyLight },
        { juce::ToggleButton::tickColourId, orange },
        { juce::Label::textColourId, text },
        { juce::Label::backgroundColourId, juce::Colours::transparentBlack },
        { juce::Label::outlineColourId, juce::Colours::transparentBlack },
        { juce::ComboBox::backgroundColourId, well },
        { juce::ComboBox::textColourId, text },
        { juce::ComboBox::outlineColourId, line },
        { juce::ComboBox::arrowColourId, orange },
        { juce::ComboBox::focusedOutlineColourId, orange },
        { juce::PopupMenu::backgroundColourId, menu },
        { juce::PopupMenu::textColourId, text },
        { juce::PopupMenu::headerTextColourId, Ov::Palette::greyLight },
        { juce::PopupMenu::highlightedBackgroundColourId, orange },
        { juce::PopupMenu::highlightedTextColourId, juce::Colours::white },
        { juce::TooltipWindow::backgroundColourId, bubble },
        { juce::TooltipWindow::textColourId, text },
        { juce::TooltipWindow::outlineColourId, faintOrange },
        { juce::TextEditor::backgroundColourId, well },
        { juce::TextEditor::textColourId, text },
        { juce::TextEditor::highlightColourId, faintOrange },
        { juce::TextEditor::outlineColourId, line },
        { juce::TextEditor::focusedOutlineColourId, orange },
        { juce::CaretComponent::caretColourId, orange },
        { juce::AlertWindow::backgroundColourId, bubble },
        { juce::AlertWindow::textColourId, text },
        { juce::AlertWindow::outlineColourId, line },
        { juce::ResizableWindow::backgroundColourId, Ov::Palette::ink },
        { juce::ScrollBar::thumbColourId, Ov::Palette::greyMid },
        { juce::BubbleComponent::backgroundColourId, Ov::Palette::ink },
        { juce::BubbleComponent::outlineColourId, line },
    };

    // These are applied after the scheme, so each override replaces the scheme's colour for that
    // ID.
    for (const auto& [id, colour] : overrides)
        setColour (id, colour);
}

OvLookAndFeel::~OvLookAndFeel() = default;

//==============================================================================
juce::Font OvLookAndFeel::getPopupMenuFont()
{
    return juce::Font (juce::FontOptions (13.0f, juce::Font::plain));
}

juce::Font OvLookAndFeel::getAlertWindowMessageFont()
{
    return juce::Font (juce::FontOptions (14.0f, juce::Font::plain));
}

juce::Font OvLookAndFeel::getAlertWindowTitleFont()
{
    return Fonts::righteous (19.0f);
}

juce::Font OvLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return Fonts::mono (11.0f, true);
}

// The size is 42 % of the button height, clamped to 9–11. A 24 px button gives 10.08, a 20 px
// button rises to 9, and a 30 px button is capped at 11.
juce::Font OvLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Grows with the button but stays readable in small ones and quiet in tall ones.
    return Fonts::mono (juce::jlimit (9.0f, 11.0f, 0.42f * (float) buttonHeight), true);
}

juce::Font OvLookAndFeel::getLabelFont (juce::Label& label)
{
    // Each label keeps its own font instead of getting a house default.
    return label.getFont();
}

//==============================================================================
void OvLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // A faint white line runs across the top pixel row, and the whole menu gets a one-pixel
    // outline in faintOrange.
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
    g.fillRect (0, 0, width, 1);
    g.setColour (faintOrange);
    g.drawRect (0, 0, width, height, 1);
}

void OvLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                       bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                       bool hasSubMenu, const juce::String& itemText,
                                       const juce::String& shortcutKeyText,
                                       const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The item and shortcut text go through Paint::utf8, then drawing is delegated to V4.
    LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                       Paint::utf8 (itemText), Paint::utf8 (shortcutKeyText), icon, textColour);
}

void OvLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                const juce::String& sectionName)
{
    LookAndFeel_V2::drawPopupMenuSectionHeader (g, area, Paint::utf8 (sectionName));
}

//==============================================================================
void OvLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                  int, int, int, int, juce::ComboBox& box)
{
    constexpr float corner = 5.0f;
    // The box is inset one pixel on each side. jmax keeps the size from going negative for boxes
    // narrower than 2 px.
    const juce::Rectangle<float> r { 1.0f, 1.0f, (float) juce::jmax (0, width - 2), (float) juce::jmax (0, height - 2) };

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (r, corner);

    Paint::innerShadow (g, r, corner, 0.5f, 4, 1);

    // hasKeyboardFocus(true) also counts focus held by a child, such as the box's editable label.
    g.setColour (box.findColour (box.hasKeyboardFocus (true) ? juce::ComboBox::focusedOutlineColourId
                                                             : juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (r, corner, 1.0f);

    constexpr float arrowInset = 13.0f;    // from the right edge to the arrow's tip
    // The arrow is 8 px wide and 5 px tall, pointing down, centred 13 px in from the right edge.
    // On a 100 px box its centre sits at x = 87.
    const auto cx = (float) width - arrowInset;
    const auto cy = (float) height / 2.0f;

    juce::Path arrow;
    arrow.addTriangle (cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 3.0f);

    const auto arrowColour = box.findColour (juce::ComboBox::arrowColourId);
    // Disabled boxes draw the arrow at alpha 0x66, about 40 %.
    g.setColour (box.isEnabled() ? arrowColour.withAlpha ((juce::uint8) 0xff)
                                 : arrowColour.withAlpha ((juce::uint8) 0x66));
    g.fillPath (arrow);
}

//==============================================================================
void OvLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                          bool isHighlighted, bool isDown)
{
    const auto on = button.getToggleState();
    const auto m = enabledFactor (button, disabledFaceOpacity);
    const auto w = button.getWidth(), h = button.getHeight();

    // A pressed button is drawn one pixel lower, so it appears to move down.
    const juce::Rectangle<float> r { 1.0f, isDown ? 2.0f : 1.0f,
                                     (float) juce::jmax (0, w - 2), (float) juce::jmax (0, h - 2) };
    constexpr float maxCorner = 5.0f;
    // The corner radius is 30 % of the inner height, capped at 5. A 24 px button gives 6.6, which
    // is capped to 5. A 12 px button gives 3.
    const auto c = juce::jlimit (0.0f, maxCorner, 0.3f * (float) (h - 2));
    const auto accent = accentOf (button);

    // The shadow is left out while the button is down, so a pressed button looks sunk.
    if (! isDown)
        Paint::softShadow (g, r, c, 0.3f * m, 2.5f, 1.5f);

    auto top = on ? accent.brighter (0.12f) : juce::Colour (0xff45454b);
    auto bottom = on ? accent.darker (0.18f) : juce::Colour (0xff2a2c31);
    // A toggled-on face keeps the accent's own alpha, while an off face is opaque.
    const auto alpha = on ? accent.getAlpha() : (juce::uint8) 255;

    // Hovering brightens the face only while the button is up. Pressing darkens it, and pressing
    // wins over hovering.
    if (isHighlighted && ! isDown)
    {
        top = top.brighter (0.08f);
        bottom = bottom.brighter (0.08f);
    }
    else if (isDown)
    {
        top = top.darker (0.15f);
        bottom = bottom.darker (0.15f);
    }

    // The enabled factor scales both gradient ends. A disabled off button ends at 255 × 0.45 =
    // 115.
    top = top.withAlpha (scaledAlpha (alpha, m));
    bottom = bottom.withAlpha (scaledAlpha (alpha, m));

    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, c);

    g.setColour (juce::Colours::white.withAlpha ((on ? 0.3f : 0.12f) * m));
    // The top highlight stops at the corner radius on each side, so it stays on the straight part
    // of the edge.
    g.drawLine (r.getX() + c, r.getY() + 1.0f, r.getRight() - c, r.getY() + 1.0f, 1.0f);

    g.setColour (on ? accent.darker (0.5f).withAlpha (0.8f * m) : juce::Colours::black.withAlpha (0.5f * m));
    g.drawRoundedRectangle (r, c, 1.0f);

    // A toggled-on button gets a 1.5 px accent ring just outside its outline.
    if (on)
    {
        constexpr float glow = 1.5f;
        g.setColour (accent.withAlpha (0.28f * m));
        g.drawRoundedRectangle (r.expanded (glow), c + glow, glow);
    }
}

void OvLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto factor = enabledFactor (button, disabledTextOpacity);
    const auto colour = button.getToggleState() ? juce::Colours::white : juce::Colour (0xffe4e4e8);

    g.setColour (colour.withAlpha (scaledAlpha (255, factor)));
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // The text is inset 4 px on each side and 1 px at top and bottom, kept to one line, and may be
    // squeezed to 80 % width before it is truncated.
    g.drawFittedText (Paint::utf8 (button.getButtonText()),
                      { 4, 1, juce::jmax (0, button.getWidth() - 8), juce::jmax (0, button.getHeight() - 2) },
                      juce::Justification::centred, 1, 0.8f);
}

//==============================================================================
void OvLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The background is filled even while the label is being edited.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While an editor is showing, the label is handed to the V2 drawing, which leaves the text to
    // the editor.
    if (label.isBeingEdited())
    {
        LookAndFeel_V2::drawLabel (g, label);
        return;
    }

    const auto font = getLabelFont (label);
    const auto colour = label.findColour (juce::Label::textColourId);
    g.setColour (colour.withMultipliedAlpha (enabledFactor (label, disabledTextOpacity)));
    g.setFont (font);

    const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    // The line limit is the number of font heights that fit, with at least one. A 30 px area with
    // a 13 px font allows 2 lines.
    g.drawFittedText (Paint::utf8 (label.getText()), textArea, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

//==============================================================================
juce::Rectangle<int> OvLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> p,
                                                      juce::Rectangle<int> a)
{
    constexpr int padX = 14, padY = 10;          // around the text
    constexpr int gapLeft = 12, gapRight = 24;   // keeps the tip clear of the pointer
    constexpr int gapY = 6;

    // Only the size matters here, so the text colour is irrelevant.
    const auto layout = tooltipLayout (tipText, juce::Colours::black);
    const auto w = (int) (layout.getWidth() + (float) padX);
    const auto h = (int) (layout.getHeight() + (float) padY);

    // The tip goes left of the pointer when the pointer is in the right half of the area, and
    // above it when the pointer is in the lower half. For example, pointer x 700, width 200 and an
    // area 1000 wide give x = 700 − 200 − 12 = 488.
    auto x = p.x > a.getX() + a.getWidth() / 2 ? p.x - w - gapLeft : p.x + gapRight;
    auto y = p.y > a.getY() + a.getHeight() / 2 ? p.y - h - gapY : p.y + gapY;

    // The position is clamped so the tip stays inside the area. jmax keeps the range valid when
    // the tip is wider or taller than the area.
    x = juce::jlimit (a.getX(), a.getX() + juce::jmax (0, a.getWidth() - w), x);
    y = juce::jlimit (a.getY(), a.getY() + juce::jmax (0, a.getHeight() - h), y);

    // The size is also capped to the area, so an oversized tip is cut to fit.
    return { x, y, juce::jmin (w, a.getWidth()), juce::jmin (h, a.getHeight()) };
}

void OvLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& tipText, int width, int height)
{
    constexpr float corner = 6.0f;
    const auto w = (float) width, h = (float) height;

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    // The outline is inset half a pixel, so the 1 px stroke lands fully inside the window.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), corner, 1.0f);

    tooltipLayout (tipText, findColour (juce::TooltipWindow::textColourId)).draw (g, { 0.0f, 0.0f, w, h });
}

//==============================================================================
void OvLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    // The grip is drawn only while the pointer hovers over the resizer or drags it.
    if (! isMouseOver && ! isMouseDragging)
        return;

    constexpr float dot = 1.8f;
    // The six offsets are measured from the right and bottom edges. They form a staircase of dots
    // in the bottom-right corner.
    const std::pair<int, int> offsets[] = { { 4, 4 }, { 4, 8 }, { 4, 12 }, { 8, 4 }, { 8, 8 }, { 12, 4 } };

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));

    for (const auto& [dx, dy] : offsets)
        g.fillEllipse ((float) (w - dx), (float) (h - dy), dot, dot);
}
