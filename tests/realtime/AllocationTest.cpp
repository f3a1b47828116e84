// After prepareToPlay the audio thread never allocates. Every heap call of this program passes
// through the counters below; only calls made on the test thread while a block runs are counted.

#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

extern "C"
{
// The C library's own allocator entry points; the wrappers below forward to these, so redefining
// malloc and the rest does not call back into the wrappers.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
// Kept per thread, so only calls made on the thread that opened a CountedScope are counted; heap
// calls from other threads while a block runs are ignored.
thread_local bool countingThisThread = false;
// Written only while the test thread counts, and read only after its scope has closed on that same
// thread, so relaxed ordering is enough.
std::atomic<long> heapCalls { 0 };

void noteHeapCall() noexcept
{
    if (countingThisThread)
        heapCalls.fetch_add (1, std::memory_order_relaxed);
}

// Counting stays on from construction to destruction, so leaving the block by any path ends the
// counted span.
struct CountedScope
{
    CountedScope() { countingThisThread = true; }
    ~CountedScope() { countingThisThread = false; }
};
} // namespace

extern "C"
{
// These definitions replace the C allocator for the whole test binary; each one counts the call
// and then hands it on unchanged.
void* malloc (size_t size)
{
    noteHeapCall();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteHeapCall();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    noteHeapCall();
    return __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteHeapCall();
    return __libc_memalign (alignment, size);
}

// Forwarded to memalign, which takes the same alignment and size pair.
void* aligned_alloc (size_t alignment, size_t size)
{
    noteHeapCall();
    return __libc_memalign (alignment, size);
}

// Failure is reported through the return value, as POSIX asks of posix_memalign; the result
// pointer is set either way.
int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteHeapCall();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}

void free (void* pointer)
{
    // free (nullptr) does nothing, so it is not counted.
    if (pointer != nullptr)
        noteHeapCall();

    __libc_free (pointer);
}
}

// operator new and delete reach malloc and free in libstdc++, so they are counted there too.

namespace
{
// Moves every parameter to a fresh random value before each block. block is the round index, so
// programs also change on rounds 0, 7, 14, 21, 28 and 35, for every block size of that round.
void automateEverything (BrevaneProcessor& p, juce::Random& random, int block)
{
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());

    if (block % 7 == 0)
        p.setCurrentProgram (random.nextInt (p.getNumPrograms()));
}

// Builds a new processor with the given channel count in and out, prepared at 48 kHz for 512
// samples, then runs 40 rounds over the block sizes. Only heap calls made inside processBlock or
// processBlockBypassed are added up.
long heapCallsWhileProcessing (int channels, std::initializer_list<int> blockSizes, bool hostBypass = false)
{
    BrevaneProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p.setBusesLayout (layout);
    p.prepareToPlay (48000.0, 512);

    juce::Random random (1);
    // Made once at 4096 samples, the largest size any case uses; setSize below is told to avoid
    // reallocating, so it shrinks and regrows within this storage.
    juce::AudioBuffer<float> buffer (channels, 4096);
    juce::MidiBuffer midi;
    long calls = 0;

    for (int round = 0; round < 40; ++round)
    {
        for (int size : blockSizes)
        {
            // Automation and filling the buffer run outside the counted scope, so their own
            // allocations are not charged to processing.
            automateEverything (p, random, round);
            buffer.setSize (channels, size, false, false, true);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < size; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

            // Reset just before each block, so the load below holds that block's calls alone.
            heapCalls = 0;
            {
                CountedScope counted;

                if (hostBypass)
                    p.processBlockBypassed (buffer, midi);
                else
                    p.processBlock (buffer, midi);
            }
            calls += heapCalls.load();
        }
    }

    return calls;
}
} // namespace

// Checks the counters themselves: without this, an allocator that was never replaced would let the
// next test pass with zero calls.
TEST (RealtimeSafety, CounterSeesAllocations)
{
    heapCalls = 0;
    {
        CountedScope counted;
        void* raw = ::operator new (16); // a direct call, which the compiler may not elide
        ::operator delete (raw);
        juce::AudioBuffer<float> buffer (2, 64); // JUCE's buffers use malloc and free
    }
    // At least four: the new, the delete, and the buffer's allocation and release when it leaves
    // scope.
    EXPECT_GE (heapCalls.load(), 4);
}

TEST (RealtimeSafety, ProcessingNeverTouchesTheHeap)
{
    struct Case
    {
        const char* name;
        int channels;
        std::initializer_list<int> blockSizes;
        bool hostBypass;
    };

    // The cases cover blocks at, below and above the prepared 512 samples (up to 4096), a mono
    // layout and the host's bypass path.
    const Case cases[] = {
        { "stereo, prepared size and smaller", 2, { 512, 1, 37, 256, 511 }, false },
        { "stereo, larger than prepared", 2, { 2048, 513, 4096 }, false },
        { "mono", 1, { 512, 3, 1500 }, false },
        { "host bypass", 2, { 512, 100, 2000 }, true },
    };

    for (const auto& c : cases)
    {
        // Names the case in any failure reported inside this iteration.
        SCOPED_TRACE (c.name);
        EXPECT_EQ (heapCallsWhileProcessing (c.channels, c.blockSizes, c.hostBypass), 0);
    }
}
