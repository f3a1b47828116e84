/*
 * Turns render summaries into a PNG chart and a JSON file of figures. writeReports is the entry
 * point, and it reads summaries and errors as parallel vectors indexed alike. The image stacks one
 * 1040 × 340 panel per successful render, each with a title, a line of figures, a third-octave
 * spectrum chart and a short-term loudness chart. Input curves are drawn in blue and output curves
 * in amber. The JSON lists every render, including failed ones with just their error text, and
 * writes non-finite figures as null.
 */
#include "Report.h"

#include "Spectrum.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr int panelWidth = 1040, panelHeight = 340;
constexpr float margin = 44.0f;

// The night faceplate's tones: graphite plate, engraved legends, amber for what Brevane made.
const juce::Colour plate { 0xff1c1c1e }, grid { 0xff34343a }, legend { 0xffb8b2a6 }, before { 0xff7f9bb3 },
    after { 0xfff6a43a }, targetLine { 0xffff6b78 };

constexpr double lowestHz = 20.0, highestHz = 20000.0;
constexpr double spectrumFloorDb = -100.0, spectrumTopDb = 0.0;
constexpr double loudnessFloorLufs = -50.0, loudnessTopLufs = 0.0;

// Silence measures as -inf and JSON has no way to write infinities or NaN, so these become null.
juce::var finiteOrNull (double value)
{
    return std::isfinite (value) ? juce::var (value) : juce::var();
}

juce::var readingFigures (const LoudnessMeter::Reading& r)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("samplePeakDb", finiteOrNull (r.samplePeakDb));
    o->setProperty ("truePeakDb", finiteOrNull (r.truePeakDb));
    o->setProperty ("integratedLufs", finiteOrNull (r.integratedLufs));
    o->setProperty ("loudnessRangeLu", finiteOrNull (r.loudnessRangeLu));
    o->setProperty ("shortTermMaxLufs", finiteOrNull (r.shortTermMaxLufs));
    return o;
}

// Each value is widened to double so float and double vectors go through the same null check.
template <typename Value>
juce::var listOf (const std::vector<Value>& values)
{
    juce::Array<juce::var> list;

    for (auto v : values)
        list.add (finiteOrNull ((double) v));

    return list;
}

