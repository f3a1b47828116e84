/*
 * A LookAndFeel that draws buttons, toggle buttons, combo boxes, labels and rotary sliders from
 * bv::theme(). applyThemeColours, called from the constructor, copies theme colours into the
 * framework's colour ids. KeyFrame gives buttons and toggles one raised-key geometry, inset 1.5
 * px, with a drop shadow and a top highlight line. drawRotarySlider reads optional "animPos" and
 * "glow" slider properties, so the pointer and its glow can be animated apart from the slider's
 * value; without them it uses sliderPos and no glow.
 */
#include "widgets/LookAndFeel.h"

namespace
{
constexpr float disabledAlpha = 0.35f;
constexpr int knurlCount = 36;

using juce::MathConstants;

// Clamps to 0..1 so products such as (0.25 + 0.5 * glow) * ea stay valid whatever glow is.
juce::Colour at (juce::Colour c, float alpha)
{
    return c.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

// Rotation is about the origin, then translated, so r is given relative to the centre; a rectangle
// at (0, -R) lands at the body's top when angle is 0.
juce::Path rotatedRoundRect (juce::Rectangle<float> r, float corner, float angle, juce::Point<float> centre)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    p.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
    return p;
}

/** The shared frame of keys and text buttons: width, height and corner of the raised key. */
struct KeyFrame
{
    // Removes 1.5 px margins on each side. The corner is 30% of the key height, capped at 6, so a
    // 20 px button gives h 17 and corner 5.1.
    explicit KeyFrame (const juce::Component& c)
        : w (juce::jmax ((float) c.getWidth() - 3.0f, 0.0f)),
          h (juce::jmax ((float) c.getHeight() - 3.0f, 0.0f)),
          corner (juce::jmin (0.3f * h, 6.0f))
    {
    }

    juce::Rectangle<float> key() const { return { 1.5f, 1.5f, w, h }; }

    void shadow (juce::Graphics& g) const
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (bv::theme().night ? 0x80 : 0x2e)));
        // The same rounded shape shifted down to y 3 peeks out 1.5 px below the key, which is
        // drawn over it afterwards.
        g.fillRoundedRectangle (key().withY (3.0f), corner);
    }

    void highlight (juce::Graphics& g) const
    {
        g.setColour (bv::theme().sheen);
        // A 1 px line one pixel below the key's top, stopping short of both corners.
        g.drawLine (corner + 1.5f, 2.5f, 1.5f + w - corner, 2.5f, 1.0f);
    }

    float w, h, corner;
};
} // namespace

BrevaneLNF::BrevaneLNF()
{
    applyThemeColours();
}

juce::Font BrevaneLNF::faceFont (float height, bool bold)
{
    // Uses the platform's default sans-serif face, not the embedded typefaces.
    return juce::Font (juce::FontOptions (juce::Font::getDefaultSansSerifFontName(), height,
                                          bold ? juce::Font::bold : juce::Font::plain));
}

void BrevaneLNF::applyThemeColours()
{
    const auto& t = bv::theme();
    setColour (juce::Slider::textBoxTextColourId, t.foreground);
    setColour (juce::Label::textColourId, t.foreground);
    setColour (juce::ComboBox::backgroundColourId, t.control);
    setColour (juce::ComboBox::textColourId, t.foreground);
    setColour (juce::ComboBox::outlineColourId, t.outline);
    setColour (juce::ComboBox::arrowColourId, t.accent);
    setColour (juce::PopupMenu::backgroundColourId, t.surface);
    setColour (juce::PopupMenu::textColourId, t.foreground);
    setColour (juce::PopupMenu::headerTextColourId, t.foregroundDim);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, t.accent.withAlpha ((juce::uint8) 0x38));
    setColour (juce::PopupMenu::highlightedTextColourId, t.foreground);
    setColour (juce::TextButton::buttonColourId, t.control);
    setColour (juce::TextButton::textColourOffId, t.foregroundDim);
    setColour (juce::TextButton::textColourOnId, t.foreground);
    setColour (juce::TooltipWindow::backgroundColourId, t.foreground);
    setColour (juce::TooltipWindow::textColourId, t.background);
}

void BrevaneLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                       bool highlighted, bool down)
{
    const KeyFrame frame (button);
    frame.shadow (g);

    const auto key = frame.key();
    // Vertical gradient from a brighter top to a darker bottom across the key's height.
    g.setGradientFill (juce::ColourGradient (backgroundColour.brighter (0.12f), 1.5f, 1.5f,
                                             backgroundColour.darker (0.18f), 1.5f, 1.5f + frame.h, false));
    g.fillRoundedRectangle (key, frame.corner);

    if (highlighted || down)
    {
        // Pressed keys get a weaker white wash than hovered ones.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (down ? 0x0a : 0x14)));
        g.fillRoundedRectangle (key, frame.corner);
    }

    frame.highlight (g);
    g.setColour (backgroundColour.darker (0.45f));
    g.drawRoundedRectangle (key, frame.corner, 1.0f);
}

juce::Font BrevaneLNF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // 55% of the button height, capped at 13: a 20 px button gets 11 px text.
    return faceFont (juce::jmin (0.55f * (float) buttonHeight, 13.0f), true);
}

void BrevaneLNF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto& t = bv::theme();
    const KeyFrame frame (button);
    const auto key = frame.key();
    const auto tick = button.findColour (juce::ToggleButton::tickColourId);
    const auto on = button.getToggleState();

    frame.shadow (g);

    // A lit toggle fills with its tick colour; an unlit one with a surface-to-control gradient.
    g.setGradientFill (on ? juce::ColourGradient (tick.brighter (0.15f), 1.5f, 1.5f, tick.darker (0.25f), 1.5f,
                                                  frame.h + 1.5f, false)
                          : juce::ColourGradient (t.surface.brighter (0.05f), 1.5f, 1.5f, t.control, 1.5f,
                                                  frame.h + 1.5f, false));
    g.fillRoundedRectangle (key, frame.corner);

    frame.highlight (g);
    g.setColour (on ? tick.darker (0.4f) : t.outline);
    g.drawRoundedRectangle (key, frame.corner, 1.0f);

    if (highlighted || down)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (down ? 0x0d : 0x14)));
        g.fillRoundedRectangle (key, frame.corner);
    }

    // An 8 px LED at x 10.5, centred vertically, with a 16 px white halo behind it only while on.
    constexpr float led = 8.0f, ledX = 10.5f, ledHalo = 16.0f;
    const juce::Rectangle<float> dot { ledX, 1.5f + frame.h * 0.5f - led * 0.5f, led, led };

    if (on)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x59));
        g.fillEllipse (juce::Rectangle<float> (ledHalo, ledHalo).withCentre (dot.getCentre()));
    }

    g.setColour (on ? juce::Colours::white : t.ledOff);
    g.fillEllipse (dot);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
    g.drawEllipse (dot, 0.7f);

    constexpr float textX = 23.5f;   // right of the LED
    g.setColour (on ? juce::Colours::white : t.foregroundDim);
    g.setFont (faceFont (juce::jmin (frame.h * 0.5f, 12.5f), true));
    // Text runs from 23.5 px to 4 px short of the key's right edge; a 100 px button gives a 71 px
    // text area.
    const auto textWidth = juce::jmax (juce::jmax (1.5f + frame.w - textX, 0.0f) - 4.0f, 0.0f);
    g.drawText (button.getButtonText(), juce::Rectangle<float> (textX, 1.5f, textWidth, frame.h),
                juce::Justification::centred, false);
}

