// Versions and addresses from arbitrary text: the comparison stays a consistent order and the
// address rules never crash.

#include "text/Utf8.h"
#include "update/Addresses.h"
#include "update/Versions.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Versions and addresses reach these functions as JSON strings, which are always UTF-8.
    if (! bv::isWellFormedUtf8 (reinterpret_cast<const char*> (data), size))
        return 0;

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    const auto a = text.upToFirstOccurrenceOf ("\n", false, false);
    const auto b = text.fromFirstOccurrenceOf ("\n", false, false);

    if (ovupdate::versionParts (a).empty())
        std::abort();

    const auto ab = ovupdate::compareVersions (a, b);
    const auto ba = ovupdate::compareVersions (b, a);

    if (ab != -ba || ovupdate::compareVersions (a, a) != 0)
        std::abort();

    // A plain version is one the comparison reads in full: its parts never saturate.
    if (ovupdate::isPlainVersion (a))
        for (auto part : ovupdate::versionParts (a))
            if (part < 0 || part > 999999999)
                std::abort();

    juce::ignoreUnused (ovupdate::acceptableUrl (text), ovupdate::absolute (text), ovupdate::launchableUrl (text),
                        ovupdate::redirectTarget (a, b));
    return 0;
}
