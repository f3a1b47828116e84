#pragma once

#include "engine/FlushWatch.h"
#include "engine/StereoLanes.h"

#include <cmath>
#include <limits>

namespace bv
{
/** cos and sin of a design's normalised frequency: all that a design needs of its frequency and
    sample rate. A stage that redesigns a filter of fixed frequency while a control glides works
    them out once, when it is prepared. */
struct BiquadAngle
{
    float cs = 1.0f, sn = 0.0f;

    /** 2 pi f is formed in float before the division, exactly as the effect's filters have
        always been tuned; f is first held to Biquad::maxDesignFrequencyRatio of the rate. */
    static BiquadAngle of (float frequency, double sampleRate) noexcept;
};

/** One second-order section in transposed direct form II, single precision.

    The designs are the Audio EQ Cookbook formulas evaluated in float, and the state is flushed
    to exact zero once it falls below audibility, so a filter fed with silence goes silent
    instead of crawling through denormals. Both the float arithmetic and the flushing are part
    of the effect's sound: do not move them to double or replace them with a library filter,
    and build the engine with -ffp-contract=off, since fused multiply-adds round differently.
*/
class Biquad
{
public:
    /** Q of a maximally flat (Butterworth) section, 1/sqrt 2 to four places: the designs
        therefore divide sin w0 by 1.4142. */
    static constexpr float butterworthQ = 0.7071f;

    /** Highest design frequency as a fraction of the sample rate (90 % of Nyquist).

        Every stage is meant to work from 8 kHz to 384 kHz host rates, and a few of its design
        frequencies (the air shelf at 8.5 kHz, the valve stage's 16 kHz low-pass) pass Nyquist
        at the lowest rates, where the cookbook formulas fold over and turn unstable. Such a
        design is moved down to this limit with its gain, Q and slope kept, so a shelf still
        lifts the top octave and a low-pass still rolls it off. At 22.05 kHz and above no
        frequency the effect uses reaches the limit, so those rates get the designs unchanged.
    */
    static constexpr float maxDesignFrequencyRatio = 0.45f;

    void designLowPass (float frequency, double sampleRate, float q) noexcept;
    void designHighPass (float frequency, double sampleRate, float q) noexcept;

    /** Band-pass whose peak gain is 0 dB. */
    void designBandPass (float frequency, double sampleRate, float q) noexcept;

    void designPeaking (float frequency, double sampleRate, float q, float gainDb) noexcept;

    /** Shelves take the cookbook's shelf slope S (1 = steepest without overshoot). */
    void designLowShelf (float frequency, double sampleRate, float slope, float gainDb) noexcept;
    void designHighShelf (float frequency, double sampleRate, float slope, float gainDb) noexcept;

    /** The same designs from an angle worked out beforehand: the very same coefficients. */
    void designPeaking (BiquadAngle angle, float q, float gainDb) noexcept;
    void designLowShelf (BiquadAngle angle, float slope, float gainDb) noexcept;
    void designHighShelf (BiquadAngle angle, float slope, float gainDb) noexcept;

    void reset() noexcept
    {
        z1 = 0.0f;
        z2 = 0.0f;
    }

    /** Takes over another section's design, keeping this one's state. */
    void copyCoefficientsFrom (const Biquad& other) noexcept
    {
        b0 = other.b0;
        b1 = other.b1;
        b2 = other.b2;
        a1 = other.a1;
        a2 = other.a2;
    }

    float process (float x) noexcept
    {
        const float y = b0 * x + z1;
        const float next1 = b1 * x - a1 * y + z2;
        const float next2 = b2 * x - a2 * y;
        z1 = std::abs (next1) < flushThreshold ? 0.0f : next1;
        z2 = std::abs (next2) < flushThreshold ? 0.0f : next2;
        return y;
    }

private:
    friend class StereoBiquad;

    /** Far below the quietest audible level, far above the denormal range. */
    static constexpr float flushThreshold = 1.0e-20f;

