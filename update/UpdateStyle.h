#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovupdate
{
/** The colours, font, corner radius and caption a host gives its update pill and details panel,
    so that both wear the host's look. The defaults are the maker's orange on a dark card. */
struct Style
{
    juce::Colour pillFill { 0xffe8702a };      // pill background
    juce::Colour pillText { 0xffffffff };      // pill text, DOWNLOAD text
    juce::Colour panelFill { 0xff1c1a18 };     // details card
    juce::Colour panelText { 0xffede6d8 };     // headline and notes
    juce::Colour dimText { 0xff9a9186 };       // second line, SKIP and close buttons
    juce::Colour accent { 0xffe8702a };        // accent bar, bullets, DOWNLOAD fill

    /** Every text uses this font; each use sets its own height. */
    juce::Font font { juce::FontOptions (11.0f, juce::Font::bold) };

    float radius = 4.0f;
    juce::String label { "UPDATE" };
};
} // namespace ovupdate
