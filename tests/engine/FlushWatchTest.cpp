// A pass run with its filters' flush watched must give, bit for bit, what the filters give
// sample by sample: on signals that never come near the flush, and on those that reach it
// (tails dying into silence, digital silence, negative zeros, values at the threshold,
// denormals, non-finite values), where the pass runs again exactly.

#include "engine/Biquad.h"
#include "engine/DcBlocker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

struct Signal
{
    const char* name;
    std::function<float (int, std::mt19937&)> sample; // sample n of the left channel
    bool reachesTheFlush;
};

float noise (std::mt19937& random)
{
    return std::uniform_real_distribution<float> (-0.5f, 0.5f) (random);
}

std::vector<Signal> signals()
{
    return {
        { "loud noise", [] (int, std::mt19937& random) { return noise (random); }, false },
        { "a burst dying into silence", [] (int n, std::mt19937& random) { return n < 300 ? noise (random) : 0.0f; }, true },
        { "digital silence", [] (int, std::mt19937&) { return 0.0f; }, true },
        { "negative zeros between bursts", [] (int n, std::mt19937& random) { return (n / 700) % 2 == 0 ? -0.0f : noise (random); }, true },
        { "values at the flush threshold",
          [] (int, std::mt19937& random) { return 1.0e-20f * (1.0f + noise (random)); }, true },
        { "denormals", [] (int, std::mt19937& random) { return 1.0e-39f * noise (random); }, true },
        { "a NaN in noise",
          [] (int n, std::mt19937& random) { return n == 500 ? std::numeric_limits<float>::quiet_NaN() : noise (random); }, false },
    };
}

/** Runs the signal through a per-sample left/right pair of filters, and through the same pair
    in a watched pass over chunks of random length; the outputs must match bit for bit, and the
    pass must have run again exactly where the signal reaches the flush, and only there. */
template <typename Mono, typename Stepper>
void expectWatchedPassesKeepTheBits (Mono left, Mono right, Stepper&& makeStereo)
{
    constexpr int length = 12000;

    for (const auto& signal : signals())
    {
        std::mt19937 random (11);
        std::vector<float> inLeft (length), inRight (length);

        for (int n = 0; n < length; ++n)
        {
            inLeft[(size_t) n] = signal.sample (n, random);
            inRight[(size_t) n] = -0.5f * inLeft[(size_t) n];
        }

        Mono refLeft = left, refRight = right;
        std::vector<float> expected (2 * length);
        float expectedSum = 0.0f;

        for (int n = 0; n < length; ++n)
        {
            expected[2 * (size_t) n] = refLeft.process (inLeft[(size_t) n]);
            expected[2 * (size_t) n + 1] = refRight.process (inRight[(size_t) n]);
            expectedSum += expected[2 * (size_t) n];
        }

        auto filter = makeStereo (left, right);
        bv::FlushWatch watch;
        std::vector<float> out (2 * length);
        float sum = 0.0f; // state of the pass besides the filter, put back before a rerun
        int rerun = 0;
        std::uniform_int_distribution<int> chunkSizes (1, 64);

        for (int start = 0; start < length;)
        {
            const int count = std::min (chunkSizes (random), length - start);

            watch.run ([&] (auto flush) noexcept
            {
                for (int i = start; i < start + count; ++i)
                {
                    const bv::Stereo y = filter.process (bv::Stereo::of (inLeft[(size_t) i], inRight[(size_t) i]), flush);
                    y.toPair (out.data() + 2 * i);
                    sum += y.left();
                }

                const bool clear = bv::clearOfFlush (filter);

                if constexpr (decltype (flush)::value == bv::FlushMode::watched)
                    rerun += clear ? 0 : 1;

                return clear;
            }, filter, sum);

            start += count;
        }

        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_TRUE (sameBits (expected[i], out[i])) << signal.name << ", value " << i;

        EXPECT_TRUE (sameBits (expectedSum, sum)) << signal.name;
        EXPECT_EQ (rerun > 0, signal.reachesTheFlush) << signal.name;
    }
}

TEST (FlushWatch, WatchedBiquadPassesGiveThePerSampleBits)
{
    for (const auto& design : std::vector<std::function<void (bv::Biquad&)>> {
             [] (bv::Biquad& f) { f.designHighPass (5000.0f, 48000.0, 0.7071f); },
             [] (bv::Biquad& f) { f.designPeaking (3000.0f, 48000.0, 1.2f, -6.0f); },
             [] (bv::Biquad& f) { f.designLowShelf (240.0f, 48000.0, 0.8f, 8.0f); } })
    {
        bv::Biquad left, right;
        design (left);
        design (right);
        expectWatchedPassesKeepTheBits (left, right, [] (const bv::Biquad& l, const bv::Biquad& r) { return bv::StereoBiquad (l, r); });
    }
}

TEST (FlushWatch, WatchedDcBlockerPassesGiveThePerSampleBits)
{
    bv::DcBlocker left, right;
    left.prepare (8000.0);
    right.prepare (8000.0);
    expectWatchedPassesKeepTheBits (left, right, [] (const bv::DcBlocker& l, const bv::DcBlocker& r) { return bv::StereoDcBlocker (l, r); });
}

TEST (FlushWatch, LanesNotInUseNeverCallForARerun)
{
    // Fed in the first two lanes only: a two-lane filter's idle lanes sit at zero and are not
    // looked at; a four-lane one watches all four, and its halves keep their own.
    bv::Biquad section;
    section.designLowPass (1000.0f, 48000.0, 0.7071f);
    bv::StereoBiquad pair (section, section), four (section, section, section, section);

    for (int i = 0; i < 100; ++i)
    {
        pair.process (bv::Stereo::of (0.5f, -0.5f), bv::WatchedFlush {});
        four.process (bv::Stereo::of (0.5f, -0.5f), bv::WatchedFlush {});
    }

    EXPECT_TRUE (pair.clearOfFlush());
    EXPECT_FALSE (four.clearOfFlush());
    EXPECT_TRUE (four.lowerHalf().clearOfFlush());
    EXPECT_FALSE (four.upperHalf().clearOfFlush());
    EXPECT_TRUE (bv::StereoBiquad::stacked (pair, pair).clearOfFlush());
    EXPECT_FALSE (bv::StereoBiquad::stacked (pair, four.upperHalf()).clearOfFlush());
}
} // namespace
