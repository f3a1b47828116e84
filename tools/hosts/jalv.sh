#!/usr/bin/env bash
# Brevane's LV2 build in jalv, Debian's plain LV2 host, running against a private JACK server on the
# dummy driver: the controls set through jalv come back after jalv saved the state to a folder and
# restored it from there (-l), and the state the first release saved (tests/data/state-1.4.1.bin)
# comes back through jalv too. Everything is checked under the C locale and under de_DE.UTF-8,
# where the decimal separator is a comma: jalv.gtk3 calls setlocale (LC_ALL, "") through GTK, as
# every GTK or Qt host does, so the plug-in runs with the user's number format.
#
# The plain console jalv has no command to save a state, so every run uses jalv.gtk3 with its
# generic controls on a private virtual display; its "Save State" dialog (Ctrl+S) is driven with
# xdotool. What the plug-in holds is read back from the state jalv saved, never from jalv's own
# copy of the controls.
#
#   tools/hosts/jalv.sh BUILD_DIR [LOCALE...]    (default locales: C de_DE.UTF-8)
#
# Prints one PASS or FAIL line per check; exits 1 when a check failed.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
source "$here/jack-common.sh"

if [[ $# -lt 1 ]]; then
    echo "usage: $0 BUILD_DIR [LOCALE...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
shift
locales=("$@")
[[ ${#locales[@]} -gt 0 ]] || locales=(C de_DE.UTF-8)

bundle="$build/Brevane_artefacts/Release/LV2/Brevane.lv2"
fixture="$repo/tests/data/state-1.4.1.bin"
uri="urn:orvel:brevane"
lv2state=(python3 "$here/lv2state.py")

hosts_begin jalv "jalv lv2"

for tool in jalv.gtk3 jackd jack_lsp Xvfb xdotool localedef python3; do
    command -v "$tool" >/dev/null || { echo "FAIL jalv lv2 setup: $tool is not installed (tools/bootstrap.sh installs it)"; exit 1; }
done
[[ -f "$bundle/manifest.ttl" ]] || { echo "FAIL jalv lv2 setup: no LV2 bundle at $bundle"; exit 1; }

# The host sees a copy, so a rebuild while the check runs changes nothing under it.
cp -r "$bundle" "$LV2_PATH/"

hosts_start_display
hosts_start_jack

# Every control away from its default, with a fractional part wherever the control has one. Bypass
# stays off: the LV2 build follows the host's enable port with it, and jalv keeps that port on.
cat >"$hosts_work/set.txt" <<'EOF'
mode=1
brightness=0.62
warmth=0.41
tubeDrive=0.57
tubeBias=0.33
tubeTone=0.71
tubeMix=0.8
depth=0.66
phoneTranslate=0.45
phoneCheck=1
mix=0.9
outputGain=-2.5
ceilingOn=0
bypass=0
EOF

jalv_pid=

# jalv_start LOCALE ARGS...: jalv.gtk3 with the plug-in, in LOCALE, its window up.
jalv_start()
{
    local locale=$1
    shift
    local environment=(LC_ALL="$locale")
    [[ $locale == C ]] || environment+=(LOCPATH="$locpath")
    env "${environment[@]}" jalv.gtk3 --generic-ui "$@" "$uri" >>"$hosts_work/jalv.log" 2>&1 &
    jalv_pid=$!
    hosts_track "$jalv_pid"
    if ! hosts_wait_for 20 jalv_window; then
        echo "jalv.gtk3 showed no window; its last words: $(grep -v dconf "$hosts_work/jalv.log" | tail -3)" >>"$hosts_work/why"
        return 1
    fi
    # A few hundred audio blocks, so the controls set on the command line have reached the plug-in.
    sleep 1
}

jalv_window()
{
    hosts_exited "$jalv_pid" && return 2
    xdotool search --all --onlyvisible --pid "$jalv_pid" --name . 2>/dev/null | head -1 | grep .
}

# jalv_save FOLDER: saves the state through jalv's Save State dialog. The folder's parent must be
# empty: the dialog completes a typed name from the entries beside it, and a completion pop-up
# would take the Return key.
jalv_save()
{
    local folder=$1 window dialog
    mkdir -p "$(dirname "$folder")"
    window=$(jalv_window) || return 1
    xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+s
    if ! hosts_wait_for 10 xdotool search --all --onlyvisible --pid "$jalv_pid" --name '^Save State$'; then
        echo "jalv's Save State dialog did not open" >>"$hosts_work/why"
        return 1
    fi
    dialog=$(xdotool search --all --onlyvisible --pid "$jalv_pid" --name '^Save State$' | head -1)
    xdotool windowfocus --sync "$dialog" type --delay 2 "$folder"
    for _ in 1 2 3; do
        sleep 0.3
        xdotool key --clearmodifiers Return
        hosts_wait_for 3 test -s "$folder/manifest.ttl" && break
    done
    if [[ ! -s "$folder/state.ttl" ]]; then
        echo "jalv wrote no state.ttl to $folder" >>"$hosts_work/why"
        return 1
    fi
    # The dialog is gone before jalv takes the next request.
    if ! hosts_wait_for 5 jalv_dialog_closed; then
        [[ -z "${BREVANE_HOSTS_VERBOSE:-}" ]] || import -window root "$hosts_work/dialog.png" || true
        echo "jalv's Save State dialog stayed open" >>"$hosts_work/why"
        return 1
    fi
}

jalv_dialog_closed()
{
    ! xdotool search --all --onlyvisible --pid "$jalv_pid" --name '^Save State$' >/dev/null
}

# jalv_quit: asks jalv to quit as Ctrl-C in its terminal would; fails unless it exits cleanly.
jalv_quit()
{
    local status=0
    hosts_stop "$jalv_pid" INT 10 || status=$?
    if [[ $status -eq 124 ]]; then
        echo "jalv was still running 10 s after the interrupt" >>"$hosts_work/why"
        return 1
    elif [[ $status -ne 0 ]]; then
        echo "jalv exited with status $status" >>"$hosts_work/why"
        return 1
    fi
}

# check NAME COMMAND...: one PASS or FAIL line; the reason comes from $hosts_work/why, or from the
# command's own output.
check()
{
    local name=$1
    shift
    : >"$hosts_work/why"
    : >"$hosts_work/jalv.log"
    # Not in a subshell: the jalv started inside must stay known to the cleanup.
    if "$@" >"$hosts_work/output" 2>&1; then
        hosts_pass "jalv lv2 $name"
    else
        local why
        why=$(cat "$hosts_work/why" "$hosts_work/output" | grep . | tr '\n' ' ')
        hosts_fail "jalv lv2 $name: ${why:-failed}"
        [[ -z "${BREVANE_HOSTS_VERBOSE:-}" ]] || cat "$hosts_work/jalv.log"
        if ! hosts_exited "$jalv_pid"; then
            hosts_stop "$jalv_pid" KILL || true
        fi
    fi
}

# The controls are set on jalv's command line, saved, and read back from what the plug-in saved.
set_and_save()
{
    local arguments=() line
    # jalv names a plug-in's parameters after their addresses (urn:orvel:brevane:mode is
    # orvel_brevane_mode) and reads their values in the user's number format, as a user types them.
    while read -r line; do
        arguments+=(--control "orvel_brevane_${line//./$decimal_point}")
    done <"$hosts_work/set.txt"
    jalv_start "$locale" "${arguments[@]}" || return 1
    jalv_save "$folder/set/state" || return 1
    jalv_quit || return 1
    "${lv2state[@]}" compare "$hosts_work/set.txt" "$folder/set/state"
}

# A new jalv restores the saved folder and saves again: every control must have come back.
restore_and_save()
{
    local source=$1 target=$2 expected=$3
    jalv_start "$locale" --load "$source" || return 1
    jalv_save "$target" || return 1
    jalv_quit || return 1
    "${lv2state[@]}" compare "$expected" "$target"
}

# The first release's state, put into the folder jalv saved in place of the state it held.
restore_fixture()
{
    mkdir -p "$folder/fixture"
    cp -r "$folder/set/state" "$folder/fixture/"
    "${lv2state[@]}" inject "$folder/fixture/state" "$fixture"
    restore_and_save "$folder/fixture/state" "$folder/fixture-saved/state" "$fixture"
}

for locale in "${locales[@]}"; do
    label=${locale%%.*}-locale
    locpath=
    if [[ $locale != C ]]; then
        if ! locpath=$(hosts_compile_locale "$locale"); then
            hosts_fail "jalv lv2 $label checks: localedef could not compile $locale: $(tail -2 "$hosts_work/localedef.log" | tr '\n' ' ')"
            continue
        fi
    fi
    decimal_point=$(env ${locpath:+LOCPATH="$locpath"} LC_ALL="$locale" locale decimal_point)
    folder="$hosts_work/states/$locale"
    mkdir -p "$folder"

    check "$label controls set and saved" set_and_save
    if [[ -f "$folder/set/state/state.ttl" ]]; then
        check "$label state round trip" restore_and_save "$folder/set/state" "$folder/restored/state" "$hosts_work/set.txt"
        check "$label restores the 1.4.1 state" restore_fixture
    else
        hosts_fail "jalv lv2 $label state round trip: nothing was saved to restore"
        hosts_fail "jalv lv2 $label restores the 1.4.1 state: nothing was saved to restore"
    fi
done

hosts_end
