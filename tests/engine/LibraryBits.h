#pragma once

// For the lane versions of C library functions: each lane must give the library's very bits.

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace bvtest
{
inline float fromBits (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

inline std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

/** Runs lanes (in, out, count) over the inputs, with denormals flushed if asked (the audio thread
    flushes them), and expects every result to have the bits of library (input), or to be a NaN
    where it gives one; reports the first five that do not. */
template <typename Lanes, typename Library>
void expectLibraryBits (const std::vector<float>& inputs, bool flushDenormals, Lanes&& lanes, Library&& library,
                        const char* name)
{
    std::vector<float> results (inputs.size());
    std::unique_ptr<juce::ScopedNoDenormals> flushing;

    if (flushDenormals)
        flushing = std::make_unique<juce::ScopedNoDenormals>();

    lanes (inputs.data(), results.data(), (int) inputs.size());
    int mismatches = 0;

    for (size_t i = 0; i < inputs.size() && mismatches < 5; ++i)
    {
        const float expected = library (inputs[i]);

        if (std::isnan (expected) ? ! std::isnan (results[i]) : bitsOf (expected) != bitsOf (results[i]))
        {
            ADD_FAILURE() << name << " (" << std::hexfloat << inputs[i] << ") = " << expected << ", lanes give " << results[i];
            ++mismatches;
        }
    }
}
} // namespace bvtest
