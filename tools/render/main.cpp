// brevane-render: runs Brevane over audio files without a host or a display.

#include "Renderer.h"
#include "Report.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace
{
// The codes main returns; a stopped render returns 128 plus the signal number.
enum ExitCode
{
    success = 0,
    renderFailed = 1,
    badArguments = 2,
    killedBySignal = 128 // plus the signal's number, as shells report it
};

// Only hands the number on to requestRenderStop; main reads it back through renderStopSignal after
// the renders end.
void stopOnSignal (int signalNumber)
{
    requestRenderStop (signalNumber);
}

/** Ctrl-C, a closed terminal or a polite kill stop the render at the next block; the temporary file
    is removed on the way out, so nothing half-written stays beside the target. */
void installStopHandlers()
{
    // A zeroed sigaction has no flags, and the emptied mask blocks no other signals while the
    // handler runs.
    struct sigaction action {};
    action.sa_handler = stopOnSignal;
    sigemptyset (&action.sa_mask);

    for (auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
        sigaction (signalNumber, &action, nullptr);
}

// Silence measures as -inf, which is printed as "-inf" instead of a number.
juce::String levelText (double db, const char* unit)
{
    return std::isfinite (db) ? juce::String (db, 1) + " " + unit : juce::String ("-inf ") + unit;
}

// Redraws only when the whole percent changes. For fraction 0.374 this prints 37 %, with lround
// (14.96) = 15 of 40 cells filled; the leading \r overwrites the previous bar.
void drawProgress (double fraction)
{
    static long lastPercent = -1;
    const auto percent = std::lround (fraction * 100.0);

    if (percent == lastPercent)
        return;

    lastPercent = percent;
    constexpr int width = 40;
    const auto filled = juce::jlimit (0, width, (int) std::lround (fraction * width));
    std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), '.') << "] "
              << percent << " %" << std::flush;
}

juce::String loudnessLabel (const RenderSummary& s)
{
    // A mono file is measured as if played on both speakers of a stereo pair (dual mono, as EBU
    // R128 asks); a meter that counts the one channel alone reads 3 LU lower.
    return s.numChannels == 1 ? juce::String (" (dual mono)") : juce::String();
}

void printSummary (const RenderSummary& s)
{
    // realtime counts every pass. For example, 60 s of input rendered in 2 passes in 10 s gives
    // 12x; a zero processing time gives 0 instead of a division by zero.
    const auto seconds = (double) s.inputSamples / s.sampleRate;
    const auto realtime = s.processingSeconds > 0.0 ? seconds * s.passes / s.processingSeconds : 0.0;

    const auto levels = [&] (const LoudnessMeter::Reading& r)
    {
        return "peak " + levelText (r.samplePeakDb, "dBFS") + ", true peak " + levelText (r.truePeakDb, "dBTP")
             + ", loudness " + levelText (r.integratedLufs, "LUFS") + loudnessLabel (s) + ", range "
             + juce::String (r.loudnessRangeLu, 1) + " LU, short-term max " + levelText (r.shortTermMaxLufs, "LUFS");
    };

    std::cerr << (juce::String ("Rendered ") + s.outputFile.getFullPathName() + "\n"
                  + "  " + juce::String (seconds, 2) + " s of " + (s.numChannels == 1 ? "mono" : "stereo") + " at "
                  + juce::String (s.sampleRate, 0) + " Hz (+" + juce::String ((double) (s.outputSamples - s.inputSamples) / s.sampleRate, 3)
                  + " s tail), " + juce::String (realtime, 1) + "x realtime\n"
                  + "  input:  " + levels (s.input) + "\n"
                  + "  output: " + levels (s.output) + "\n").toStdString();

    if (s.targetResult.isNotEmpty())
        std::cerr << ("  target: " + s.targetResult + "; Output " + juce::String (s.outputGainDb, 2) + " dB after "
                      + juce::String (s.passes) + (s.passes == 1 ? " pass" : " passes") + "\n").toStdString();

    // Only integer output formats clip, so the hint names the file's bit depth and the ways to
    // avoid it.
    if (s.clippedSamples > 0)
        std::cerr << ("  " + juce::String (s.clippedSamples) + " samples were beyond full scale and are clipped in the "
                      + juce::String (s.outputBits) + "-bit file: turn the ceiling on (--set ceilingOn=1), lower outputGain "
                      "or write --bits 32f\n").toStdString();

    if (s.numChannels == 1)
        std::cerr << "  loudness of mono counted as dual mono (EBU R128); meters that count one channel read 3 LU lower\n";

    for (const auto& note : s.notes)
        std::cerr << ("  note: " + note + "\n").toStdString();
}

