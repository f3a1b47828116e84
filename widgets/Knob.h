#pragma once

#include "widgets/Widget.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace Ovp
{
/** One major scale mark of a knob. */
struct Tick
{
    float position = 0.0f;   // normalised, 0..1
};

/** A knob whose cap is part of the faceplate photo: draws the scale, the name, a gliding pointer,
    the value arc, the hover halo and the disabled dimming around and on top of the cap. An
    invisible slider bound to the parameter takes the mouse, so dragging, double-click reset,
    automation and the value pop-up behave as the framework's slider does.
*/
class Knob : public Widget,
             public juce::Timer
{
public:
    /** The invisible slider; its hit test is the knob's circle, so corners fall through. */
    class KnobSlider : public juce::Slider
    {
    public:
        bool hitTest (int x, int y) override;

        std::function<bool (int, int)> hitTestFn;
    };

    Knob (Look& lookToUse, juce::RangedAudioParameter& parameter, juce::String nameText, float capRadius,
          float nameOffset, bool lightCapInPhoto);
    ~Knob() override;

    /** Places the knob so that its cap centre lands on (cx, cy) of the parent. */
    void placeAt (float cx, float cy);

    void parentHierarchyChanged() override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    const std::vector<Tick>& getTicks() const noexcept { return ticks; }
    const std::vector<juce::String>& getTickLabels() const noexcept { return tickLabels; }
    juce::Slider& getSlider() noexcept { return *slider; }
    juce::Point<float> getCentre() const noexcept { return centre; }
    float getShown() const noexcept { return shown; }
    float getHover() const noexcept { return hover; }
    const juce::Image& getCache() const noexcept { return cache; }

private:
    float enabledAlpha() const;

    juce::Image cache;
    float cacheScale = 0.0f;
    std::unique_ptr<KnobSlider> slider;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    juce::RangedAudioParameter& param;
    juce::String name;
    std::vector<Tick> ticks;
    std::vector<juce::String> tickLabels;
    float radius;
    float labelOffset;
    bool lightCap;
    float shown = 0.0f;
    float hover = 0.0f;
    bool primed = false;
    juce::Point<float> centre;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace Ovp