void BrevaneLNF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // The box is inset one pixel, so the 1 px outline stays inside the bounds.
    const auto w = juce::jmax ((float) width - 2.0f, 0.0f), h = juce::jmax ((float) height - 2.0f, 0.0f);
    const juce::Rectangle<float> area { 1.0f, 1.0f, w, h };
    constexpr float corner = 5.0f;

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (area, corner);
    g.setColour (bv::theme().shade);
    // A shade line just inside the top edge.
    g.drawLine (6.0f, 2.0f, w - 4.0f, 2.0f, 1.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (area, corner, 1.0f);

    // A downward triangle 12 px from the right, centred 1 px below the middle.
    const auto ax = w - 12.0f, ay = h * 0.5f + 1.0f;
    juce::Path arrow;
    arrow.addTriangle (ax - 4.5f, ay - 2.5f, ax + 4.5f, ay - 2.5f, ax, ay + 3.5f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
}

juce::Font BrevaneLNF::getComboBoxFont (juce::ComboBox&)
{
    return faceFont (13.0f, false);
}

void BrevaneLNF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Disabled labels keep their colour at reduced opacity.
    g.setColour (label.findColour (juce::Label::textColourId).withAlpha ((juce::uint8) (label.isEnabled() ? 0xff : 0x66)));
    g.setFont (getLabelFont (label));
    // At most two lines, squeezed horizontally to no less than 90% before the text is cut.
    g.drawFittedText (label.getText(), label.getLocalBounds(), label.getJustificationType(), 2, 0.9f);
}

juce::Font BrevaneLNF::getLabelFont (juce::Label& label)
{
    // Keeps the label's own height but swaps in the default sans-serif face.
    return faceFont (label.getFont().getHeight(), false);
}

