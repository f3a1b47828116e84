#pragma once

#include "Renderer.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Writes what --report and --json ask for: a picture of what each render changed (the long-term
    spectrum and the short-term loudness, before and after) and the measured figures for scripts.
    Returns false, having said why, when a file could not be written. */
bool writeReports (const RenderOptions& options, const std::vector<RenderSummary>& summaries,
                   const std::vector<juce::String>& errors);

/** The picture for these renders (those that failed are left out). */
juce::Image drawReport (const RenderOptions& options, const std::vector<const RenderSummary*>& renders);

/** The figures for these renders, one object each, failed ones with their error. */
juce::var reportFigures (const RenderOptions& options, const std::vector<RenderSummary>& summaries,
                         const std::vector<juce::String>& errors);
