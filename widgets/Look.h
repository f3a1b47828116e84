#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Ovp
{
/** One faceplate skin: the photograph and the colours printed and lit on top of it. Plain data,
    copied into the look whenever the theme changes.
*/
struct Skin
{
    juce::Image photo;                                 // drawn stretched over the whole editor
    bool night = false;                                // selects the night style of engraved text
    juce::Colour legend { 0xff26231e };                // tone 0: main legends
    juce::Colour legendDim { 0xff6f695d };             // tone 1: secondary legends
    juce::Colour legendAccent { 0xff8e4d12 };          // tone 2: accented legends
    juce::Colour scale { 0xff4a463e };                 // tone 3: knob ticks and scale numbers
    juce::Colour glow { 0xfff6a43a };                  // tone 4: knob halo and value arc
    juce::Colour pointerOnLightCap { 0xff14120f };     // pointer on knobs whose photographed cap is light
    juce::Colour pointer { 0xff14120f };               // pointer on every other knob
};

/** The daylight studio faceplate (photo `bv_studio_jpg` once it is embedded). */
Skin studioSkin();

/** The graphite night faceplate (photo `bv_night_jpg` once it is embedded). */
Skin nightSkin();

/** An embedded image by its resource name (e.g. "tube_jpg"), decoded once through the image
    cache; a null image while the resource is not part of the build.
*/
juce::Image embeddedImage (const char* resourceName);

/** Carries the current skin. Whoever assigns `skin` calls sendChangeMessage() afterwards; the
    widgets hear of it asynchronously, so none repaints halfway through a theme switch.
*/
class Look : public juce::ChangeBroadcaster
{
public:
    Skin skin;
};

/** One legend printed on the faceplate. */
struct Text
{
    float x = 0.0f;          // anchor: left edge, centre or right edge according to align
    float y = 0.0f;          // baseline
    juce::String text;
    int style = 0;           // 0 engraved, 1 plate, 2 mono
    float size = 10.0f;      // font height in pixels
    int tone = 0;            // 1 legendDim, 2 legendAccent, 3 scale, 4 glow, anything else legend
    int align = 0;           // 0 left, 1 centred, 2 right
    float tracking = 0.0f;   // extra letter spacing in pixels
    float angle = 0.0f;      // degrees about (x, y), clockwise
    bool doubleStrike = false;
};

/** One line of text with its baseline at y, aligned on its visible glyphs (trailing spaces do
    not count), in the current colour; double strike adds a second pass 0.35 px to the right.
*/
void drawBaseline (juce::Graphics& g, const juce::String& text, const juce::Font& font, float x, float y,
                   int align, bool doubleStrike);

/** A legend as lettering printed into the plate, with every opacity multiplied by alpha. */
void drawEngraved (juce::Graphics& g, const Skin& skin, const Text& text, float alpha);
} // namespace Ovp
