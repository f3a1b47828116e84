/*
 * Builds the two fixed colour sets for bv::Theme and holds the single process-wide record, which
 * starts as the light set. Each list gives the colours in the struct's field order after the night
 * flag, from background first to ledOff last.
 */
#include "widgets/Theme.h"

namespace bv
{
Theme makeLight()
{
    // Aggregate initialisation: the first value is the night flag. Adding or reordering a field in
    // Theme shifts every colour after it.
    return { false,
             juce::Colour (0xffe9e4da), juce::Colour (0xfff6f2ea), juce::Colour (0xffe6e0d4), juce::Colour (0xffc9c0b0),
             juce::Colour (0xe6ffffff), juce::Colour (0x999a9184), juce::Colour (0xff23211d), juce::Colour (0xff7d766b),
             juce::Colour (0xff2f8fd6), juce::Colour (0xff1a5f96), juce::Colour (0xffd98a2b), juce::Colour (0xffa65f14),
             juce::Colour (0xff2a9d78), juce::Colour (0xffcf4a5c), juce::Colour (0xfffdfdfb), juce::Colour (0xffb9b4aa),
             juce::Colour (0xff8f887c), juce::Colour (0xffe8e4dc), juce::Colour (0xffd2cabd), juce::Colour (0xffb6afa3),
             juce::Colour (0xffcfc7ba) };
}

Theme makeNight()
{
    return { true,
             juce::Colour (0xff17181b), juce::Colour (0xff24262b), juce::Colour (0xff1b1c20), juce::Colour (0xff3a3d45),
             juce::Colour (0x1affffff), juce::Colour (0x99000000), juce::Colour (0xffeae4d8), juce::Colour (0xff8d8a83),
             juce::Colour (0xff4fb3ff), juce::Colour (0xff2a7fc4), juce::Colour (0xffffa53a), juce::Colour (0xffc46f12),
             juce::Colour (0xff3fd0a0), juce::Colour (0xffff5d72), juce::Colour (0xff5a5d64), juce::Colour (0xff1e2024),
             juce::Colour (0xff0d0e10), juce::Colour (0xff2e3137), juce::Colour (0xff33363d), juce::Colour (0xff4a4d55),
             juce::Colour (0xff3a3d45) };
}

Theme& theme()
{
    // Created once on the first call. Writers replace it whole through the returned reference.
    static Theme record = makeLight();
    return record;
}
} // namespace bv
