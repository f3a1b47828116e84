#pragma once

#include "LoudnessMeter.h"
#include "RenderOptions.h"

#include <functional>
#include <ostream>
#include <vector>

/** What one render measured. */
struct RenderSummary
{
    juce::File inputFile, outputFile;
    int numChannels = 0;
    double sampleRate = 0.0;
    juce::int64 inputSamples = 0, outputSamples = 0;
    int latencySamples = 0;
    double processingSeconds = 0.0;
    LoudnessMeter::Reading input {}, output {};   // the output as written to the file
    int outputBits = 32;
    juce::int64 clippedSamples = 0;               // beyond full scale in an integer file
    double outputGainDb = 0.0;                    // the Output control as rendered
    int passes = 1;                               // renders made to reach a target
    bool targetMet = true;                        // also true when no target was asked for
    juce::String targetResult;                    // how the target came out, empty without one
    juce::StringArray notes;                      // settings that do nothing here, and such
    std::vector<double> spectrumIn, spectrumOut;  // third-octave levels, dB
    std::vector<float> shortTermIn, shortTermOut; // short-term loudness every 0.1 s, LUFS
};

/** Runs the effect over `input` into `output` (with a target, as many passes as it takes, at most
    four). Returns an error text, empty on success; on failure no output file is left behind.
    progress receives 0..1. Safe to run on several threads at once. */
juce::String renderFile (const RenderOptions& options, const juce::File& input, const juce::File& output,
                         const std::function<void (double)>& progress, RenderSummary& summary);

/** The input and output of every render a batch asks for (folders give their audio files, by name),
    or the reason there is none. */
std::vector<std::pair<juce::File, juce::File>> batchRenders (const RenderOptions& options, juce::String& error);

/** Asks every running render to stop and leave nothing behind; safe to call from a signal handler. */
void requestRenderStop (int signalNumber) noexcept;

/** The signal that stopped the renders, 0 when none did. */
int renderStopSignal() noexcept;

void printPresets (std::ostream& out);
void printParameters (std::ostream& out);
void printTargets (std::ostream& out);
