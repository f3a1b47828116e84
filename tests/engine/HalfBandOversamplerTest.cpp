// The chain's oversampler must give exactly the framework oversampler's bits (the sound of every
// session saved so far depends on them): the same upsampled signal, the same wet and dry signals
// back down, the same latency, across block sizes, resets and signals that fade into the range
// where the filter states are snapped to zero.

#include "engine/HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace
{
// Both oversamplers are prepared for this block size, and the test draws block lengths from 1 up
// to it, so every hop fits the buffers sized here.
constexpr int maxBlock = 512;

std::unique_ptr<juce::dsp::Oversampling<float>> frameworkOversampler()
{
    // Two channels and one stage (a factor of 2^1), with the polyphase half-band IIR, maximum
    // quality and integer latency; every output count below is therefore 2 * n.
    auto o = std::make_unique<juce::dsp::Oversampling<float>> (
        2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    o->initProcessing (maxBlock);
    return o;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

/** Something nonlinear done to the upsampled signal, so wet and dry differ. */
float shape (float x)
{
    return x - 0.3f * x * x * x;
}

struct Signal
{
    const char* name;
    float level;      // peak of the noise
    float fadePerHop; // the level is multiplied by this after every block
};

// Two framework instances are needed because one upsampled signal is shaped before coming down
// (wet) and the other comes down unchanged (dry), while ours returns both from a single pass.
void expectSameAsFramework (const Signal& signal, bool flushDenormals)
{
    auto wetReference = frameworkOversampler();
    auto dryReference = frameworkOversampler();
    bv::HalfBandOversampler ours;
    ours.prepare (maxBlock);

    std::mt19937 random (17);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::uniform_int_distribution<int> blockSizes (1, maxBlock);
    juce::AudioBuffer<float> input (2, maxBlock), wet (2, maxBlock), dry (2, maxBlock);
    juce::AudioBuffer<float> oursWet (2, maxBlock), oursDry (2, maxBlock);
    float level = signal.level;

    // The optional keeps the denormal flushing in force until the function returns, so it covers
    // every hop, including the reset.
    const std::optional<juce::ScopedNoDenormals> noDenormals =
        flushDenormals ? std::optional<juce::ScopedNoDenormals> (std::in_place) : std::nullopt;

    for (int hop = 0; hop < 120; ++hop)
    {
        SCOPED_TRACE (hop);

        // All three are reset on the same hop, so their states stay in step afterwards.
        if (hop == 60) // a host re-preparing mid-way
        {
            wetReference->reset();
            dryReference->reset();
            ours.reset();
        }

        // Every third hop uses a full block; the rest use a random length from 1 to maxBlock.
        const int n = hop % 3 == 0 ? maxBlock : blockSizes (random);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                input.setSample (ch, i, level * noise (random));

        // The fade is applied after filling, so the first hop plays at the signal's starting
        // level.
        level *= signal.fadePerHop;

        // The whole buffers are copied, but only the first n samples are processed, through the
        // sub-blocks below.
        wet.makeCopyOf (input, true);
        dry.makeCopyOf (input, true);
        auto wetBlock = juce::dsp::AudioBlock<float> (wet).getSubBlock (0, (size_t) n);
        auto dryBlock = juce::dsp::AudioBlock<float> (dry).getSubBlock (0, (size_t) n);
        auto wetUp = wetReference->processSamplesUp (wetBlock);
        // The dry reference's upsampled block is left as it is, so its downsampling gives the dry
        // signal.
        dryReference->processSamplesUp (dryBlock);

        ours.processUp (input.getReadPointer (0), input.getReadPointer (1), n);

        for (int ch = 0; ch < 2; ++ch)
        {
            const float* mine = ch == 0 ? ours.upLeft() : ours.upRight();
            float* theirs = wetUp.getChannelPointer ((size_t) ch);

            for (int i = 0; i < 2 * n; ++i)
                ASSERT_TRUE (sameBits (mine[i], theirs[i])) << "up, channel " << ch << ", sample " << i;

            // The shape is applied in place to both sides, and only after the bit check, so the
            // downsampling compares wet paths fed identical input.
            for (int i = 0; i < 2 * n; ++i)
            {
                theirs[i] = shape (theirs[i]);
                (ch == 0 ? ours.upLeft() : ours.upRight())[i] = shape (mine[i]);
            }
        }

        wetReference->processSamplesDown (wetBlock);
        dryReference->processSamplesDown (dryBlock);
        ours.processDown (oursWet.getWritePointer (0), oursWet.getWritePointer (1), oursDry.getWritePointer (0),
                          oursDry.getWritePointer (1), n);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE (sameBits (oursWet.getSample (ch, i), wet.getSample (ch, i)))
                    << "wet, channel " << ch << ", sample " << i;
                ASSERT_TRUE (sameBits (oursDry.getSample (ch, i), dry.getSample (ch, i)))
                    << "dry, channel " << ch << ", sample " << i;
            }
    }
}
} // namespace

TEST (HalfBandOversampler, GivesTheFrameworksBitsUpAndDownWetAndDry)
{
    // 1.0e-3 times 0.6 per hop falls below 1e-8 after about 23 hops, so later hops run through the
    // snap range and then near silence.
    const Signal signals[] = {
        { "full scale", 1.0f, 1.0f },
        { "loud, past full scale", 8.0f, 1.0f },
        { "fading through the snap range into silence", 1.0e-3f, 0.6f },
        { "near the snap threshold", 3.0e-8f, 1.0f },
    };

    for (const auto& signal : signals)
        for (bool flushDenormals : { true, false })
        {
            SCOPED_TRACE (juce::String (signal.name) + (flushDenormals ? ", denormals flushed" : ""));
            expectSameAsFramework (signal, flushDenormals);
        }
}

TEST (HalfBandOversampler, ReportsTheFrameworksWholeSampleLatency)
{
    bv::HalfBandOversampler ours;
    ours.prepare (maxBlock);
    // The latency is compared as float bits, and it must also be a whole number, as the
    // integer-latency option promises.
    const float expected = frameworkOversampler()->getLatencyInSamples();

    EXPECT_TRUE (sameBits (ours.getLatencyInSamples(), expected));
    EXPECT_EQ (expected, std::round (expected));
}