    void setNormalised (float nb0, float nb1, float nb2, float na0, float na1, float na2) noexcept;

    // Identity until a design runs, so an undesigned section is harmless.
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;
};

/** Two sections stepped together, one per lane, with their state held here for the length of a
    block: load from the sections, step every sample, store the state back at the end. Each lane
    computes exactly what Biquad::process computes for its section.

    Stepped with a WatchedFlush, the first state goes unflushed and the smallest size it reaches
    is kept (see FlushWatch); the second state's flush is not in the chain that bounds the speed
    and stays.
*/
class StereoBiquad
{
public:
    StereoBiquad (const Biquad& left, const Biquad& right) noexcept
        : z1 (Stereo::of (left.z1, right.z1)), z2 (Stereo::of (left.z2, right.z2))
    {
        loadCoefficients (left, right);
    }

    /** Two pairs of independent sections: left and right of the first pair in the first two
        lanes, those of the second pair in the other two. */
    StereoBiquad (const Biquad& left, const Biquad& right, const Biquad& secondLeft, const Biquad& secondRight) noexcept
        : z1 (Stereo::ofTwoPairs (left.z1, right.z1, secondLeft.z1, secondRight.z1)),
          z2 (Stereo::ofTwoPairs (left.z2, right.z2, secondLeft.z2, secondRight.z2)),
          lanesInUse (allLanes)
    {
        loadCoefficients (left, right, secondLeft, secondRight);
    }

    /** Picks up a new design, for instance after a control moved; the state is kept. */
    void loadCoefficients (const Biquad& left, const Biquad& right) noexcept
    {
        loadCoefficients (left, right, left, right);
    }

    void loadCoefficients (const Biquad& left, const Biquad& right, const Biquad& secondLeft,
                           const Biquad& secondRight) noexcept
    {
        b0 = Stereo::ofTwoPairs (left.b0, right.b0, secondLeft.b0, secondRight.b0);
        b1 = Stereo::ofTwoPairs (left.b1, right.b1, secondLeft.b1, secondRight.b1);
        b2 = Stereo::ofTwoPairs (left.b2, right.b2, secondLeft.b2, secondRight.b2);
        a1 = Stereo::ofTwoPairs (left.a1, right.a1, secondLeft.a1, secondRight.a1);
        a2 = Stereo::ofTwoPairs (left.a2, right.a2, secondLeft.a2, secondRight.a2);
    }

    void storeState (Biquad& left, Biquad& right) const noexcept
    {
        left.z1 = z1.left();
        left.z2 = z2.left();
        right.z1 = z1.right();
        right.z2 = z2.right();
    }

    void storeState (Biquad& left, Biquad& right, Biquad& secondLeft, Biquad& secondRight) const noexcept
    {
        storeState (left, right);
        const Stereo upper1 = z1.upperPair(), upper2 = z2.upperPair();
        secondLeft.z1 = upper1.left();
        secondLeft.z2 = upper2.left();
        secondRight.z1 = upper1.right();
        secondRight.z2 = upper2.right();
    }

    Stereo process (Stereo x) noexcept { return process (x, ExactFlush {}); }

    template <FlushMode mode>
    Stereo process (Stereo x, std::integral_constant<FlushMode, mode>) noexcept
    {
        const Stereo y = b0 * x + z1;
        const Stereo next1 = b1 * x - a1 * y + z2;
        const Stereo next2 = b2 * x - a2 * y;

        if constexpr (mode == FlushMode::watched)
        {
            z1 = next1;
            nearest = minOf (absOf (next1), nearest);
        }
        else
        {
            z1 = flushBelow (next1, Biquad::flushThreshold);
        }

        z2 = flushBelow (next2, Biquad::flushThreshold);
        return y;
    }

    /** False once a watched step's first state came within the flush threshold in a lane in use. */
    bool clearOfFlush() const noexcept { return ! anyBelow (nearest, Biquad::flushThreshold, lanesInUse); }

