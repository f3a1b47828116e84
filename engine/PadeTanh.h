#pragma once

namespace bv
{
/** Rational stand-in for tanh used by the effect's soft clippers. It is exact at the ends of
    the range the callers clamp to: padeTanh (+-3) = +-1, so the clipped curve joins its flat
    tops without a kink. Callers clamp x to [-3, 3] first. */
inline float padeTanh (float x) noexcept
{
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}
} // namespace bv
