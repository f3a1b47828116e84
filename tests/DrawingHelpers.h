#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace testing_support
{
/** A processor that does nothing, for editor frames under test. */
class NullProcessor : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::processBlock;

    const juce::String getName() const override { return "Null"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** Draws into a cleared software image of the given logical size at a physical pixel scale. */
inline juce::Image renderWith (int width, int height, const std::function<void (juce::Graphics&)>& draw,
                               float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                       juce::roundToInt ((float) height * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return image;
}

/** Paints a component and its children the way its peer would, at a physical pixel scale. */
inline juce::Image renderComponent (juce::Component& c, float scale = 1.0f)
{
    return renderWith (c.getWidth(), c.getHeight(), [&c] (juce::Graphics& g) { c.paintEntireComponent (g, false); },
                       scale);
}

inline int maxAlpha (const juce::Image& image)
{
    int best = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            best = juce::jmax (best, (int) image.getPixelAt (x, y).getAlpha());

    return best;
}
} // namespace testing_support
