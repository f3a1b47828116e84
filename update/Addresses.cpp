/*
 * Holds the rules for update-related web addresses: the maker's origin fixed at build time, which
 * addresses may be fetched or opened, how relative and redirect addresses are resolved, and how an
 * address is escaped before being handed to the system's browser launcher. The functions are
 * independent of each other except that makerHost and defaultFeedUrl are derived from makerOrigin.
 * Callers are expected to pass any resolved address through acceptableUrl before using it.
 */
#include "update/Addresses.h"

#ifndef ORVEL_UPDATE_ORIGIN
 #error "ORVEL_UPDATE_ORIGIN is set by the build (cmake/Update.cmake)"
#endif

namespace ovupdate
{
namespace
{
const juce::String secureScheme { "https://" };
const juce::String feedPath { "/updates.json" };

/** Plain http is only for a test server on this machine. Prefixes ending in ":" are followed by a
    port; the port must be all digits up to the path, so "http://localhost:80@elsewhere/" (user
    information naming another host) is refused. */
const char* const loopbackWithPort[] = { "http://127.0.0.1:", "http://localhost:" };
const char* const loopbackDefaultPort[] = { "http://127.0.0.1/", "http://localhost/" };

bool isDigitsUpToPath (const juce::String& rest)
{
    // An empty port means the default one, still on this machine.
    const auto port = rest.upToFirstOccurrenceOf ("/", false, false)
                          .upToFirstOccurrenceOf ("?", false, false)
                          .upToFirstOccurrenceOf ("#", false, false);

    return port.containsOnly ("0123456789");
}

bool isPlainUrlCharacter (juce::juce_wchar c)
{
    constexpr juce::juce_wchar firstNonAscii = 0x80;

    // The ASCII limit matters because isLetterOrDigit also accepts non-ASCII letters, which must
    // be percent-encoded. The percent sign counts as plain, so existing escapes pass through
    // unchanged.
    return (c < firstNonAscii && juce::CharacterFunctions::isLetterOrDigit (c))
        || juce::String ("-._~:/?#[]@!&'()*+,;=%").containsChar (c);
}
} // namespace

juce::String makerOrigin()
{
    // Trailing slashes are trimmed so that appending the feed path or an absolute path yields a
    // single slash.
    return juce::String (ORVEL_UPDATE_ORIGIN).trimCharactersAtEnd ("/");
}

juce::String makerHost()
{
    // With the slashes trimmed, this is everything after the scheme separator, including a port if
    // the origin has one.
    return makerOrigin().fromFirstOccurrenceOf ("://", false, false);
}

juce::String defaultFeedUrl()
{
    return makerOrigin() + feedPath;
}

// Matching ignores case. https is accepted first, then the loopback hosts followed by a slash,
// then loopback hosts with a port. A bare loopback host with neither a slash nor a colon matches
// no prefix and is refused.
bool acceptableUrl (const juce::String& address)
{
    if (address.startsWithIgnoreCase (secureScheme))
        return true;

    for (auto prefix : loopbackDefaultPort)
        if (address.startsWithIgnoreCase (prefix))
            return true;

    for (auto prefix : loopbackWithPort)
        if (address.startsWithIgnoreCase (prefix))
            return isDigitsUpToPath (address.substring (juce::String (prefix).length()));

    return false;
}

juce::String absolute (const juce::String& address)
{
    if (address.startsWithChar ('/'))
        return makerOrigin() + address;

    return address;
}

juce::String launchableUrl (const juce::String& address)
{
    juce::String result;

    // Each character outside the plain set is encoded byte by byte from its UTF-8 form, with two
    // upper-case hex digits per byte, so a space becomes %20 and a two-byte character becomes two
    // escapes.
    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (isPlainUrlCharacter (c))
        {
            result << juce::String::charToString (c);
            continue;
        }

        const auto character = juce::String::charToString (c);
        const auto* utf8 = character.toRawUTF8();

        for (size_t i = 0; i < character.getNumBytesAsUTF8(); ++i)
            result << "%" << juce::String::toHexString ((int) (juce::uint8) utf8[i]).paddedLeft ('0', 2).toUpperCase();
    }

    return result;
}

juce::String redirectTarget (const juce::String& from, const juce::String& location)
{
    const auto target = location.trim();
    const auto schemeEnd = from.indexOf ("://");

    // A colon before the first slash marks a target that carries its own scheme, which is returned
    // as it is. So is any target when from has no scheme.
    if (target.upToFirstOccurrenceOf ("/", false, false).contains (":") || schemeEnd < 0)
        return target;

    // A scheme-relative target keeps the scheme of from including its colon, so https: followed by
    // //host/p.
    if (target.startsWith ("//"))
        return from.substring (0, schemeEnd + 1) + target;

    // The search starts after the scheme separator so the slashes in :// are skipped. With no path
    // slash, the whole of from is the origin.
    const auto pathStart = from.indexOfChar (schemeEnd + 3, '/');
    const auto origin = pathStart < 0 ? from : from.substring (0, pathStart);

    if (target.startsWithChar ('/'))
        return origin + target;

    // The query is dropped and the path is cut after its last slash. A from path of /x/y?q and a
    // Location of z give the origin plus /x/z. A from without a path resolves against /.
    const auto path = pathStart < 0 ? juce::String ("/") : from.substring (pathStart).upToFirstOccurrenceOf ("?", false, false);
    return origin + path.upToLastOccurrenceOf ("/", true, false) + target;
}
} // namespace ovupdate
