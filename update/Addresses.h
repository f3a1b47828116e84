#pragma once

#include <juce_core/juce_core.h>

namespace ovupdate
{
/** The maker's web origin ("https://" and the host, no trailing slash). It is one build setting,
    ORVEL_UPDATE_ORIGIN: the default lies under the reserved .invalid domain, which nobody can
    register, so a build that forgot to set the real origin fails its checks instead of asking a
    stranger's server. */
juce::String makerOrigin();

/** The host name of the maker's origin, as quoted to the user when the server cannot be reached. */
juce::String makerHost();

/** The release feed on the maker's site. */
juce::String defaultFeedUrl();

/** True when the address may be fetched or opened: any https address, or plain http only to a
    test server on this machine (127.0.0.1 or localhost, with or without a port). */
bool acceptableUrl (const juce::String& address);

/** A path beginning with "/" on the maker's site becomes a full address; anything else is returned
    unchanged. */
juce::String absolute (const juce::String& address);

/** Where a redirect from the address `from` leads: a full Location as it is, one beginning with
    "//" in the same scheme, one beginning with "/" on the same origin, anything else beside the
    current path. The result still has to pass acceptableUrl before it is followed. */
juce::String redirectTarget (const juce::String& from, const juce::String& location);

/** The address in a form that cannot change what the system's "open in browser" command does:
    every character outside the plain URL character set is percent-encoded (UTF-8), so quotes,
    dollar signs, back-ticks, back-slashes, spaces and control characters never reach a shell. */
juce::String launchableUrl (const juce::String& address);
} // namespace ovupdate