// A non-finite y ends the current sub-path, so a silent stretch leaves a gap in the curve rather
// than a line to the bottom.
void drawCurve (juce::Graphics& g, const std::vector<juce::Point<float>>& points, juce::Colour colour)
{
    juce::Path path;
    bool drawing = false;

    for (const auto& p : points)
    {
        if (! std::isfinite (p.y))
        {
            drawing = false;
            continue;
        }

        if (drawing)
            path.lineTo (p);
        else
            path.startNewSubPath (p);

        drawing = true;
    }

    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawFrame (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title)
{
    g.setColour (grid);
    g.drawRect (area, 1.0f);
    g.setColour (legend);
    g.setFont (juce::FontOptions (13.0f));
    // The title sits 20 px above the frame, in the band the panel leaves between the figures line
    // and the chart.
    g.drawText (title, area.withHeight (18.0f).translated (0.0f, -20.0f), juce::Justification::centredLeft);
}

void drawSpectrum (juce::Graphics& g, juce::Rectangle<float> area, const RenderSummary& s)
{
    drawFrame (g, area, "Long-term spectrum, 1/3 octave (blue before, amber after)");

    const auto xOf = [&] (double hz)
    {
        // The x axis is logarithmic from 20 Hz to 20 kHz: 200 Hz lies log(10) / log(1000) = one
        // third of the way across.
        return area.getX() + area.getWidth() * (float) (std::log (hz / lowestHz) / std::log (highestHz / lowestHz));
    };
    const auto yOf = [&] (double db)
    {
        // Levels are clamped to -100..0 dB before scaling, so -50 dB lands halfway up and anything
        // quieter sits on the bottom edge.
        return area.getBottom() - area.getHeight() * (float) ((juce::jlimit (spectrumFloorDb, spectrumTopDb, db) - spectrumFloorDb)
                                                              / (spectrumTopDb - spectrumFloorDb));
    };

    g.setFont (juce::FontOptions (11.0f));

    for (double hz : { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0 })
    {
        g.setColour (grid);
        g.drawVerticalLine (juce::roundToInt (xOf (hz)), area.getY(), area.getBottom());
        g.setColour (legend);
        g.drawText (hz >= 1000.0 ? juce::String (hz / 1000.0, 0) + "k" : juce::String (hz, 0),
                    juce::Rectangle<float> (xOf (hz) - 20.0f, area.getBottom() + 2.0f, 40.0f, 14.0f), juce::Justification::centred);
    }

    for (const auto* levels : { &s.spectrumIn, &s.spectrumOut })
    {
        std::vector<juce::Point<float>> points;
        const auto& centres = LongTermSpectrum::bandCentres();

        // Pairs band centres with levels only as far as the shorter list goes.
        for (size_t i = 0; i < centres.size() && i < levels->size(); ++i)
            points.emplace_back (xOf (centres[i]), std::isfinite ((*levels)[i]) ? yOf ((*levels)[i]) : NAN);

        drawCurve (g, points, levels == &s.spectrumIn ? before : after);
    }
}

void drawLoudness (juce::Graphics& g, juce::Rectangle<float> area, const RenderSummary& s, const RenderOptions& options)
{
    drawFrame (g, area, "Short-term loudness over time, LUFS");

    // Both histories share one time axis sized to the longer one. The output usually runs longer
    // because of the tail, so the input curve ends to the left.
    const auto count = std::max (s.shortTermIn.size(), s.shortTermOut.size());
    const auto yOf = [&] (double lufs)
    {
        // The range is -50..0 LUFS, clamped, so -23 is drawn 54% of the way up.
        return area.getBottom() - area.getHeight() * (float) ((juce::jlimit (loudnessFloorLufs, loudnessTopLufs, lufs) - loudnessFloorLufs)
                                                              / (loudnessTopLufs - loudnessFloorLufs));
    };

    g.setFont (juce::FontOptions (11.0f));

    for (double lufs : { -40.0, -30.0, -23.0, -14.0, -6.0 })
    {
        g.setColour (grid);
        g.drawHorizontalLine (juce::roundToInt (yOf (lufs)), area.getX(), area.getRight());
        g.setColour (legend);
        g.drawText (juce::String (lufs, 0), juce::Rectangle<float> (area.getX() - 34.0f, yOf (lufs) - 7.0f, 30.0f, 14.0f),
                    juce::Justification::centredRight);
    }

    if (options.targetLufs.has_value())
    {
        g.setColour (targetLine);
        const float dashes[] = { 6.0f, 4.0f };
        // The requested target is drawn as a dashed line, so a missed target shows as a gap
        // between this line and the amber curve.
        g.drawDashedLine ({ area.getX(), yOf (*options.targetLufs), area.getRight(), yOf (*options.targetLufs) }, dashes, 2, 1.5f);
    }

    for (const auto* history : { &s.shortTermIn, &s.shortTermOut })
    {
        std::vector<juce::Point<float>> points;

        for (size_t i = 0; i < history->size(); ++i)
        {
            const auto v = (*history)[i];
            // The i-th point sits at i / (count - 1) of the width. The jmax keeps a single-entry
            // history from dividing by zero.
            points.emplace_back (area.getX() + area.getWidth() * (float) i / (float) juce::jmax ((size_t) 1, count - 1),
                                 std::isfinite (v) ? yOf (v) : NAN);
        }

        drawCurve (g, points, history == &s.shortTermIn ? before : after);
    }
}
} // namespace

