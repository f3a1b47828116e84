// The whole chain's small-signal response against the filter designs computed independently in
// double precision. The oversampling filters are divided out by measuring the Mix = 0 path, which
// runs through the same pair.

#include "DspTestHelpers.h"
#include "ProcessorHelpers.h"

#include <array>
#include <memory>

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

using Stereo = std::array<std::vector<float>, 2>;

/** Runs left and right through a prepared processor in host blocks; returns both outputs. */
Stereo render (BrevaneProcessor& p, const Stereo& input)
{
    Stereo output { std::vector<float> (input[0].size()), std::vector<float> (input[1].size()) };
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (size_t start = 0; start + blockSize <= input[0].size(); start += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input[(size_t) ch].data() + start, blockSize);

        p.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            std::copy (block.getReadPointer (ch), block.getReadPointer (ch) + blockSize, output[(size_t) ch].data() + start);
    }

    return output;
}

/** The complex amplitude at the test frequency over the measuring window. */
std::complex<double> componentAt (const std::vector<float>& x, double frequency)
{
    return bvtest::component (x, (size_t) settle, (size_t) window, frequency, rate);
}

/** A prepared processor in AIR with brightness, warmth and phone translate at 0, then the given
    values. Left so, its wet path for a mono signal is the oversampling pair alone (in AIR the
    depth is held at 0, and a mono signal has no side for the side high-pass to touch). */
std::unique_ptr<BrevaneProcessor> processorInAir (std::initializer_list<std::pair<const char*, float>> values)
{
    auto p = std::make_unique<BrevaneProcessor>();
    setValue (*p, bv::ParamIDs::brightness, 0.0f);
    setValue (*p, bv::ParamIDs::warmth, 0.0f);
    setValue (*p, bv::ParamIDs::phoneTranslate, 0.0f);

    for (const auto& [id, value] : values)
        setValue (*p, id, value);

    p->setRateAndBufferSizeDetails (rate, blockSize);
    p->prepareToPlay (rate, blockSize);
    return p;
}

double phaseDegrees (std::complex<double> ratio)
{
    return std::arg (ratio) * 180.0 / bvtest::pi;
}

/** Magnitude of the output at the test frequency for a mono-compatible (left = right) sine. */
double outputMagnitude (const Settings& s, float mix, double frequency)
{
    BrevaneProcessor p;
    setValue (p, bv::ParamIDs::mode, s.mode);
    setValue (p, bv::ParamIDs::brightness, s.brightness);
    setValue (p, bv::ParamIDs::warmth, s.warmth);
    setValue (p, bv::ParamIDs::tubeDrive, s.drive);
    setValue (p, bv::ParamIDs::tubeBias, s.bias);
    setValue (p, bv::ParamIDs::tubeTone, s.tone);
    setValue (p, bv::ParamIDs::tubeMix, s.tubeMix);
    setValue (p, bv::ParamIDs::depth, s.depth);
    setValue (p, bv::ParamIDs::mix, mix);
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

TEST (ChainResponse, TheProcessedSignalLinesUpWithTheBypassedOne)
{
    // The bypass fades to the input delayed by the reported latency. The processed signal has to
    // arrive with that same delay, or the fade combs: here the processed path is the oversampling
    // pair alone, so its output and the bypassed one must agree in level and phase.
    const auto latency = processorInAir ({})->getLatencySamples();
    ASSERT_GT (latency, 0);

    struct Case
    {
        double frequency, phaseToleranceDegrees;
    };

    // One sample of delay is 0.75 degrees at 100 Hz, 7.5 at 1 kHz and 22.5 at 3 kHz. Higher up,
    // the half-band filters' own phase leaves that of a pure delay (by 2 degrees at 5 kHz and 19
    // at 10 kHz): a property of the filters that the reported latency cannot express.
    const Case cases[] = { { 100.0, 0.1 }, { 1000.0, 0.5 }, { 3000.0, 2.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.frequency) + " Hz");
        const auto tone = bvtest::sine (c.frequency, rate, (size_t) (settle + window), amplitude);
        const Stereo input { tone, tone };

        const auto processed = render (*processorInAir ({}), input);
        const auto bypassed = render (*processorInAir ({ { bv::ParamIDs::bypass, 1.0f } }), input);
        const auto ratio = componentAt (processed[0], c.frequency) / componentAt (bypassed[0], c.frequency);

        EXPECT_NEAR (bvtest::toDb (std::abs (ratio)), 0.0, 0.01);
        EXPECT_NEAR (phaseDegrees (ratio), 0.0, c.phaseToleranceDegrees);
    }
}

TEST (ChainResponse, PhoneCheckPlaysTheMonoSumThroughItsFourFilters)
{
    // What reaches the phone check is the output with the check off; with it on, both channels
    // carry the average of that left and right through two 380 Hz high-passes, the 7.5 kHz
    // low-pass and the 1.5 kHz bump (small signals pass its saturation unbent). Left and right
    // differ in level and phase, so a check that played one channel, or not their average,
    // fails as surely as a filter at the wrong frequency.
    const std::vector<bvtest::Section> filters {
        { bvtest::Kind::highPass, 380.0, 0.8 },
        { bvtest::Kind::highPass, 380.0, 0.8 },
        { bvtest::Kind::lowPass, 7500.0, 0.7 },
        { bvtest::Kind::peaking, 1500.0, 1.2, 3.0 },
    };

    constexpr size_t rightLag = 7; // samples

    for (double f : { 100.0, 240.0, 380.0, 1000.0, 1500.0, 3200.0, 7500.0, 12000.0 })
    {
        SCOPED_TRACE (juce::String (f) + " Hz");
        const auto length = (size_t) (settle + window);
        const auto lagged = bvtest::sine (f, rate, length + rightLag, 0.5 * amplitude);
        const Stereo input { bvtest::sine (f, rate, length, amplitude),
                             std::vector<float> (lagged.begin() + (std::ptrdiff_t) rightLag, lagged.end()) };

        const auto reaching = render (*processorInAir ({ { bv::ParamIDs::brightness, 0.35f } }), input);
        const auto checked = render (*processorInAir ({ { bv::ParamIDs::brightness, 0.35f }, { bv::ParamIDs::phoneCheck, 1.0f } }), input);

        const auto monoSum = 0.5 * (componentAt (reaching[0], f) + componentAt (reaching[1], f));
        const auto measured = componentAt (checked[0], f) / monoSum;
        const auto expected = bvtest::chainResponse (filters, rate, f);

        EXPECT_NEAR (bvtest::toDb (std::abs (measured)), bvtest::toDb (std::abs (expected)), 0.05);
        EXPECT_NEAR (phaseDegrees (measured / expected), 0.0, 0.5);
        EXPECT_TRUE (checked[0] == checked[1]);
    }
}