void BrevaneLNF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                   float startAngle, float endAngle, juce::Slider& slider)
{
    const auto& t = bv::theme();
    const auto& props = slider.getProperties();
    // Properties are vars, so they are read as double and then narrowed to float.
    const auto pos = props.contains ("animPos") ? (float) (double) props["animPos"] : sliderPos;
    const auto glow = props.contains ("glow") ? (float) (double) props["glow"] : 0.0f;

    // Inset 4 px on every side; the radius is half the shorter side.
    const juce::Rectangle<float> area { (float) x + 4.0f, (float) y + 4.0f, juce::jmax ((float) width - 8.0f, 0.0f),
                                        juce::jmax ((float) height - 8.0f, 0.0f) };
    const auto rad = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;
    const auto cx = area.getCentreX(), cy = area.getCentreY();
    const juce::Point<float> centre { cx, cy };
    const auto accentColour = slider.findColour (juce::Slider::rotarySliderFillColourId);
    // Linear between the start and end angles, following pos rather than sliderPos when animPos is
    // set.
    const auto angle = startAngle + pos * (endAngle - startAngle);
    const auto ea = slider.isEnabled() ? 1.0f : disabledAlpha;

    // Track and value arc.
    const auto thickness = juce::jmax (0.1f * rad, 3.0f);
    const juce::PathStrokeType arcStroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path track;
    track.addCentredArc (cx, cy, 0.95f * rad, 0.95f * rad, 0.0f, startAngle, endAngle, true);
    g.setColour (at (t.track, ea));
    g.strokePath (track, arcStroke);

    juce::Path value;
    value.addCentredArc (cx, cy, 0.95f * rad, 0.95f * rad, 0.0f, startAngle, angle, true);
    // A wide, faint underlay 2.4 times the track thickness; its opacity rises from 0.18 with glow,
    // then the solid arc goes over it.
    g.setColour (at (accentColour, (0.18f + 0.3f * glow) * ea));
    g.strokePath (value, juce::PathStrokeType (2.4f * thickness, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
    g.setColour (at (accentColour, ea));
    g.strokePath (value, arcStroke);

    // Body with its two shadows, knurls and rim.
    const auto R = 0.78f * rad;
    const auto body = juce::Rectangle<float> (2.0f * R, 2.0f * R).withCentre (centre);
    const auto night = t.night;
    g.setColour (juce::Colours::black.withAlpha ((night ? 0.55f : 0.22f) * ea));
    g.fillEllipse (body.expanded (0.04f * R).translated (0.0f, 0.14f * R));
    g.setColour (juce::Colours::black.withAlpha ((night ? 0.35f : 0.12f) * ea));
    g.fillEllipse (body.expanded (0.1f * R).translated (0.0f, 0.24f * R));

    g.setGradientFill (juce::ColourGradient (t.capLight.darker (0.1f), cx, body.getY(), t.capDark.darker (0.3f), cx,
                                             body.getBottom(), false));
    g.fillEllipse (body);

    // One knurl at the body's top edge, relative to centre; 36 rotated copies, one every 10°, ring
    // the body.
    const juce::Rectangle<float> knurl { -0.045f * R, -R, 0.09f * R, 0.13f * R };
    const auto knurlCorner = 0.02f * R;

    for (int i = 0; i < knurlCount; ++i)
    {
        const auto a = (float) i * MathConstants<float>::twoPi / (float) knurlCount;
        // Each knurl is drawn twice. A light copy's opacity follows v, and a dark copy 5° further
        // round follows 1 - v, so every ridge looks lit on one side.
        const auto v = 0.5f + 0.5f * std::cos (a + 0.75f * MathConstants<float>::pi);   // lit from the upper left
        g.setColour (juce::Colours::white.withAlpha ((0.15f + 0.45f * v) * ea));
        g.fillPath (rotatedRoundRect (knurl, knurlCorner, a, centre));
        g.setColour (juce::Colours::black.withAlpha ((0.08f + 0.3f * (1.0f - v)) * ea));
        g.fillPath (rotatedRoundRect (knurl, knurlCorner, a + juce::degreesToRadians (5.0f), centre));
    }

    g.setColour (at (t.knobRim, 0.9f * ea));
    g.drawEllipse (body, 0.04f * R);

    // Cap.
    const auto r2 = 0.84f * R;
    // The cap sits 16% of R inside the body, so its radius equals r2.
    const auto cap = body.reduced (0.16f * R);
    // A radial gradient centred up-left of the cap, passing through capMid at 55%.
    juce::ColourGradient capFill (t.capLight, cx - 0.4f * r2, cy - 0.5f * r2, t.capDark, cx + 0.6f * r2, cy + 0.8f * r2,
                                  true);
    capFill.addColour (0.55, t.capMid);
    g.setGradientFill (capFill);
    g.fillEllipse (cap);

    g.setColour (at (t.shade, 0.5f * ea));
    g.drawEllipse (cap, 0.06f * r2);

    juce::Path rimLight;
    // Arc angles run clockwise from twelve o'clock; 1.15π to 1.85π spans 126° centred on the left
    // side.
    rimLight.addCentredArc (cx, cy, 0.94f * r2, 0.94f * r2, 0.0f, 1.15f * MathConstants<float>::pi,
                            1.85f * MathConstants<float>::pi, true);
    g.setColour (at (t.sheen, 0.7f * ea));
    g.strokePath (rimLight, juce::PathStrokeType (0.05f * r2, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // A specular highlight, much stronger on the studio theme than at night.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((night ? 0.16f : 0.55f) * ea),
                                             cx - 0.35f * r2, cy - 0.55f * r2, juce::Colours::white.withAlpha (0.0f), cx,
                                             cy + 0.2f * r2, true));
    g.fillEllipse (juce::Rectangle<float> (1.2f * r2, 0.8f * r2).withCentre ({ cx - 0.2f * r2, cy - 0.45f * r2 }));

    // Pointer.
    const auto outer = rotatedRoundRect ({ -0.09f * r2, -0.92f * r2, 0.18f * r2, 0.55f * r2 }, 0.09f * r2, angle, centre);
    const auto inner = rotatedRoundRect ({ -0.045f * r2, -0.90f * r2, 0.09f * r2, 0.5f * r2 }, 0.045f * r2, angle, centre);
    g.setColour (juce::Colours::black.withAlpha (0.35f * ea));
    g.fillPath (outer);
    g.setColour (at (accentColour, ea));
    g.fillPath (inner);
    g.setColour (at (accentColour, (0.25f + 0.5f * glow) * ea));
    g.fillPath (outer);
}
