#pragma once

#include <cmath>

namespace bv
{
/** Per-sample coefficient of a one-pole smoother whose time constant is timeConstantMs at
    sampleRate; in float like the smoother it feeds, so glide times match at every rate. */
inline float onePoleCoefficient (double sampleRate, float timeConstantMs) noexcept
{
    return std::exp (-1.0f / ((float) sampleRate * timeConstantMs * 0.001f));
}

/** Exponential glide of a control towards its target, stepped once per sample of its stage. */
class OnePole
{
public:
    void prepare (double sampleRate, float timeConstantMs) noexcept
    {
        coefficient = onePoleCoefficient (sampleRate, timeConstantMs);
    }

    void setTarget (float newTarget) noexcept { target = newTarget; }

    /** Jumps to a value without gliding. */
    void setCurrentAndTarget (float value) noexcept
    {
        current = value;
        target = value;
    }

    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }

    /** True once the glide has come to rest: the next step() returns the current value, and so
        does every one after it, so a block may skip the steps. (In float the rest point can be
        a few ulps from the target, where a step rounds back to where it started.) */
    bool isSettled() const noexcept { return target + (current - target) * coefficient == current; }

    /** Advances one sample and returns the new current value. */
    float step() noexcept
    {
        current = target + (current - target) * coefficient;
        return current;
    }

private:
    float current = 0.0f, target = 0.0f, coefficient = 0.0f;
};
} // namespace bv
