/*
 * Draws a knob whose cap is part of the photo. An invisible rotary slider, attached to the
 * parameter, takes the mouse while the knob paints the scale, name, value arc and pointer around
 * it. The constructor builds the tick positions and their labels from the parameter's own text,
 * then starts the frame timer. Each tick eases shown toward the parameter value and hover toward
 * the mouse state, and repaints only when either has moved. Scale and name are drawn through
 * detail::paintCached with the cache image, which is emptied whenever the look broadcasts a change
 * or enablement toggles.
 */
#include "widgets/Knob.h"

#include "widgets/CachedLayer.h"
#include "widgets/Fonts.h"
#include "widgets/FrameRate.h"

#include <cmath>

namespace
{
constexpr float sweepDegrees = 270.0f;           // value 0 at lower left, 1 at lower right
constexpr float glide = 0.35f;                   // share of the remaining distance covered per tick
constexpr float snapDistance = 0.0008f;
constexpr float hoverEase = 0.18f;
constexpr float pressedHover = 1.0f, overHover = 0.55f;
constexpr float stillPointer = 0.00001f, stillHover = 0.004f;
// Measured from centre in the slider's coordinates, which equal the knob's because resized gives
// the slider the whole knob.
constexpr float hitRadius = 1.18f;               // in cap radii: the scale numbers lie outside it
constexpr float disabledAlpha = 0.38f;
constexpr int dragPixels = 190;                  // mouse travel for the full range
constexpr int popupHoverMs = 2000;
constexpr float largeKnob = 29.0f, minorTickKnob = 26.0f, largeLettering = 25.0f;
constexpr float snapToWhole = 0.05f;

const juce::Colour popupBackground { 0xff111010 };
const juce::Colour popupText { 0xfff6a43a };
const juce::Colour popupOutline { 0x99f6a43a };
const juce::Colour bubbleFill { 0xf2111010 };
const juce::Colour bubbleOutline { 0xb2f6a43a };
const juce::Colour dimmingDisc { 0x6b000000 };

/** The slider's own look: draws no knob (the photo has it) and styles the value pop-up. */
class HiddenLook : public juce::LookAndFeel_V4
{
public:
    HiddenLook()
    {
        setColour (juce::TooltipWindow::backgroundColourId, popupBackground);
        setColour (juce::TooltipWindow::textColourId, popupText);
        setColour (juce::TooltipWindow::outlineColourId, popupOutline);
    }

    void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}

    void drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>&,
                     const juce::Rectangle<float>& body) override
    {
        constexpr float corner = 4.0f;
        g.setColour (bubbleFill);
        g.fillRoundedRectangle (body, corner);
        g.setColour (bubbleOutline);
        g.drawRoundedRectangle (body.reduced (0.5f), corner, 1.0f);
    }

    juce::Font getSliderPopupFont (juce::Slider&) override { return Fonts::mono (12.0f, true); }
};

HiddenLook& hiddenLook()
{
    // One for the process, kept until exit: every knob's slider refers to it.
    static HiddenLook instance;
    return instance;
}

juce::Point<float> along (juce::Point<float> centre, float value, float distance)
{
    // Angle 0 points straight up, and value 0, 0.5 and 1 map to -135°, 0° and +135°. Using sin for
    // x and minus cos for y turns positive angles clockwise on screen, so value 1 lands lower
    // right.
    const auto angle = juce::degreesToRadians (value * sweepDegrees - sweepDegrees * 0.5f);
    return { centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle) };
}

/** The scale number printed at a tick, from the parameter's own value text. */
juce::String scaleNumber (const juce::String& valueText)
{
    const auto s = valueText.trim();
    const auto digits = s.retainCharacters ("+-.0123456789");

    // Text with no usable number becomes its first word, cut to four characters and upper-cased.
    if (digits.isEmpty() || digits == "." || digits == "-" || digits == "+")
        return s.upToFirstOccurrenceOf (" ", false, false).substring (0, 4).toUpperCase();

    const auto v = digits.getDoubleValue();
    juce::String number;

    // Magnitudes of 10 or more, and values within 0.05 of a whole number, print as integers;
    // others keep one decimal. So 12.4 gives 12, 2.96 gives 3 and -3.5 stays -3.5.
    if (std::abs (v) >= 10.0 || std::abs (v - std::round (v)) <= snapToWhole)
        number = juce::String (juce::roundToInt (v));
    else
        number = juce::String (v, 1);

    // The plus sign is kept only when the source text had one and the value is positive.
    if (v > 0.0 && digits.startsWithChar ('+'))
        number = "+" + number;

    // So "2.5 kHz" gives digits "2.5", then the label "2.5k".
    if (s.containsIgnoreCase ("khz"))
        number << "k";

    return number;
}
} // namespace

