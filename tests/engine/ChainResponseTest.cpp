// The whole chain's small-signal response against the filter designs computed independently in
// double precision. The oversampling filters are divided out by measuring the Mix = 0 path, which
// runs through the same pair.

#include "DspTestHelpers.h"
#include "ProcessorHelpers.h"

using namespace testing_support;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480;
constexpr double amplitude = 1.0e-3;
constexpr int settle = 19200;  // 0.4 s: every glide has settled
constexpr int window = 9600;   // 0.2 s: every test frequency, a multiple of 5 Hz, fits whole cycles

const double frequencies[] = { 40, 100, 240, 500, 1000, 3200, 4200, 8500, 12000, 15000 };

struct Settings
{
    const char* name;
    float mode, brightness, warmth, drive, bias, tone, tubeMix, depth;
};

/** Magnitude of the output at the test frequency for a mono-compatible (left = right) sine. */
double outputMagnitude (const Settings& s, float mix, double frequency)
{
    BrevaneProcessor p;
    setValue (p, "mode", s.mode);
    setValue (p, "brightness", s.brightness);
    setValue (p, "warmth", s.warmth);
    setValue (p, "tubeDrive", s.drive);
    setValue (p, "tubeBias", s.bias);
    setValue (p, "tubeTone", s.tone);
    setValue (p, "tubeMix", s.tubeMix);
    setValue (p, "depth", s.depth);
    setValue (p, "mix", mix);
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);

    const auto input = bvtest::sine (frequency, rate, (size_t) (settle + window), amplitude);
    std::vector<float> output (input.size());
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (size_t start = 0; start < input.size(); start += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input.data() + start, blockSize);

        p.processBlock (block, midi);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + blockSize, output.data() + start);
    }

    return std::abs (bvtest::component (output, (size_t) settle, (size_t) window, frequency, rate));
}

/** What the designs say: valve stage (linearised at silence) at twice the rate, air band, and the
    mid low shelf of the depth section (a mono signal has no side). */
double expectedGainDb (const Settings& s, double frequency)
{
    using bvtest::Kind;
    using bvtest::Section;

    const std::vector<Section> air {
        { Kind::highShelf, 8500.0, 0.75, 15.0 * s.brightness }, { Kind::peaking, 4200.0, 0.9, 3.0 * s.brightness },
        { Kind::lowShelf, 240.0, 0.8, 8.0 * s.warmth }, { Kind::peaking, 3200.0, 1.2, -2.5 * s.warmth },
    };

    auto h = bvtest::chainResponse (air, rate, frequency);

    if (s.mode >= 0.5f)
    {
        const double g = std::pow (10.0, (double) s.drive);
        const double o = 0.45 * s.bias;
        const double slope = g * (1.0 - std::tanh (o) * std::tanh (o)) * 0.6 / std::tanh (0.6 * g);
        const double tilt = ((double) s.tone - 0.5) * 8.0;
        const std::vector<Section> tone {
            { Kind::lowPass, 16000.0, 0.6 }, { Kind::lowShelf, 500.0, 0.7, -tilt }, { Kind::highShelf, 3000.0, 0.7, tilt },
        };
        const auto wet = slope * bvtest::dcBlockerResponse (2.0 * rate, frequency)
                       * bvtest::chainResponse (tone, 2.0 * rate, frequency);
        h *= (1.0 - s.tubeMix) + (double) s.tubeMix * wet;
        h *= bvtest::chainResponse ({ { Kind::lowShelf, 110.0, 0.8, 2.0 * s.depth } }, rate, frequency);
    }

    return bvtest::toDb (std::abs (h));
}
} // namespace

TEST (ChainResponse, MatchesTheDesignsFrom40HzTo15kHz)
{
    const Settings cases[] = {
        { "AIR, defaults", 0.0f, 0.35f, 0.25f, 0.3f, 0.55f, 0.5f, 1.0f, 0.35f },
        { "AIR, full brightness and warmth", 0.0f, 1.0f, 1.0f, 0.3f, 0.55f, 0.5f, 1.0f, 0.35f },
        { "TUBE + AIR, defaults", 1.0f, 0.35f, 0.25f, 0.3f, 0.55f, 0.5f, 1.0f, 0.35f },
        { "TUBE + AIR, bright tone, hot drive, half mix, full depth", 1.0f, 0.6f, 0.4f, 0.8f, 0.2f, 1.0f, 0.5f, 1.0f },
        { "TUBE + AIR, dark tone", 1.0f, 0.2f, 0.7f, 0.1f, 0.9f, 0.0f, 0.85f, 0.5f },
    };

    for (const auto& s : cases)
    {
        for (double f : frequencies)
        {
            SCOPED_TRACE (juce::String (s.name) + " at " + juce::String (f) + " Hz");
            const auto measured = bvtest::toDb (outputMagnitude (s, 1.0f, f) / outputMagnitude (s, 0.0f, f));
            EXPECT_NEAR (measured, expectedGainDb (s, f), 0.05);
        }
    }
}
