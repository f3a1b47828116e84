#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The same stereo noise for every benchmark, handed out block by block (a loop of 64 blocks, so it
    stays in cache like a host's buffers do). */
class NoiseSource
{
public:
    explicit NoiseSource (int blockSizeToUse) : blockSize (blockSizeToUse), noise (2, blockSizeToUse * 64)
    {
        juce::Random random (5);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (ch, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
    }

    void fillNextBlock (juce::AudioBuffer<float>& block)
    {
        block.copyFrom (0, 0, noise, 0, position, blockSize);
        block.copyFrom (1, 0, noise, 1, position, blockSize);
        position = (position + blockSize) % noise.getNumSamples();
    }

private:
    int blockSize;
    juce::AudioBuffer<float> noise;
    int position = 0;
};