namespace Ovp
{
bool Knob::KnobSlider::hitTest (int x, int y)
{
    // Without a function set, the slider's ordinary rectangular test applies.
    return hitTestFn ? hitTestFn (x, y) : juce::Slider::hitTest (x, y);
}

Knob::Knob (Look& lookToUse, juce::RangedAudioParameter& parameter, juce::String nameText, float capRadius,
            float nameOffset, bool lightCapInPhoto)
    : Widget (lookToUse),
      param (parameter),
      name (std::move (nameText)),
      radius (capRadius),
      labelOffset (nameOffset),
      lightCap (lightCapInPhoto)
{
    // Six major ticks on caps of radius 29 or more, three otherwise. n - 1 is never zero, and
    // three ticks land at 0, 0.5 and 1.
    const int n = radius >= largeKnob ? 6 : 3;

    for (int k = 0; k < n; ++k)
    {
        const auto p = (float) k / (float) (n - 1);
        ticks.push_back ({ p });
        // Each label comes from the parameter's text at that normalised position.
        tickLabels.push_back (scaleNumber (param.getText (p, 0)));
    }

    // Only the slider's circle takes clicks; the rest of the knob lets them through to the plate.
    setInterceptsMouseClicks (false, true);

    slider = std::make_unique<KnobSlider>();
    slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider->setLookAndFeel (&hiddenLook());
    slider->setMouseDragSensitivity (dragPixels);
    // Only clicks within 1.18 cap radii of centre reach the slider, so corners and scale numbers
    // fall through; centre is valid only after placeAt.
    slider->hitTestFn = [this] (int x, int y)
    {
        return juce::Point<float> ((float) x, (float) y).getDistanceFrom (centre) <= hitRadius * radius;
    };

    attachment = std::make_unique<juce::SliderParameterAttachment> (param, *slider);
    // Alt-double-click resets to the default; the default is normalised, so it is converted to the
    // slider's range first.
    slider->setDoubleClickReturnValue (true, param.convertFrom0to1 (param.getDefaultValue()),
                                       juce::ModifierKeys::altModifier);
    addAndMakeVisible (*slider);

    startTimer (Ov::frameIntervalMs);
}

Knob::~Knob()
{
    slider->setLookAndFeel (nullptr);
}

void Knob::placeAt (float cx, float cy)
{
    const auto e = radius * 1.27f + 18.0f;   // the scale numbers' reach beyond the cap
    const auto top = juce::jmin (cy - e, cy + labelOffset - 12.0f);
    // Flooring the origin keeps the fraction in centre. With cx 100.4 and radius 20, e is 43.4, so
    // x is 57, centre.x is 43.4 and the width is 87.
    const auto x = std::floor (cx - e), y = std::floor (top);
    setBounds ((int) x, (int) y, (int) std::ceil (2.0f * e), (int) std::ceil (cy + e - top));
    centre = { cx - x, cy - y };
}

void Knob::parentHierarchyChanged()
{
    // The pop-up parents to the top-level component, which is known only once the knob is in a
    // hierarchy. It shows while dragging and on hover, staying 2000 ms.
    slider->setPopupDisplayEnabled (true, true, getTopLevelComponent(), popupHoverMs);
}

void Knob::enablementChanged()
{
    // The cached picture bakes in the enabled alpha, so it must be redrawn.
    cache = {};
    repaint();
}

void Knob::resized()
{
    slider->setBounds (getLocalBounds());
}

void Knob::changeListenerCallback (juce::ChangeBroadcaster*)
{
    cache = {};
    repaint();
}

float Knob::enabledAlpha() const
{
    return isEnabled() ? 1.0f : disabledAlpha;
}

void Knob::timerCallback()
{
    // Normalised 0..1, the same scale as shown and along().
    const auto target = param.getValue();

    // On the first tick the pointer jumps to the value instead of sweeping up from zero.
    if (! primed)
    {
        shown = target;
        primed = true;
    }

    // Exponential approach: from 0 toward 1, shown reads 0.35, then 0.5775, and snaps once within
    // 0.0008 of target.
    auto next = shown + (target - shown) * glide;

    if (std::abs (target - next) < snapDistance)
        next = target;

    // Hover heads for 1 while pressed, 0.55 while over, otherwise 0, covering 18% of the gap per
    // tick.
    const auto hoverTarget = slider->isMouseButtonDown() ? pressedHover : (slider->isMouseOver() ? overHover : 0.0f);
    const auto nextHover = hover + (hoverTarget - hover) * hoverEase;

    // Idle knobs skip the repaint entirely once both motions fall below their thresholds.
    if (std::abs (next - shown) <= stillPointer && std::abs (nextHover - hover) <= stillHover)
        return;

    shown = next;
    hover = nextHover;
    repaint();
}

void Knob::paint (juce::Graphics& g)
{
    const auto& skin = look->skin;
    const auto r = radius;
    const auto c = centre;
    const auto ea = enabledAlpha();

    detail::paintCached (g, getLocalBounds(), false, cache, cacheScale, [&] (juce::Graphics& ig)
    {
        const auto scaleColour = skin.scale.withMultipliedAlpha (ea);

        // Minor ticks only on caps of radius 26 or more: 21 marks, one every 5% of the sweep.
        if (r >= minorTickKnob)
        {
            ig.setColour (scaleColour.withMultipliedAlpha (0.55f));

            for (int i = 0; i <= 20; ++i)
                ig.drawLine ({ along (c, (float) i / 20.0f, 1.12f * r), along (c, (float) i / 20.0f, 1.19f * r) }, 0.6f);
        }

        for (size_t k = 0; k < ticks.size(); ++k)
        {
            const auto p = ticks[k].position;
            ig.setColour (scaleColour);
            ig.drawLine ({ along (c, p, 1.12f * r), along (c, p, 1.27f * r) }, 1.0f);

            if (tickLabels[k].isEmpty())
                continue;

            // The two end numbers sit a little closer, clear of the name and the neighbours.
            const auto at = along (c, p, 1.27f * r + (std::abs (p - 0.5f) >= 0.45f ? 6.0f : 7.0f));
            Text number;
            number.x = at.x;
            number.y = at.y + 2.6f;
            number.text = tickLabels[k];
            number.size = r > largeLettering ? 6.8f : 6.0f;
            number.tone = 3;
            number.align = 1;
            number.tracking = 0.3f;
            drawEngraved (ig, skin, number, ea);
        }

        Text label;
        label.x = c.x;
        label.y = c.y + labelOffset;
        label.text = name;
        label.size = r > largeLettering ? 10.5f : 9.0f;
        label.align = 1;
        label.tracking = 2.2f;
        label.doubleStrike = true;
        drawEngraved (ig, skin, label, ea);
    });

    // Drawn live, not cached: a disc slightly wider than the cap darkens the photographed cap.
    if (! isEnabled())
    {
        g.setColour (dimmingDisc);
        g.fillEllipse (juce::Rectangle<float> (2.06f * r, 2.06f * r).withCentre (c));
    }

    if (hover > 0.01f)
    {
        g.setColour (skin.glow.withMultipliedAlpha (hover * 0.2f * ea));
        g.drawEllipse (juce::Rectangle<float> (2.04f * r, 2.04f * r).withCentre (c), 2.6f);
    }

    // The arc runs from value 0 to shown through 41 points at 1.045 radii. A soft stroke whose
    // width and alpha grow with hover goes first, then a thin bright core.
    if (shown > 0.01f)
    {
        juce::Path arc;
        constexpr int points = 41;

        for (int i = 0; i < points; ++i)
        {
            const auto at = along (c, (float) i * shown / (float) (points - 1), 1.045f * r);

            if (i == 0)
                arc.startNewSubPath (at);
            else
                arc.lineTo (at);
        }

        const auto stroke = [&] (float alpha, float thickness)
        {
            g.setColour (skin.glow.withMultipliedAlpha (alpha));
            g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
        };

        stroke ((hover * 0.18f + 0.16f) * ea, hover * 2.0f + 4.6f);
        stroke (0.9f * ea, 1.6f);
    }

    // The pointer spans 0.22 to 0.68 radii. Its shadow is shifted down-right and 0.8 px thicker;
    // at radius 20 the pointer is 2 px and the shadow 3.2 px.
    const auto inner = along (c, shown, 0.22f * r), outer = along (c, shown, 0.68f * r);
    const juce::Point<float> shadowOffset { 0.9f, 1.4f };
    g.setColour (juce::Colours::black.withAlpha (0.45f * ea));
    g.drawLine ({ inner + shadowOffset, outer + shadowOffset }, juce::jmax (0.085f * r, 2.4f) + 0.8f);

    const auto t = juce::jmax (0.075f * r, 2.0f);
    g.setColour ((lightCap ? skin.pointerOnLightCap : skin.pointer).withMultipliedAlpha (ea));
    g.drawLine ({ inner, outer }, t);
    // A dot of the stroke's width rounds off the pointer's outer end.
    g.fillEllipse (juce::Rectangle<float> (t, t).withCentre (outer));
}
} // namespace Ovp
