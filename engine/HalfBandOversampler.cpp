#include "engine/HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

namespace bv
{
namespace
{
// The framework's parameters for the first stage of a maximum-quality half-band IIR oversampler,
// written as it writes them so the designs come out the same.
const float upTransitionWidth = 0.10f * 0.5f;
const float upStopbandDb = -90.0f + 10.0f * 0.0f;
const float downTransitionWidth = 0.12f * 0.5f;
const float downStopbandDb = -75.0f + 10.0f * 0.0f;

constexpr int thiranMaximumDelay = 8; // the framework's delay line length, which bounds the delay

std::vector<float> allpassCoefficients (float transitionWidth, float stopbandDb)
{
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (
        transitionWidth, stopbandDb);
    std::vector<float> coefficients;

    for (int i = 0; i < structure.directPath.size(); ++i)
        coefficients.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);

    // The delayed path's first section is the pure delay of the polyphase structure.
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        coefficients.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    return coefficients;
}

/** One first-order allpass section per lane, as the framework writes it. */
inline Stereo allpass (Stereo input, Stereo alpha, Stereo& state) noexcept
{
    const Stereo output = alpha * input + state;
    state = input - alpha * output;
    return output;
}

/** The coefficients of step s of a path pair: direct section s in the first two lanes, delayed
    section s in the other two (or 0 where that path has no such section). */
Stereo stepAlphas (const std::vector<float>& coefficients, int s)
{
    const int numStages = (int) coefficients.size();
    const int directStages = numStages - numStages / 2;
    const float direct = s < directStages ? coefficients[(size_t) s] : 0.0f;
    const float delayed = directStages + s < numStages ? coefficients[(size_t) (directStages + s)] : 0.0f;
    return Stereo::ofTwoPairs (direct, direct, delayed, delayed);
}
} // namespace

const HalfBandOversampler::Design& HalfBandOversampler::design()
{
    static const Design d = [] {
        Design result;
        result.up = allpassCoefficients (upTransitionWidth, upStopbandDb);
        result.down = allpassCoefficients (downTransitionWidth, downStopbandDb);

        // The framework derives the latency from the phase of the equivalent high-order filter;
        // a probe without the fractional delay reports exactly that number.
        const juce::dsp::Oversampling<float> probe (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                    true, false);
        result.latency = probe.getLatencyInSamples();
        return result;
    }();

    return d;
}

void HalfBandOversampler::prepare (int maxBlock)
{
    const auto& d = design();
    jassert ((int) d.up.size() == upPairedSteps * 2 + 1 && (int) d.down.size() == downSteps * 2);

    for (int s = 0; s < upSteps; ++s)
        upAlpha[s] = stepAlphas (d.up, s);

    for (int s = 0; s < downSteps; ++s)
        downAlpha[s] = stepAlphas (d.down, s);

    // The fractional delay that rounds the latency up to whole samples, a first-order Thiran
    // allpass, set up as the framework's delay line sets it.
    float fractionalDelay = 1.0f - (d.latency - std::floor (d.latency));

    if (juce::approximatelyEqual (fractionalDelay, 1.0f))
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;

    const float delay = juce::jlimit (0.0f, (float) thiranMaximumDelay, fractionalDelay);
    int delayInt = (int) std::floor (delay);
    float delayFrac = delay - (float) delayInt;

    if (delayFrac < 0.618f && delayInt >= 1)
    {
        delayFrac++;
        delayInt--;
    }

    // Past the adjustment above the whole part is always 0: the output mixes the current and the
    // previous input.
    jassert (delayInt == 0);
    thiranAlpha = (1 - delayFrac) / (1 + delayFrac);
    useThiran = fractionalDelay > 0.0f && ! juce::approximatelyEqual (delayFrac, 0.0f);
    latency = d.latency + fractionalDelay;

    const auto upSize = 2 * (size_t) std::max (1, maxBlock);

    for (auto* buffer : { &upL, &upR, &dryUpL, &dryUpR })
        buffer->assign (upSize, 0.0f);

    reset();
}

