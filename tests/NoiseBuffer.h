#pragma once

// The test signal most suites feed through the effect.

#include <juce_audio_basics/juce_audio_basics.h>

namespace testing_support
{
/** White noise in [-level, level), the same for the same seed. */
inline juce::AudioBuffer<float> noise (int numChannels, int numSamples, float level, int seed = 1)
{
    juce::AudioBuffer<float> audio (numChannels, numSamples);
    juce::Random random (seed);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (ch, i, level * (2.0f * random.nextFloat() - 1.0f));

    return audio;
}
} // namespace testing_support
