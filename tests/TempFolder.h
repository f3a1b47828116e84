#pragma once

// Scratch folders for tests. Test programs run side by side (ctest -j, a second worktree's
// suite), so a folder is made with mkdtemp: the name is chosen and the folder created in one step,
// and no two processes can ever be handed the same one.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace testing_support
{
/** A new, empty folder in the system's temporary folder, named prefix-XXXXXX; an invalid File
    if none could be made. */
inline juce::File makeTempFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();

    if (::mkdtemp (pattern.data()) == nullptr)
        return {};

    return juce::File (juce::String (pattern));
}
} // namespace testing_support
