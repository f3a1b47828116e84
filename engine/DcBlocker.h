#pragma once

#include "engine/FlushWatch.h"
#include "engine/StereoLanes.h"

#include <cmath>
#include <limits>

namespace bv
{
/** First-order DC blocker with a 10 Hz corner: removes the offset that asymmetric shaping
    leaves behind while keeping the lowest musical notes intact. */
class DcBlocker
{
public:
    static constexpr float cornerHz = 10.0f;

    /** Sets the pole for the rate and clears the state. */
    void prepare (double sampleRate) noexcept
    {
        r = 1.0f - (twoPi * cornerHz) / (float) sampleRate;
        reset();
    }

    void reset() noexcept
    {
        x1 = 0.0f;
        y1 = 0.0f;
    }

    float process (float x) noexcept
    {
        const float y = x - x1 + r * y1;
        x1 = x;
        y1 = std::abs (y) < flushThreshold ? 0.0f : y;
        return y;
    }

private:
    friend class StereoDcBlocker;

    static constexpr float twoPi = 6.283185307179586f;

    /** Same flush level as the biquads: the decaying tail ends in exact zero, not denormals. */
    static constexpr float flushThreshold = 1.0e-20f;

    float r = 1.0f, x1 = 0.0f, y1 = 0.0f;
};

/** Two DC blockers stepped together, one per lane, their state held here for a block; each
    lane computes exactly what DcBlocker::process computes. Stepped with a WatchedFlush, the
    output state goes unflushed and the smallest size it reaches is kept (see FlushWatch). */
class StereoDcBlocker
{
public:
    StereoDcBlocker (const DcBlocker& left, const DcBlocker& right) noexcept
        : r (Stereo::of (left.r, right.r)), x1 (Stereo::of (left.x1, right.x1)), y1 (Stereo::of (left.y1, right.y1))
    {
    }

    void storeState (DcBlocker& left, DcBlocker& right) const noexcept
    {
        left.x1 = x1.left();
        left.y1 = y1.left();
        right.x1 = x1.right();
        right.y1 = y1.right();
    }

    Stereo process (Stereo x) noexcept { return process (x, ExactFlush {}); }

    template <FlushMode mode>
    Stereo process (Stereo x, std::integral_constant<FlushMode, mode>) noexcept
    {
        const Stereo y = x - x1 + r * y1;
        x1 = x;

        if constexpr (mode == FlushMode::watched)
        {
            y1 = y;
            nearest = minOf (absOf (y), nearest);
        }
        else
        {
            y1 = flushBelow (y, DcBlocker::flushThreshold);
        }

        return y;
    }

    /** False once a watched step's state came within the flush threshold, left or right. */
    bool clearOfFlush() const noexcept { return ! anyBelow (nearest, DcBlocker::flushThreshold, 0b0011); }

private:
    Stereo r, x1, y1;
    Stereo nearest = Stereo::both (std::numeric_limits<float>::infinity());
};
} // namespace bv