/** One line per render of a batch, and a line for each that failed. */
void printTable (const std::vector<RenderSummary>& summaries, const std::vector<juce::String>& errors)
{
    // Each cell is padded to a fixed width, so the header and the rows line up in columns.
    const auto cell = [] (const juce::String& text, int width) { return text.paddedRight (' ', width); };
    std::cerr << (cell ("FILE", 28) + cell ("IN LUFS", 9) + cell ("OUT LUFS", 10) + cell ("TRUE PEAK", 11) + cell ("LRA", 7)
                  + cell ("GAIN", 9) + "RESULT\n").toStdString();

    for (size_t i = 0; i < summaries.size(); ++i)
    {
        const auto& s = summaries[i];
        const auto name = s.inputFile.getFileName();
        const auto number = [] (double v, int places) { return std::isfinite (v) ? juce::String (v, places) : juce::String ("-inf"); };
        // A failure outranks a target result, and a render with neither reads "rendered".
        const auto result = errors[i].isNotEmpty() ? "FAILED: " + errors[i]
                          : s.targetResult.isNotEmpty() ? s.targetResult
                                                        : juce::String ("rendered");

        // Names over 27 characters are cut to 24 plus "...", leaving one space in the 28-wide
        // column. Failed rows leave the figure cells blank because their summary holds no
        // measurement.
        std::cerr << (cell (name.length() > 27 ? name.substring (0, 24) + "..." : name, 28)
                      + cell (errors[i].isEmpty() ? number (s.input.integratedLufs, 1) : "", 9)
                      + cell (errors[i].isEmpty() ? number (s.output.integratedLufs, 1) : "", 10)
                      + cell (errors[i].isEmpty() ? number (s.output.truePeakDb, 1) : "", 11)
                      + cell (errors[i].isEmpty() ? number (s.output.loudnessRangeLu, 1) : "", 7)
                      + cell (errors[i].isEmpty() ? number (s.outputGainDb, 2) : "", 9) + result + "\n").toStdString();
    }
}

/** Runs the renders, `jobs` at a time, each on a thread of its own, and draws one progress bar for
    them all on a terminal. */
