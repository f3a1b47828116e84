#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Ov::Palette
{
/** The house colours, shared by the frame, the look-and-feels and the editor (ARGB). */
inline const juce::Colour orange    { 0xfff56b0f };
inline const juce::Colour ink       { 0xff191613 };
inline const juce::Colour cream     { 0xffe9e8e6 };
inline const juce::Colour greyMid   { 0xff706b63 };
inline const juce::Colour greyLight { 0xffb9b9bd };
inline const juce::Colour labelGrey { 0xff8e8e93 };

/** Flat colour of a wooden cheek when the wood texture cannot be decoded. */
inline const juce::Colour walnut    { 0xff5a3a1e };
} // namespace Ov::Palette
