#pragma once

#include "DrawingHelpers.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace testing_support
{
/** A processor with a parameter tree of the test's choosing, for widgets bound to real parameters. */
class KitProcessor : public NullProcessor
{
public:
    explicit KitProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : apvts (*this, nullptr, "KIT", std::move (layout))
    {
    }

    juce::RangedAudioParameter& param (const juce::String& id) { return *apvts.getParameter (id); }

    juce::AudioProcessorValueTreeState apvts;
};

/** Counts begun and ended change gestures of every parameter of a processor. */
struct GestureCounter : juce::AudioProcessorListener
{
    explicit GestureCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }

    juce::AudioProcessor& processor;
    int begun = 0, ended = 0, changes = 0;
};

/** Put on a top-level component, it counts the repaint requests arriving from everything inside
    it. No window is needed, so nothing is actually drawn.
*/
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++requests; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++requests; return true; }
    void releaseResources() override {}

    int requests = 0;
};

/** A left-button mouse event at a point of a component, as the mouse source would deliver it. */
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, now,
                             position, now, clicks, false);
}

/** Number of pixels whose colour is exactly the given one. */
inline int countPixels (const juce::Image& image, juce::Colour colour)
{
    int n = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y) == colour ? 1 : 0;

    return n;
}

/** Number of pixels that differ between two images of the same size. */
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return n;
}

/** The bounds of all pixels with any opacity. */
inline juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    juce::Rectangle<int> area;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });

    return area;
}
} // namespace testing_support