void HalfBandOversampler::reset() noexcept
{
    std::fill_n (upState, upSteps, Stereo::both (0.0f));
    std::fill_n (wetState, downSteps, Stereo::both (0.0f));
    std::fill_n (dryState, downSteps, Stereo::both (0.0f));

    pairDelay = thiranInput = thiranOutput = Stereo::both (0.0f);
}

void HalfBandOversampler::processUp (const float* left, const float* right, int n) noexcept
{
    Stereo state[upSteps];
    std::copy_n (upState, upSteps, state);
    float* outLeft = upL.data();
    float* outRight = upR.data();

    for (int i = 0; i < n; ++i)
    {
        Stereo x = Stereo::ofTwoPairs (left[i], right[i], left[i], right[i]);

        for (int s = 0; s < upPairedSteps; ++s)
            x = allpass (x, upAlpha[s], state[s]);

        const Stereo delayed = x;
        const Stereo direct = allpass (x, upAlpha[upPairedSteps], state[upPairedSteps]);

        float directLanes[4], delayedLanes[4];
        direct.toLanes (directLanes);
        delayed.toLanes (delayedLanes);
        outLeft[2 * i] = directLanes[0];
        outLeft[2 * i + 1] = delayedLanes[2];
        outRight[2 * i] = directLanes[1];
        outRight[2 * i + 1] = delayedLanes[3];
    }

    for (int s = 0; s < upSteps; ++s)
        upState[s] = snapToZero (state[s]);

    std::copy_n (outLeft, 2 * n, dryUpL.data());
    std::copy_n (outRight, 2 * n, dryUpR.data());
}

void HalfBandOversampler::processDown (float* wetLeft, float* wetRight, float* dryLeft, float* dryRight, int n) noexcept
{
    Stereo wet[downSteps], dry[downSteps];
    std::copy_n (wetState, downSteps, wet);
    std::copy_n (dryState, downSteps, dry);
    Stereo lastDelayed = pairDelay, lastInput = thiranInput, lastOutput = thiranOutput;
    const Stereo alpha = Stereo::both (thiranAlpha);
    const float* wetUpL = upL.data();
    const float* wetUpR = upR.data();
    const float* dryInL = dryUpL.data();
    const float* dryInR = dryUpR.data();

    for (int i = 0; i < n; ++i)
    {
        // Even samples take the direct path, odd ones the delayed path.
        Stereo w = Stereo::ofTwoPairs (wetUpL[2 * i], wetUpR[2 * i], wetUpL[2 * i + 1], wetUpR[2 * i + 1]);
        Stereo y = Stereo::ofTwoPairs (dryInL[2 * i], dryInR[2 * i], dryInL[2 * i + 1], dryInR[2 * i + 1]);

        for (int s = 0; s < downSteps; ++s)
        {
            w = allpass (w, downAlpha[s], wet[s]);
            y = allpass (y, downAlpha[s], dry[s]);
        }

        // (wet left, wet right, dry left, dry right) from here on.
        const Stereo direct = Stereo::pair (w, y);
        Stereo out = (lastDelayed + direct) * 0.5f;
        lastDelayed = Stereo::upperPairs (w, y);

        if (useThiran)
        {
            const Stereo delayed = lastInput + alpha * (out - lastOutput);
            lastInput = out;
            lastOutput = delayed;
            out = delayed;
        }

        float lanes[4];
        out.toLanes (lanes);
        wetLeft[i] = lanes[0];
        wetRight[i] = lanes[1];
        dryLeft[i] = lanes[2];
        dryRight[i] = lanes[3];
    }

    for (int s = 0; s < downSteps; ++s)
    {
        wetState[s] = snapToZero (wet[s]);
        dryState[s] = snapToZero (dry[s]);
    }

    pairDelay = lastDelayed;
    thiranInput = lastInput;
    thiranOutput = lastOutput;
}
} // namespace bv