    /** Two left/right pairs of sections side by side: lower's (its first two lanes) in the first
        two lanes, upper's in the other two, designs and state. */
    static StereoBiquad stacked (const StereoBiquad& lower, const StereoBiquad& upper) noexcept
    {
        StereoBiquad both = lower;
        both.b0 = Stereo::pair (lower.b0, upper.b0);
        both.b1 = Stereo::pair (lower.b1, upper.b1);
        both.b2 = Stereo::pair (lower.b2, upper.b2);
        both.a1 = Stereo::pair (lower.a1, upper.a1);
        both.a2 = Stereo::pair (lower.a2, upper.a2);
        both.z1 = Stereo::pair (lower.z1, upper.z1);
        both.z2 = Stereo::pair (lower.z2, upper.z2);
        both.nearest = Stereo::pair (lower.nearest, upper.nearest);
        both.lanesInUse = allLanes;
        return both;
    }

    /** The pair in the second two lanes, moved to the first two. */
    StereoBiquad upperHalf() const noexcept
    {
        StereoBiquad half = *this;

        for (auto* member : { &half.b0, &half.b1, &half.b2, &half.a1, &half.a2, &half.z1, &half.z2, &half.nearest })
            *member = member->upperPair();

        half.lanesInUse = firstPair;
        return half;
    }

    /** The pair in the first two lanes on its own. */
    StereoBiquad lowerHalf() const noexcept
    {
        StereoBiquad half = *this;
        half.lanesInUse = firstPair;
        return half;
    }

    /** A new design for the first two lanes; the second two keep theirs. */
    void loadLowerCoefficients (const Biquad& left, const Biquad& right) noexcept
    {
        b0 = Stereo::lowerAndUpper (Stereo::of (left.b0, right.b0), b0);
        b1 = Stereo::lowerAndUpper (Stereo::of (left.b1, right.b1), b1);
        b2 = Stereo::lowerAndUpper (Stereo::of (left.b2, right.b2), b2);
        a1 = Stereo::lowerAndUpper (Stereo::of (left.a1, right.a1), a1);
        a2 = Stereo::lowerAndUpper (Stereo::of (left.a2, right.a2), a2);
    }

    /** A new design for the second two lanes; the first two keep theirs. */
    void loadUpperCoefficients (const Biquad& left, const Biquad& right) noexcept
    {
        b0 = Stereo::lowerAndUpper (b0, Stereo::ofTwoPairs (0.0f, 0.0f, left.b0, right.b0));
        b1 = Stereo::lowerAndUpper (b1, Stereo::ofTwoPairs (0.0f, 0.0f, left.b1, right.b1));
        b2 = Stereo::lowerAndUpper (b2, Stereo::ofTwoPairs (0.0f, 0.0f, left.b2, right.b2));
        a1 = Stereo::lowerAndUpper (a1, Stereo::ofTwoPairs (0.0f, 0.0f, left.a1, right.a1));
        a2 = Stereo::lowerAndUpper (a2, Stereo::ofTwoPairs (0.0f, 0.0f, left.a2, right.a2));
    }

private:
    static constexpr int firstPair = 0b0011, allLanes = 0b1111;

    Stereo b0, b1, b2, a1, a2;
    Stereo z1, z2;

    // The smallest size a watched first state has reached; lanes not in use are not looked at.
    Stereo nearest = Stereo::both (std::numeric_limits<float>::infinity());
    int lanesInUse = firstPair;
};

/** Four sections one after the other over a mono signal in place, exactly as calling each one's
    process() in turn on every sample. The signal is cut into equal chunks that pass the sections
    as a wavefront, one section per lane: while section k takes chunk c, section k + 1 takes chunk
    c - 1, so each four-lane step does the work of four sections. What is left after the whole
    chunks runs sample by sample. */
void processCascadeOfFour (Biquad* const* sections, float* samples, int numSamples) noexcept;
} // namespace bv
