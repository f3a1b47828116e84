#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace bv
{
/** The Mix control: the processed signal times the wet gain plus the untouched (delay-matched)
    signal times the dry gain, each channel alike. Mix sets the wet gain and 1 - Mix the dry one;
    when it moves, both glide to their new values in a straight line over 50 ms. This is JUCE's
    linear dry/wet mixer, operation for operation, without its copy of the dry signal: the ramps
    are stepped in registers and the blend reads the dry signal where it lies. */
class DryWetBlend
{
public:
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
    }

    /** Ends any glide: both gains jump to their targets. */
    void reset() noexcept
    {
        dryVolume.reset (sampleRate, rampSeconds);
        wetVolume.reset (sampleRate, rampSeconds);
    }

    /** 0 is all dry, 1 all wet; values outside are clamped. */
    void setWetMixProportion (float proportion) noexcept
    {
        const float mix = std::clamp (proportion, 0.0f, 1.0f);
        dryVolume.setTargetValue (1.0f - mix);
        wetVolume.setTargetValue (mix);
    }

    /** wet[i] = wet[i] * w + dry[i] * d in both channels, with the gains' glide advancing one
        step per sample. */
    void mix (float* wetLeft, float* wetRight, const float* dryLeft, const float* dryRight, int numSamples) noexcept;

private:
    static constexpr double rampSeconds = 0.05;

    double sampleRate = 44100.0;
    juce::SmoothedValue<float> dryVolume { 0.0f }, wetVolume { 1.0f };
};
} // namespace bv
