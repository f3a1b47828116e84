// brevane-render: runs Brevane over audio files without a host or a display.

#include "Renderer.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <csignal>
#include <iostream>
#include <unistd.h>

namespace
{
enum ExitCode
{
    success = 0,
    renderFailed = 1,
    badArguments = 2,
    killedBySignal = 128 // plus the signal's number, as shells report it
};

void stopOnSignal (int signalNumber)
{
    requestRenderStop (signalNumber);
}

/** Ctrl-C, a closed terminal or a polite kill stop the render at the next block; the temporary file
    is removed on the way out, so nothing half-written stays beside the target. */
void installStopHandlers()
{
    struct sigaction action {};
    action.sa_handler = stopOnSignal;
    sigemptyset (&action.sa_mask);

    for (auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
        sigaction (signalNumber, &action, nullptr);
}

juce::String levelText (double db, const char* unit)
{
    return std::isfinite (db) ? juce::String (db, 1) + " " + unit : juce::String ("-inf ") + unit;
}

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

void printSummary (const RenderOptions& options, const RenderSummary& s)
{
    const auto seconds = (double) s.inputSamples / s.sampleRate;
    const auto realtime = s.processingSeconds > 0.0 ? seconds / s.processingSeconds : 0.0;

    // A mono file is measured as if played on both speakers of a stereo pair (dual mono, as EBU
    // R128 asks); a meter that counts the one channel alone reads 3 LU lower.
    const auto loudnessLabel = s.numChannels == 1 ? juce::String (" (dual mono)") : juce::String();
    const auto levels = [&] (const LoudnessMeter::Reading& r)
    {
        return "peak " + levelText (r.samplePeakDb, "dBFS") + ", true peak " + levelText (r.truePeakDb, "dBTP")
             + ", loudness " + levelText (r.integratedLufs, "LUFS") + loudnessLabel;
    };

    std::cerr << (juce::String ("Rendered ") + options.output.getFullPathName() + "\n"
                  + "  " + juce::String (seconds, 2) + " s of " + (s.numChannels == 1 ? "mono" : "stereo") + " at "
                  + juce::String (s.sampleRate, 0) + " Hz (+" + juce::String ((double) (s.outputSamples - s.inputSamples) / s.sampleRate, 3)
                  + " s tail), " + juce::String (realtime, 1) + "x realtime\n"
                  + "  input:  " + levels (s.input) + "\n"
                  + "  output: " + levels (s.output) + "\n").toStdString();

    if (s.clippedSamples > 0)
        std::cerr << ("  " + juce::String (s.clippedSamples) + " samples were beyond full scale and are clipped in the "
                      + juce::String (s.outputBits) + "-bit file: turn the ceiling on (--set ceilingOn=1), lower outputGain "
                      "or write --bits 32f\n").toStdString();

    if (s.numChannels == 1)
        std::cerr << "  loudness of mono counted as dual mono (EBU R128); meters that count one channel read 3 LU lower\n";

    for (const auto& note : s.notes)
        std::cerr << ("  note: " + note + "\n").toStdString();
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
    const bool showProgress = isatty (STDERR_FILENO) != 0;
    RenderSummary summary;
    const auto error = renderFile (options, showProgress ? std::function<void (double)> (drawProgress) : nullptr, summary);

    if (showProgress)
        std::cerr << "\r" << std::string (50, ' ') << "\r";

    if (error.isNotEmpty())
    {
        std::cerr << "brevane-render: " << error.toStdString() << "\n";
        return renderStopSignal() != 0 ? killedBySignal + renderStopSignal() : renderFailed;
    }

    printSummary (options, summary);
    return success;
}
