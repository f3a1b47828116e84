# What a user installs: install() rules for the bundles, programs, desktop entry, icons, man page and
# the licence notes, and CPack's DEB settings for tools/package.sh. The normal build is unchanged:
# the generated package files are made only by the `brevane_package_files` target, which
# tools/package.sh builds before it runs CPack (the icons are drawn by brevane-snapshot).
#
#   /usr/lib/vst3/Brevane.vst3, /usr/lib/lv2/Brevane.lv2
#   /usr/bin/Brevane, /usr/bin/brevane-render, /usr/bin/brevane-snapshot
#   /usr/share/applications/brevane.desktop, /usr/share/icons/hicolor/<size>/apps/brevane.png
#   /usr/share/man/man1/brevane-render.1.gz, /usr/share/doc/brevane/{copyright,changelog.gz}

set (BREVANE_PACKAGE_CONTACT "Orvel <packages@orvel.example>"
     CACHE STRING "The package maintainer, as the .deb names it")

set (package_source "${CMAKE_CURRENT_SOURCE_DIR}/tools/package")
set (package_files "${CMAKE_BINARY_DIR}/package-files")
set (brevane_icon_sizes 16 24 32 48 64 128 256 512)

# --- The licence notes: the texts are read from the trees the programs are built from -------------

# A licence text as a DEP-5 paragraph body: every line indented, empty lines as " .".
function (brevane_licence_paragraph file first_line output)
    if (NOT EXISTS "${file}")
        # Another JUCE tree may keep a licence elsewhere: the build goes on, the package says so.
        message (WARNING "No licence text at ${file}: the package's copyright file will point to it instead.")
        set (${output} " The licence text is not where JUCE ${JUCE_VERSION_TEXT} keeps it (${file});\n see the JUCE tree the package was built from." PARENT_SCOPE)
        return()
    endif()
    file (STRINGS "${file}" lines ENCODING UTF-8)
    set (text "")
    set (started FALSE)
    foreach (line IN LISTS lines)
        if (NOT started AND line MATCHES "${first_line}")
            set (started TRUE)
        endif()
        if (started)
            string (STRIP "${line}" stripped)
            if (stripped STREQUAL "")
                string (APPEND text " .\n")
            else()
                string (REGEX REPLACE "[ \t]+$" "" line "${line}")
                string (APPEND text " ${line}\n")
            endif()
        endif()
    endforeach()
    string (REGEX REPLACE "( \\.\n)+$" "" text "${text}")
    string (REGEX REPLACE "\n$" "" text "${text}")
    set (${output} "${text}" PARENT_SCOPE)
endfunction()

if (JUCE_SOURCE_DIR AND EXISTS "${JUCE_SOURCE_DIR}/CMakeLists.txt")
    set (juce_tree "${JUCE_SOURCE_DIR}")
else()
    set (juce_tree "${juce_SOURCE_DIR}")
endif()

file (STRINGS "${juce_tree}/CMakeLists.txt" juce_project_line REGEX "^project *\\(JUCE VERSION")
string (REGEX REPLACE ".*VERSION ([0-9.]+).*" "\\1" JUCE_VERSION_TEXT "${juce_project_line}")
set (JUCE_DEBIAN_VERSION "(not used: upstream JUCE)")
if (EXISTS "${juce_tree}/debian/changelog")
    file (STRINGS "${juce_tree}/debian/changelog" juce_changelog_line LIMIT_COUNT 1)
    string (REGEX REPLACE "^juce \\(([^)]+)\\).*" "\\1" JUCE_DEBIAN_VERSION "${juce_changelog_line}")
endif()

brevane_licence_paragraph ("${juce_tree}/modules/juce_audio_processors/format_types/VST3_SDK/LICENSE.txt"
                           "^This Software Development Kit is licensed" VST3_LICENSE_TEXT)
brevane_licence_paragraph ("${juce_tree}/modules/juce_audio_processors/format_types/LV2_SDK/lv2/COPYING"
                           "^Copyright" LV2_LICENSE_TEXT)
brevane_licence_paragraph ("${juce_tree}/modules/juce_graphics/fonts/harfbuzz/COPYING"
                           "^HarfBuzz is licensed" HARFBUZZ_LICENSE_TEXT)
brevane_licence_paragraph ("${font_root}/oswald/LICENSE_FONT" "^SIL OPEN FONT LICENSE" OFL_LICENSE_TEXT)

configure_file ("${package_source}/copyright.in" "${package_files}/copyright" @ONLY)
configure_file ("${package_source}/brevane-render.1" "${package_files}/brevane-render.1" @ONLY)
configure_file ("${package_source}/brevane.desktop" "${package_files}/brevane.desktop" COPYONLY)

# A Debian changelog for the release; the changes themselves are in the README's CHANGELOG.md.
set (BREVANE_PACKAGE_DATE "" CACHE STRING "The date in the package changelog (RFC 5322; tools/package.sh sets the commit's); empty: now")
if (BREVANE_PACKAGE_DATE)
    set (package_date "${BREVANE_PACKAGE_DATE}")
