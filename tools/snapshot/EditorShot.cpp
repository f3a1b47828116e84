#include "EditorShot.h"

#include "editor/PluginEditor.h"
#include "engine/Parameters.h"
#include "engine/PluginProcessor.h"

#include <functional>

namespace
{
// Enough 33 ms steps for the VU needle, the LEDs, the jewels and the valve to come to rest.
constexpr int settleTicks = 240;

/** Runs the editor's tick and each animated widget's own timer, as the message loop would. */
void settle (BrevaneEditor& editor)
{
    std::function<void (juce::Component&)> runTimers = [&runTimers] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            // The tooltip window follows the real mouse and has no part in the picture.
            if (dynamic_cast<juce::TooltipWindow*> (child) == nullptr)
                if (auto* timer = dynamic_cast<juce::Timer*> (child))
                    timer->timerCallback();

            runTimers (*child);
        }
    };

    for (int i = 0; i < settleTicks; ++i)
    {
        editor.tick();
        runTimers (editor);
    }
}

/** Opens the editor at the given size, lets it settle and paints it whole into g. */
void paintSettledEditor (BrevaneProcessor& processor, int width, int height, juce::Graphics& g)
{
    BrevaneEditor editor (processor);
    editor.setSize (width, height);
    editor.setVisible (true);
    settle (editor);
    editor.paintEntireComponent (g, false);
}

// TUBE + AIR, as the README pictures show it: the knob's arc lit.
constexpr int iconPreset = 13;
} // namespace

juce::Image renderEditor (bool night, float scale, int preset, float meterLevel, float outputLevel,
                          const std::vector<std::pair<juce::String, float>>& settings, juce::String& error)
{
    BrevaneProcessor processor;
    processor.setCurrentProgram (preset);

    for (const auto& [id, value] : settings)
    {
        auto* parameter = processor.apvts.getParameter (id);

        if (parameter == nullptr)
        {
            error = "unknown parameter '" + id + "'";
            return {};
        }

        const auto range = parameter->getNormalisableRange().getRange();

        if (value < range.getStart() || value > range.getEnd())
        {
            error = "value " + juce::String (value) + " for '" + id + "' is outside " + juce::String (range.getStart())
                  + " to " + juce::String (range.getEnd());
            return {};
        }

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    processor.apvts.state.setProperty (bv::StateIDs::dark, night, nullptr);

    // A level of 1 reads as a peak of 0 dBFS; the lamps and valve take it as their 0..1 reading.
    const auto peak = meterLevel;
    processor.inputPeakLeft = peak;
    processor.inputPeakRight = peak * 0.9f;   // a little stereo difference, as real material has
    processor.outputPeakLeft = outputLevel;
    processor.outputPeakRight = outputLevel * 0.9f;
    processor.airActivity = meterLevel;
    processor.tubeGlow = meterLevel;

    const auto width = juce::roundToInt (BrevaneEditor::plateWidth * scale);
    const auto height = juce::roundToInt (BrevaneEditor::plateHeight * scale);
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        paintSettledEditor (processor, width, height, g);
    }

    return image;
}

juce::Image renderIcon (int size)
{
    // The BRIGHTNESS knob of the night faceplate with its scale, in the editor's design units.
    constexpr float knobX = 125.0f, knobY = 170.0f, halfSide = 58.0f;
    constexpr int largest = 512;

    BrevaneProcessor processor;
    processor.setCurrentProgram (iconPreset);
    processor.apvts.state.setProperty (bv::StateIDs::dark, true, nullptr);

    juce::Image image (juce::Image::ARGB, largest, largest, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        juce::Path plate;
        plate.addRoundedRectangle (0.0f, 0.0f, (float) largest, (float) largest, largest * 0.14f);
        g.reduceClipRegion (plate);
        g.addTransform (juce::AffineTransform::translation (halfSide - knobX, halfSide - knobY)
                            .scaled ((float) largest / (2.0f * halfSide)));
        paintSettledEditor (processor, BrevaneEditor::plateWidth, BrevaneEditor::plateHeight, g);
    }

    // Halving step by step keeps the small sizes sharp; the last step lands on the size asked for.
    while (image.getWidth() / 2 >= size)
        image = image.rescaled (image.getWidth() / 2, image.getHeight() / 2, juce::Graphics::highResamplingQuality);

    if (image.getWidth() != size)
        image = image.rescaled (size, size, juce::Graphics::highResamplingQuality);

    return image;
}
