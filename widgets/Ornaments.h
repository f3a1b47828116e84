#pragma once

#include "widgets/Widget.h"

namespace Ovp
{
/** A window onto the photographed valve, its filament glowing with the drive. */
class TubeWindow : public Widget,
                   public juce::Timer
{
public:
    TubeWindow (Look& lookToUse, juce::Image valvePhoto);

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    float getGlowLevel() const noexcept { return glowLevel; }

    juce::Image photo;
    float target = 0.5f;   // glow 0..1, written by the owner

private:
    float glowLevel = 0.5f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TubeWindow)
};

/** A round jewel pilot lamp that fades in and out. */
class Jewel : public Widget,
              public juce::Timer
{
public:
    Jewel (Look& lookToUse, juce::Colour lensColour);

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    float getLevel() const noexcept { return level; }

    juce::Colour colour;
    bool lit = false;   // written by the owner

private:
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Jewel)
};
} // namespace Ovp
