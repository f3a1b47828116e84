#pragma once

#include "widgets/Widget.h"

namespace Ovp
{
/** The needle position (0..1) that reads a level in VU decibels on the meter's scale. */
float vuFrac (float db);

/** A moving-coil VU meter: a mass-and-spring needle over a cached, backlit dial. */
class Vu : public Widget,
           public juce::Timer
{
public:
    explicit Vu (Look& lookToUse);

    void paint (juce::Graphics&) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    float getPosition() const noexcept { return position; }
    float getVelocity() const noexcept { return velocity; }
    const juce::Image& getCache() const noexcept { return cache; }

    /** Needle position 0..1, written by the owner on every editor tick. */
    float target = 0.0f;

private:
    void paintDial (juce::Graphics&, juce::Rectangle<float> dial, juce::Point<float> pivot, float radius) const;

    float position = 0.0f;
    float velocity = 0.0f;
    juce::Image cache;
    float cacheScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vu)
};

/** A horizontal LED bar: green, then amber from 60 % and red from 85 % of its length. */
class Leds : public Widget,
             public juce::Timer
{
public:
    Leds (Look& lookToUse, int ledCount, int ledGap, float rangeInDb);

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    /** The colour of LED i in the current style. */
    juce::Colour ledColour (int index) const;

    /** How many LEDs the shown level lights. */
    int litCount() const;

    float getLevel() const noexcept { return level; }

    int count;
    int gap;
    int style = 0;        // 0 green/amber/red, 1 orange/yellow/red
    float rangeDb;
    float target = 0.0f;  // lit fraction 0..1, written by the owner

private:
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Leds)
};
} // namespace Ovp
