#pragma once

#include <tuple>
#include <type_traits>

namespace bv
{
/** How a pass over a chunk of samples treats its recursive filters' flush to exact zero.

    Every filter of the effect flushes a state that falls below its threshold to zero, and the
    compare sits in the filter's loop-carried chain, which is what bounds a pass's speed: each
    sample's state waits for the last one's. A watched filter leaves out the flush on the state
    its next output is built from, and keeps instead the smallest size that state reached. As
    long as that stayed at or above the threshold the flush would not have changed a bit, so the
    pass gave the exact result; otherwise FlushWatch runs the pass again, exactly.
*/
enum class FlushMode
{
    exact,
    watched
};

using ExactFlush = std::integral_constant<FlushMode, FlushMode::exact>;
using WatchedFlush = std::integral_constant<FlushMode, FlushMode::watched>;

/** True when none of the watched filters' states came within its flush threshold. */
template <typename... Filters>
bool clearOfFlush (const Filters&... filters) noexcept
{
    return (filters.clearOfFlush() && ...);
}

/** Runs a stage's pass chunk by chunk, watched where that pays, exactly where it must.

    pass (flush) takes an ExactFlush or a WatchedFlush, hands it to its filters, and returns
    clearOfFlush (...) of the filters it watched. It must leave its input samples as they were,
    and everything else it changes is named in run()'s state, which is put back before the exact
    run. A signal that reaches the threshold (a tail dying out, digital silence) tends to stay
    there, so after such a chunk the next few run exactly straight away.
*/
class FlushWatch
{
public:
    /** Chunks that run exactly after one came within the threshold. */
    static constexpr int exactChunksAfterNearFlush = 32;

    void reset() noexcept { exactChunksLeft = 0; }

    template <typename Pass, typename... State>
    void run (Pass&& pass, State&... state) noexcept
    {
        if (exactChunksLeft > 0)
        {
            --exactChunksLeft;
            pass (ExactFlush {});
            return;
        }

        const std::tuple<State...> before { state... };

        if (pass (WatchedFlush {}))
            return;

        std::tie (state...) = before;
        exactChunksLeft = exactChunksAfterNearFlush;
        pass (ExactFlush {});
    }

private:
    int exactChunksLeft = 0;
};
} // namespace bv
