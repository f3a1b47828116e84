/*
 * Implements three faceplate keys that all draw through detail::paintKeyFace: a latching Toggle
 * and a ChoiceRow that each drive a parameter through a ParameterAttachment, and a momentary
 * Button that runs a callback. Parameter changes arrive in the attachment callback, which sets the
 * local state and calls repaintWithHalo. Clicks go back out as one complete gesture. Each key
 * reports its lit area through forEachLitFace, and paints its own glow only when isHaloDrawnBehind
 * is false.
 */
#include "widgets/Switches.h"

#include "widgets/KeyFace.h"

namespace
{
constexpr float disabledLegend = 0.4f;   // a disabled key keeps its cap but fades its legend
// Row cells always use this legend colour; unlike Toggle and Button, they do not fade it when
// disabled.
const juce::Colour rowLegend { 0xffb9b2a0 };

// The hit test is in the key's own coordinates and excludes the right and bottom edges. On a key
// 40 wide, a release at x = 40 counts as outside and the click is dropped.
bool releasedInside (juce::Component& c, const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (&c).position;
    return p.x >= 0.0f && p.x < (float) c.getWidth() && p.y >= 0.0f && p.y < (float) c.getHeight();
}

juce::Colour legendFor (const juce::Component& c, juce::Colour legend)
{
    return c.isEnabled() ? legend : legend.withMultipliedAlpha (disabledLegend);
}
} // namespace

namespace Ovp
{
//==============================================================================
Toggle::Toggle (Look& lookToUse, juce::RangedAudioParameter& parameter, juce::String onLegend, juce::String offLegend,
                juce::Colour cap)
    : Key (lookToUse),
      onLabel (std::move (onLegend)),
      offLabel (std::move (offLegend)),
      capColour (cap),
      param (parameter)
{
    // This callback is the only place `on` changes, and any value above 0.5 counts as on. The
    // click handler never sets `on` itself, so the key changes only after the parameter reports
    // back.
    attachment = std::make_unique<juce::ParameterAttachment> (param, [this] (float value)
    {
        on = value > 0.5f;
        repaintWithHalo();
    });
    // Pushes the current parameter value at once, so the key starts out matching the parameter
    // rather than the default false.
    attachment->sendInitialUpdate();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Toggle::~Toggle() = default;

void Toggle::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void Toggle::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void Toggle::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void Toggle::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;
    repaint();

    // Writes the inverse of the current state as a single gesture, so each click is one host undo
    // step. A release outside the key leaves the parameter untouched.
    if (releasedInside (*this, e))
        attachment->setValueAsCompleteGesture (on ? 0.0f : 1.0f);
}

void Toggle::paint (juce::Graphics& g)
{
    // The last argument is the inverse of isHaloDrawnBehind, so the glow is painted here only when
    // no halo layer draws it behind the key.
    detail::paintKeyFace (g, getLocalBounds().toFloat(), on ? onLabel : offLabel, on, capColour,
                          legendFor (*this, legendColour), hover, pressed, ! isHaloDrawnBehind());
}

void Toggle::forEachLitFace (const std::function<void (juce::Rectangle<float>, juce::Colour)>& visit) const
{
    if (on)
        visit (getLocalBounds().toFloat(), capColour);
}

//==============================================================================
ChoiceRow::ChoiceRow (Look& lookToUse, juce::RangedAudioParameter& parameter, juce::StringArray legends,
                      juce::Colour cap)
    : Key (lookToUse),
      labels (std::move (legends)),
      capColour (cap),
      param (parameter)
{
    attachment = std::make_unique<juce::ParameterAttachment> (param, [this] (float value)
    {
        // Rounding turns the value into a key index, for example 2.0 into 2. An index past the
        // drawn keys simply leaves no key lit.
        selected = juce::roundToInt (value);
        repaintWithHalo();
    });
    attachment->sendInitialUpdate();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ChoiceRow::~ChoiceRow() = default;

void ChoiceRow::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();

    // The first cell containing the release point wins. A release between cells changes nothing
    // but still repaints.
    for (size_t i = 0; i < cells.size(); ++i)
    {
        if (cells[i].contains (p))
        {
            attachment->setValueAsCompleteGesture ((float) i);
            break;
        }
    }

    repaint();
}

void ChoiceRow::paint (juce::Graphics& g)
{
    // Draws only as many keys as there are both cells and labels. With 4 labels and 3 cells, the
    // fourth label is not shown.
    const auto n = juce::jmin ((int) cells.size(), labels.size());

    for (int i = 0; i < n; ++i)
        detail::paintKeyFace (g, cells[(size_t) i].toFloat(), labels[i], i == selected, capColour, rowLegend, false,
                              false, ! isHaloDrawnBehind());
}

void ChoiceRow::forEachLitFace (const std::function<void (juce::Rectangle<float>, juce::Colour)>& visit) const
{
    // The bounds check keeps a selection outside the drawn keys from reading past `cells`; such a
    // selection reports no lit face.
    if (juce::isPositiveAndBelow (selected, juce::jmin ((int) cells.size(), labels.size())))
        visit (cells[(size_t) selected].toFloat(), capColour);
}

//==============================================================================
Button::Button (Look& lookToUse)
    : Key (lookToUse)
{
}

Button::~Button() = default;

void Button::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void Button::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void Button::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void Button::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;
    repaint();

    // onClick may be empty, and the key still animates the press.
    if (releasedInside (*this, e) && onClick != nullptr)
        onClick();
}

void Button::paint (juce::Graphics& g)
{
    // Hover shows only while the key is enabled, but the pressed look is drawn either way.
    detail::paintKeyFace (g, getLocalBounds().toFloat(), label, lit, capColour, legendFor (*this, legendColour),
                          hover && isEnabled(), pressed, ! isHaloDrawnBehind());
}

void Button::forEachLitFace (const std::function<void (juce::Rectangle<float>, juce::Colour)>& visit) const
{
    if (lit)
        visit (getLocalBounds().toFloat(), capColour);
}
} // namespace Ovp
