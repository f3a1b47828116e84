#pragma once

#include <juce_core/juce_core.h>

namespace ovupdate
{
/** One product's offered release, as read from the release feed. */
struct Release
{
    juce::String product;
    juce::String name;
    juce::String version;
    juce::String url;
    juce::String page;
    juce::String sha256;
    juce::String date;
    juce::int64 size = 0;
    juce::StringArray notes;
    bool critical = false;
};

/** A release worth showing: it names a product and a plain version (isPlainVersion) above "0",
    and its download address may be opened. The service, the pill and its details panel all use this one test. */
bool isUsable (const Release& release);

/** The release a valid feed carries for a product on this platform, or the empty release when the
    feed has no usable entry for it. Its name, date and notes are cut to lengths a faceplate can
    show. Installed version and skips are not looked at here. */
Release releaseFromFeed (const juce::var& feed, const juce::String& productId);
} // namespace ovupdate