else()
    string (TIMESTAMP package_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()
file (WRITE "${package_files}/changelog.new"
      "brevane (${PROJECT_VERSION}) stable; urgency=medium\n\n"
      "  * Brevane ${PROJECT_VERSION}. What changed is listed in CHANGELOG.md.gz beside this file.\n\n"
      " -- ${BREVANE_PACKAGE_CONTACT}  ${package_date}\n")
configure_file ("${package_files}/changelog.new" "${package_files}/changelog" COPYONLY)
configure_file ("${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md" "${package_files}/CHANGELOG.md" COPYONLY)

# The files CPack needs that take a program to make: the icons, and the compressed documents.
set (icon_outputs)
foreach (size IN LISTS brevane_icon_sizes)
    list (APPEND icon_outputs "${package_files}/icons/brevane-${size}.png")
endforeach()

add_custom_command (
    OUTPUT ${icon_outputs}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${package_files}/icons"
    COMMAND brevane-snapshot --mode icons --out "${package_files}/icons"
    DEPENDS brevane-snapshot
    COMMENT "Drawing the application icons"
    VERBATIM)

add_custom_command (
    OUTPUT "${package_files}/brevane-render.1.gz" "${package_files}/changelog.gz" "${package_files}/CHANGELOG.md.gz"
    COMMAND gzip -9nkf "${package_files}/brevane-render.1" "${package_files}/changelog" "${package_files}/CHANGELOG.md"
    DEPENDS "${package_files}/brevane-render.1" "${package_files}/changelog" "${package_files}/CHANGELOG.md"
    COMMENT "Compressing the man page and changelogs"
    VERBATIM)

add_custom_target (brevane_package_files
    DEPENDS ${icon_outputs} "${package_files}/brevane-render.1.gz" "${package_files}/changelog.gz"
            "${package_files}/CHANGELOG.md.gz"
            Brevane_VST3 Brevane_LV2 Brevane_Standalone brevane-render brevane-snapshot)

# --- Install rules ------------------------------------------------------------------------------

# Folders as Debian's policy has them, whatever the umask of the machine that builds the package.
set (CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set (vst3_bundle "$<TARGET_GENEX_EVAL:Brevane_VST3,$<TARGET_PROPERTY:Brevane_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
set (lv2_bundle "$<TARGET_GENEX_EVAL:Brevane_LV2,$<TARGET_PROPERTY:Brevane_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")

install (DIRECTORY "${vst3_bundle}" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install (DIRECTORY "${lv2_bundle}" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
install (TARGETS Brevane_Standalone brevane-render brevane-snapshot RUNTIME DESTINATION bin)

# The plug-in libraries inside the bundles are stripped with the programs (cmake --install --strip,
# which CPack uses when CPACK_STRIP_FILES is on); a shared object keeps its dynamic symbols.
install (CODE "
    if (CMAKE_INSTALL_DO_STRIP)
        file (GLOB_RECURSE bundle_libraries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/vst3/Brevane.vst3/*.so\"
                                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/lv2/Brevane.lv2/*.so\")
        foreach (library IN LISTS bundle_libraries)
            execute_process (COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
                                     --remove-section=.note \"\${library}\" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()")

install (FILES "${package_files}/brevane.desktop" DESTINATION share/applications)
foreach (size IN LISTS brevane_icon_sizes)
    install (FILES "${package_files}/icons/brevane-${size}.png"
             DESTINATION "share/icons/hicolor/${size}x${size}/apps" RENAME brevane.png)
endforeach()
install (FILES "${package_files}/brevane-render.1.gz" DESTINATION share/man/man1)
install (FILES "${package_files}/copyright" "${package_files}/changelog.gz" "${package_files}/CHANGELOG.md.gz"
         DESTINATION share/doc/brevane)
install (FILES "${package_source}/lintian-overrides" DESTINATION share/lintian/overrides RENAME brevane)

# --- The .deb ----------------------------------------------------------------------------------

set (CPACK_GENERATOR DEB)
set (CPACK_PACKAGE_NAME brevane)
set (CPACK_PACKAGE_VENDOR Orvel)
set (CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set (CPACK_PACKAGE_CONTACT "${BREVANE_PACKAGE_CONTACT}")
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo mastering effect (VST3, LV2, standalone)")
set (CPACK_PACKAGING_INSTALL_PREFIX /usr)
set (CPACK_STRIP_FILES ON)
set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set (CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps adds what the programs link to these. JUCE opens the X11 libraries itself when the
# first window opens: the editor needs libX11 and libXext, and uses the others when they are there.
set (CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6")
set (CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxcursor1, libxinerama1, libxrandr2, libxrender1")
# libcurl is opened only when the update checker first runs, and libjack only when the standalone
# application is switched to JACK: both are suggestions, not dependencies.
set (CPACK_DEBIAN_PACKAGE_SUGGESTS "libcurl4, libjack-jackd2-0 | libjack0")
set (CPACK_DEBIAN_PACKAGE_DESCRIPTION
     "Brevane finishes a mix: an air band (exciter with high and low shelves) adds
presence and weight, an optional 2x-oversampled valve stage with mid/side
depth adds colour, phone translation makes the low end audible on small
speakers, a phone-speaker audition plays the mix the way a phone does, and a
soft safety ceiling keeps every sample under -0.3 dBFS.
.
This package holds the VST3 and LV2 plug-ins, the standalone application and
brevane-render, a command-line renderer for machines without a display.")
set (CPACK_DEBIAN_COMPRESSION_TYPE xz)
set (CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include (CPack)