void renderAll (const RenderOptions& options, const std::vector<std::pair<juce::File, juce::File>>& renders, bool showProgress,
                std::vector<RenderSummary>& summaries, std::vector<juce::String>& errors)
{
    // Both vectors are sized before any thread starts, so each worker writes only slot i and
    // nothing reallocates under the threads.
    summaries.assign (renders.size(), {});
    errors.assign (renders.size(), {});
    // Atomic because a worker writes each fraction while the drawer thread reads it. The loop
    // below stores 0 into each one explicitly.
    std::vector<std::atomic<double>> done (renders.size());
    std::atomic<size_t> next { 0 };

    for (auto& d : done)
        d = 0.0;

    // Uses --jobs if given, otherwise the CPU count, clamped to between 1 and the number of
    // renders: three files on 8 CPUs start 3 threads.
    const auto jobs = (size_t) juce::jlimit (1, (int) renders.size(),
                                             options.jobs > 0 ? options.jobs : juce::jmax (1, juce::SystemStats::getNumCpus()));
    std::vector<std::thread> workers;

    for (size_t w = 0; w < jobs; ++w)
    {
        workers.emplace_back ([&]
        {
            // next++ is an atomic fetch-add, so each index goes to exactly one worker. A worker
            // leaves once it draws an index past the end.
            for (auto i = next++; i < renders.size(); i = next++)
            {
                errors[i] = renderFile (options, renders[i].first, renders[i].second,
                                        [&done, i] (double fraction) { done[i] = fraction; }, summaries[i]);
                // Set after renderFile returns whatever the outcome, so a failed render still
                // counts as finished in the bar.
                done[i] = 1.0;
            }
        });
    }

    std::atomic<bool> finished { false };
    std::thread drawer;

    if (showProgress)
    {
        drawer = std::thread ([&]
        {
            // Averages every render's fraction every 100 ms until told to stop.
            while (! finished)
            {
                double sum = 0.0;

                for (auto& d : done)
                    sum += d;

                drawProgress (sum / (double) done.size());
                std::this_thread::sleep_for (std::chrono::milliseconds (100));
            }
        });
    }

    for (auto& w : workers)
        w.join();

    // Set only after every worker has joined, so the drawer never stops while a render is still
    // running.
    finished = true;

    if (drawer.joinable())
        drawer.join();
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseRenderOptions (arguments, juce::File::getCurrentWorkingDirectory());

    if (! parsed.options.has_value())
    {
        std::cerr << "brevane-render: " << parsed.error.toStdString() << "\n\n" << renderUsage().toStdString();
        return badArguments;
    }

    const auto& options = *parsed.options;

    if (options.action == RenderOptions::Action::help)
    {
        std::cout << renderUsage().toStdString();
        return success;
    }

    if (options.action == RenderOptions::Action::listTargets)
    {
        printTargets (std::cout);
        return success;
    }

    // The processor's parameter tree runs timers, which need a message manager (no window opens).
    juce::ScopedJuceInitialiser_GUI juceSupport;

    if (options.action == RenderOptions::Action::listPresets)
    {
        printPresets (std::cout);
        return success;
    }

    if (options.action == RenderOptions::Action::listParams)
    {
        printParameters (std::cout);
        return success;
    }

    installStopHandlers();
    // Without a terminal on stderr, redirected logs get no carriage-return bars.
    const bool showProgress = isatty (STDERR_FILENO) != 0;

    std::vector<std::pair<juce::File, juce::File>> renders;

    if (options.isBatch())
    {
        juce::String error;
        renders = batchRenders (options, error);

        // An empty batch is an error, and batchRenders leaves the reason in error.
        if (renders.empty())
        {
            std::cerr << "brevane-render: " << error.toStdString() << "\n";
            return renderFailed;
        }
    }
    else
    {
        renders.emplace_back (options.inputs.front(), options.output);
    }

    std::vector<RenderSummary> summaries;
    std::vector<juce::String> errors;
    renderAll (options, renders, showProgress, summaries, errors);

    // 50 spaces cover the widest bar, "[" + 40 cells + "] 100 %" = 48 characters.
    if (showProgress)
        std::cerr << "\r" << std::string (50, ' ') << "\r";

    // A stop outranks every per-render result: Ctrl-C (SIGINT, 2) exits with 130.
    if (renderStopSignal() != 0)
    {
        std::cerr << "brevane-render: interrupted; no file was written\n";
        return killedBySignal + renderStopSignal();
    }

    bool allWell = true;

    for (size_t i = 0; i < renders.size(); ++i)
    {
        if (errors[i].isNotEmpty())
        {
            std::cerr << "brevane-render: " << errors[i].toStdString() << "\n";
            allWell = false;
            continue;
        }

        printSummary (summaries[i]);
        // With --strict, a render that misses its target also makes the exit code 1.
        allWell = allWell && (summaries[i].targetMet || ! options.strict);
    }

    if (options.isBatch())
        printTable (summaries, errors);

    // Reports are written even when some renders failed; a report that cannot be written also
    // gives exit code 1.
    if (! writeReports (options, summaries, errors))
        allWell = false;

    return allWell ? success : renderFailed;
}