juce::Image drawReport (const RenderOptions& options, const std::vector<const RenderSummary*>& renders)
{
    // At least one panel is always drawn, so an empty list still gives a valid plate-coloured
    // image.
    juce::Image image (juce::Image::RGB, panelWidth, panelHeight * (int) juce::jmax ((size_t) 1, renders.size()), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (plate);

    for (size_t i = 0; i < renders.size(); ++i)
    {
        const auto& s = *renders[i];
        const auto top = (float) (i * panelHeight);
        // Non-finite figures print as "-inf" here, where the JSON writes null.
        const auto number = [] (double v, int places) { return std::isfinite (v) ? juce::String (v, places) : juce::String ("-inf"); };

        g.setColour (after);
        g.setFont (juce::FontOptions (16.0f, juce::Font::bold));
        g.drawText ("BREVANE  " + s.inputFile.getFileName() + "  ->  " + s.outputFile.getFileName(),
                    juce::Rectangle<float> (margin, top + 10.0f, panelWidth - 2 * margin, 20.0f), juce::Justification::centredLeft);

        g.setColour (legend);
        g.setFont (juce::FontOptions (13.0f));
        g.drawText ("in " + number (s.input.integratedLufs, 1) + " LUFS, " + number (s.input.truePeakDb, 1) + " dBTP   out "
                        + number (s.output.integratedLufs, 1) + " LUFS, " + number (s.output.truePeakDb, 1) + " dBTP, range "
                        + number (s.output.loudnessRangeLu, 1) + " LU   Output " + number (s.outputGainDb, 2) + " dB"
                        + (s.targetResult.isNotEmpty() ? "   " + s.targetResult : juce::String()),
                    juce::Rectangle<float> (margin, top + 32.0f, panelWidth - 2 * margin, 18.0f), juce::Justification::centredLeft);

        // The charts start 82 px into the panel, below the title and figures, and leave 36 px at
        // the bottom for the frequency labels.
        const auto chartTop = top + 82.0f, chartHeight = (float) panelHeight - 82.0f - 36.0f;
        // Three margins share the width between two charts: (1040 - 3 × 44) / 2 = 454 px each.
        const auto chartWidth = (panelWidth - 3 * margin) / 2.0f;
        drawSpectrum (g, { margin, chartTop, chartWidth, chartHeight }, s);
        drawLoudness (g, { 2 * margin + chartWidth, chartTop, chartWidth, chartHeight }, s, options);
    }

    return image;
}

// errors must be as long as summaries. A non-empty error gives an entry with only the paths and
// the message, since that summary's measurements were never filled in.
juce::var reportFigures (const RenderOptions& options, const std::vector<RenderSummary>& summaries,
                         const std::vector<juce::String>& errors)
{
    juce::Array<juce::var> renders;

    for (size_t i = 0; i < summaries.size(); ++i)
    {
        const auto& s = summaries[i];
        auto* o = new juce::DynamicObject();
        o->setProperty ("input", s.inputFile.getFullPathName());
        o->setProperty ("output", s.outputFile.getFullPathName());

        if (errors[i].isNotEmpty())
        {
            o->setProperty ("error", errors[i]);
            renders.add (o);
            continue;
        }

        o->setProperty ("sampleRate", s.sampleRate);
        o->setProperty ("channels", s.numChannels);
        // The duration comes from the input's length, not the output's, which also includes the
        // tail.
        o->setProperty ("seconds", (double) s.inputSamples / s.sampleRate);
        o->setProperty ("outputGainDb", s.outputGainDb);
        o->setProperty ("passes", s.passes);
        o->setProperty ("clippedSamples", (juce::int64) s.clippedSamples);
        o->setProperty ("inputLevels", readingFigures (s.input));
        o->setProperty ("outputLevels", readingFigures (s.output));

        // The target block appears only when a target was asked for. Its truePeakDb is null when
        // no limit was given.
        if (options.targetLufs.has_value())
        {
            auto* t = new juce::DynamicObject();
            t->setProperty ("integratedLufs", *options.targetLufs);
            t->setProperty ("truePeakDb", options.truePeakLimitDb.has_value() ? juce::var (*options.truePeakLimitDb) : juce::var());
            t->setProperty ("met", s.targetMet);
            t->setProperty ("result", s.targetResult);
            o->setProperty ("target", t);
        }

        auto* spectrum = new juce::DynamicObject();
        spectrum->setProperty ("bandsHz", listOf (LongTermSpectrum::bandCentres()));
        spectrum->setProperty ("inputDb", listOf (s.spectrumIn));
        spectrum->setProperty ("outputDb", listOf (s.spectrumOut));
        o->setProperty ("spectrum", spectrum);

        auto* shortTerm = new juce::DynamicObject();
        shortTerm->setProperty ("intervalSeconds", LoudnessMeter::historyIntervalSeconds);
        shortTerm->setProperty ("inputLufs", listOf (s.shortTermIn));
        shortTerm->setProperty ("outputLufs", listOf (s.shortTermOut));
        o->setProperty ("shortTerm", shortTerm);
        renders.add (o);
    }

    auto* root = new juce::DynamicObject();
    root->setProperty ("renders", renders);
    return root;
}

// Both reports are attempted even if the first fails. The result is false when either one could
// not be written, and each failure is also printed to stderr.
bool writeReports (const RenderOptions& options, const std::vector<RenderSummary>& summaries,
                   const std::vector<juce::String>& errors)
{
    bool ok = true;

    if (options.reportImage != juce::File())
    {
        std::vector<const RenderSummary*> rendered;

        // The image shows only renders that succeeded; failed ones appear only in the JSON.
        for (size_t i = 0; i < summaries.size(); ++i)
            if (errors[i].isEmpty())
                rendered.push_back (&summaries[i]);

        juce::FileOutputStream out (options.reportImage);
        juce::PNGImageFormat png;

        // FileOutputStream opens an existing file positioned at its end, so it is rewound and
        // truncated to replace an older report rather than append to it.
        if (! out.openedOk() || ! out.setPosition (0) || ! out.truncate().wasOk()
            || ! png.writeImageToStream (drawReport (options, rendered), out))
        {
            std::cerr << "brevane-render: cannot write the report " << options.reportImage.getFullPathName().toStdString() << "\n";
            ok = false;
        }
    }

    if (options.reportJson != juce::File()
        && ! options.reportJson.replaceWithText (juce::JSON::toString (reportFigures (options, summaries, errors))))
    {
        std::cerr << "brevane-render: cannot write " << options.reportJson.getFullPathName().toStdString() << "\n";
        ok = false;
    }

    return ok;
}
