// Mix must keep the framework dry/wet mixer's bits (every session saved so far sounds by them):
// held, jumping before a glide has ended, landing on the ends, across block sizes and a reset.

#include "engine/DryWetBlend.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
// Compares the raw bytes rather than the values, so 0.0 and -0.0 count as different; any drift in
// rounding shows up.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

TEST (DryWetBlend, GivesTheFrameworkMixersBits)
{
    constexpr int maxBlock = 512;

    for (double sampleRate : { 44100.0, 96000.0 })
    {
        // The reference is the framework's own mixer, set to the linear rule, which is the
        // behaviour the blend has to reproduce bit for bit.
        juce::dsp::DryWetMixer<float> reference;
        reference.prepare ({ sampleRate, (juce::uint32) maxBlock, 2 });
        reference.setMixingRule (juce::dsp::DryWetMixingRule::linear);
        reference.reset();
        bv::DryWetBlend ours;
        ours.prepare (sampleRate);

        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f), unit (0.0f, 1.0f);
        std::uniform_int_distribution<int> blockSizes (1, maxBlock);
        juce::AudioBuffer<float> wet (2, maxBlock), dry (2, maxBlock), oursWet (2, maxBlock);

        // Mix targets per block: held, new ones mid-glide, the ends, and out of range (clamped).
        const float targets[] = { 1.0f, 1.0f, 0.3f, 0.31f, 0.0f, 0.0f, 0.75f, 1.0f, 1.4f, -0.2f, 0.5f, 0.5f, 0.5f };

        for (int block = 0; block < 200; ++block)
        {
            // Block lengths are random between 1 and 512, so glides end at arbitrary points within
            // a block.
            const int n = blockSizes (random);

            // Both mixers are reset at block 120, which checks that they restart identically
            // partway through the run.
            if (block == 120)
            {
                reference.reset();
                ours.reset();
            }

            // Every third block takes the next scripted target (block 9 gets targets[3] = 0.31);
            // the other blocks take a random target in [0, 1).
            const float target = block % 3 == 0 ? targets[(block / 3) % std::size (targets)] : unit (random);

            // Blocks where block % 4 == 1 set no target, so a glide already under way carries on
            // across the block boundary.
            if (block % 4 != 1)
            {
                // Only the reference receives the clamped value, so the blend has to clamp 1.4 and
                // -0.2 by itself.
                reference.setWetMixProportion (juce::jlimit (0.0f, 1.0f, target));
                ours.setWetMixProportion (target);
            }

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    wet.setSample (ch, i, noise (random));
                    dry.setSample (ch, i, noise (random));
                    // The wet samples are copied before mixing because both mixers write their
                    // result into their own wet buffer.
                    oursWet.setSample (ch, i, wet.getSample (ch, i));
                }

            // The reference takes the dry block first and then mixes into wet.
            reference.pushDrySamples (juce::dsp::AudioBlock<float> (dry).getSubBlock (0, (size_t) n));
            reference.mixWetSamples (juce::dsp::AudioBlock<float> (wet).getSubBlock (0, (size_t) n));
            ours.mix (oursWet.getWritePointer (0), oursWet.getWritePointer (1), dry.getReadPointer (0),
                      dry.getReadPointer (1), n);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (sameBits (wet.getSample (ch, i), oursWet.getSample (ch, i)))
                        << sampleRate << " Hz, block " << block << ", channel " << ch << ", sample " << i;
        }
    }
}
} // namespace
