#pragma once

#include "LoudnessMeter.h"
#include "RenderOptions.h"

#include <functional>
#include <ostream>

/** What one render measured. */
struct RenderSummary
{
    int numChannels = 0;
    double sampleRate = 0.0;
    juce::int64 inputSamples = 0, outputSamples = 0;
    int latencySamples = 0;
    double processingSeconds = 0.0;
    LoudnessMeter::Reading input {}, output {};   // the output as written to the file
    int outputBits = 32;
    juce::int64 clippedSamples = 0;               // beyond full scale in an integer file
    juce::StringArray notes;                      // settings that do nothing here, and such
};

/** Asks a running render to stop and leave nothing behind; safe to call from a signal handler. */
void requestRenderStop (int signalNumber) noexcept;

/** The signal that stopped the render, 0 when none did. */
int renderStopSignal() noexcept;

/** Runs the effect over options.input into options.output. Returns an error text, empty on success;
    on failure no output file is left behind. progress receives 0..1. */
juce::String renderFile (const RenderOptions& options, const std::function<void (double)>& progress,
                         RenderSummary& summary);

void printPresets (std::ostream& out);
void printParameters (std::ostream& out);
