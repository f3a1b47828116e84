#pragma once

#include "engine/StereoLanes.h"

#include <vector>

namespace bv
{
/** The chain's 2x oversampling: a stereo signal up through a polyphase half-band IIR pair, and two
    stereo signals back down through the same design (the processed one and an unprocessed copy for
    Mix's dry side), each followed by the first-order allpass fractional delay that makes the total
    latency a whole number of samples.

    Per channel the arithmetic is exactly that of juce::dsp::Oversampling<float> built with
    (2 channels, factor 2, filterHalfBandPolyphaseIIR, maximum quality, integer latency): the same
    allpass coefficients, the same operations in the same order, the same snap of the filter states
    to zero after every block. The work is arranged differently: left and right, and the direct
    and delayed paths of the polyphase pair, step together in the four lanes of bv::Stereo, and the
    wet and dry signals go down in one pass.
*/
class HalfBandOversampler
{
public:
    /** Designs the filters (once per process), sizes the buffers for blocks of up to maxBlock host
        samples and clears every state. Not real-time safe. */
    void prepare (int maxBlock);

    /** Clears every filter state and the fractional delays. */
    void reset() noexcept;

    /** The whole latency in host samples, a whole number (the same value JUCE reports). */
    float getLatencyInSamples() const noexcept { return latency; }

    /** Upsamples n host samples of left and right into upLeft()/upRight() (2n samples each) and
        keeps a copy for the dry side. */
    void processUp (const float* left, const float* right, int n) noexcept;

    float* upLeft() noexcept { return upL.data(); }
    float* upRight() noexcept { return upR.data(); }

    /** Downsamples the (processed) up buffers into wetLeft/wetRight and the untouched copy into
        dryLeft/dryRight, n host samples each. */
    void processDown (float* wetLeft, float* wetRight, float* dryLeft, float* dryRight, int n) noexcept;

private:
    struct Design
    {
        std::vector<float> up, down; // the direct path's coefficients, then the delayed path's
        float latency = 0.0f;        // the half-band pair's own latency in host samples
    };

    static const Design& design();

    // The framework's maximum-quality design has seven allpass sections up (four direct, three
    // delayed) and six down (three and three). In the lanes (left direct, right direct, left
    // delayed, right delayed) the up filter runs three paired steps and a last one whose delayed
    // lanes nobody reads; the down filter runs three.
    static constexpr int upSteps = 4;
    static constexpr int upPairedSteps = 3;
    static constexpr int downSteps = 3;

    Stereo upAlpha[upSteps], downAlpha[downSteps];
    Stereo upState[upSteps], wetState[downSteps], dryState[downSteps];

    // (wet left, wet right, dry left, dry right): the delayed path's last output, the fractional
    // delay's last input and its last output.
    Stereo pairDelay = Stereo::both (0.0f);
    Stereo thiranInput = Stereo::both (0.0f);
    Stereo thiranOutput = Stereo::both (0.0f);
    float thiranAlpha = 0.0f;
    bool useThiran = false;
    float latency = 0.0f;

    std::vector<float> upL, upR, dryUpL, dryUpR;
};
} // namespace bv
