/*
 * Sets up the shared editor frame. The constructor gives the rack panel titles passed through
 * cleanTitle, a fixed left lettering and a versioned right one, then installs the look-and-feel
 * and starts the tick timer. setDesignSize fixes the design size, the resize limits and the aspect
 * ratio, and ends with setSize, which leads to resized. resized then scales the whole rack with
 * one transform, clamped between the minimum and maximum scale.
 */
#include "editor/OvEditorBase.h"

#include "widgets/OvTheme.h"

namespace
{
const juce::String leftEarLettering { "ZIDOVEZUZ" };

juce::String rightEarLettering (const juce::String& title)
{
    // For example, a title "B R E V A N E" becomes "BREVANE", followed by three spaces, "v" and
    // the version string.
    return cleanTitle (title).toUpperCase() + "   v" + JucePlugin_VersionString;
}
} // namespace

juce::String cleanTitle (const juce::String& text)
{
    constexpr int minimumWords = 4;
    int words = 0, singles = 0;

    // Runs of spaces leave empty tokens, and these are skipped without being counted.
    for (const auto& token : juce::StringArray::fromTokens (text, " ", ""))
    {
        if (token.isEmpty())
            continue;

        ++words;

        if (token.length() == 1)
            ++singles;
    }

    // The title needs at least four words, with at most one longer than one character. "A B C Dee"
    // has four words and three singles, so it becomes "ABCDee". "Air Tube" has only two words and
    // keeps its space.
    if (words >= minimumWords && singles >= words - 1)
        return text.removeCharacters (" ");

    return text;
}

OvEditorBase::OvEditorBase (juce::AudioProcessor& audioProcessor, const juce::String& title, const juce::String& subtitle)
    : juce::AudioProcessorEditor (audioProcessor),
      rack (cleanTitle (title), cleanTitle (subtitle), leftEarLettering, rightEarLettering (title), Ov::Finish {}),
      tooltips (this, tooltipDelayMs)
{
    // The rack ignores clicks on itself but passes them to the controls placed inside it.
    rack.setOpaque (true);
    rack.setInterceptsMouseClicks (false, true);

    setLookAndFeel (&lnf);
    setOpaque (true);
    addAndMakeVisible (rack);
    startTimer (tickIntervalMs);
}

OvEditorBase::~OvEditorBase()
{
    stopTimer();
    // The look-and-feel is detached before the members are destroyed, so nothing still points at
    // lnf once it goes.
    setLookAndFeel (nullptr);
}

void OvEditorBase::setDesignSize (int width, int height)
{
    designWidth = width;
    designHeight = height;

    setResizable (true, true);
    // For a 1040 x 440 design with the default minimum of 1.0, the window can range from 1040 x
    // 440 to 1560 x 660.
    setResizeLimits (juce::roundToInt ((float) width * minimumScale), juce::roundToInt ((float) height * minimumScale),
                     juce::roundToInt ((float) width * maximumScale), juce::roundToInt ((float) height * maximumScale));

    // The height check avoids a division by zero, and the constrainer may be absent.
    if (height > 0)
        if (auto* limits = getConstrainer())
            limits->setFixedAspectRatio ((double) width / (double) height);

    setSize (width, height);
}

void OvEditorBase::paint (juce::Graphics& g)
{
    g.fillAll (Ov::Palette::ink);
}

void OvEditorBase::resized()
{
    // Until setDesignSize has run, resizing does nothing.
    if (designWidth <= 0 || designHeight <= 0)
        return;

    // Only the width sets the scale, because the constrainer locks the aspect ratio. For example,
    // 1300 / 1040 gives 1.25, which is inside the limits.
    auto s = (float) getWidth() / (float) designWidth;
    s = s < minimumScale ? minimumScale : juce::jmin (s, maximumScale);
    currentScale = s;

    // The old transform is cleared first so the bounds are set in unscaled design coordinates, and
    // the scale is applied afterwards. The rack's bounds are always the design size.
    rack.setTransform ({});
    rack.setBounds (0, 0, designWidth, designHeight);
    rack.setTransform (juce::AffineTransform::scale (s));
}

void OvEditorBase::timerCallback()
{
    tick();
}
