#!/usr/bin/env bash
# The standalone application against a private JACK server on the dummy driver: its settings choose
# JACK, a player feeds it three steady tones through its JACK inputs, a recorder takes its outputs,
# and the tones must come out changed the way the offline renderer changes them at the same
# (default) settings: not silence, not the input passed through. Then it quits on an interrupt with
# status 0 and leaves its settings behind, still choosing JACK. Runs in a temporary HOME, with the
# update check pointed at a closed port on this machine.
#
#   tools/hosts/standalone-jack.sh BUILD_DIR
#
# Prints one PASS or FAIL line per check; exits 1 when a check failed.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/jack-common.sh"

if [[ $# -ne 1 ]]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
app="$build/Brevane_artefacts/Release/Standalone/Brevane"
renderer="$build/bin/brevane-render"
tones=(python3 "$here/tones.py")
name="standalone jack"

hosts_begin standalone-jack "$name"

for tool in jackd jack_lsp jack_disconnect jack-play jack-record Xvfb python3; do
    command -v "$tool" >/dev/null || { echo "FAIL $name setup: $tool is not installed (tools/bootstrap.sh installs it)"; exit 1; }
done
for file in "$app" "$renderer"; do
    [[ -x "$file" ]] || { echo "FAIL $name setup: $file is not built"; exit 1; }
done

# Copies, so a rebuild while the check runs changes nothing under it.
cp "$app" "$renderer" "$hosts_work/"
app="$hosts_work/Brevane"
renderer="$hosts_work/brevane-render"

hosts_start_display
hosts_start_jack

# JUCE's settings file, as the application's Audio/MIDI settings would leave it after choosing
# JACK, with live input unmuted (the application mutes it until told otherwise).
settings="$XDG_CONFIG_HOME/Brevane.settings"
cat >"$settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="512"/>
  </VALUE>
</PROPERTIES>
EOF

cd "$hosts_work"
"${tones[@]}" write tones.wav
"$renderer" tones.wav rendered.wav >render.log 2>&1 || { echo "FAIL $name setup: the renderer failed"; cat render.log; exit 1; }

"$app" >app.log 2>&1 &
app_pid=$!
hosts_track "$app_pid"

ports_up()
{
    local port
    hosts_exited "$app_pid" && return 2
    for port in in_1 in_2 out_1 out_2; do
        hosts_jack_port_exists "Brevane:$port" || return 1
    done
}

if hosts_wait_for 30 ports_up; then
    hosts_pass "$name device opened"

    # Only the player feeds the inputs: the dummy driver's capture ports carry silence, but nothing
    # else should reach the effect.
    for channel in 1 2; do
        jack_disconnect "system:capture_$channel" "Brevane:in_$channel" >/dev/null 2>&1 || true
    done

    # The recorder connects to the outputs as it starts, the player to the inputs as it starts;
    # the recording runs on past the end of the tones.
    jack-record -p 'Brevane:out_%d' -n 2 -t 6 recorded.wav >record.log 2>&1 &
    recorder=$!
    hosts_track "$recorder"
    hosts_wait_for 10 bash -c "jack_lsp -c Brevane:out_1 | grep -q jack-record" || true
    JACK_PLAY_CONNECT_TO='Brevane:in_%d' jack-play tones.wav >play.log 2>&1 &
    player=$!
    hosts_track "$player"

    recorded_ok=true
    hosts_wait_for 15 hosts_exited "$recorder" || recorded_ok=false
    hosts_stop "$player" TERM >/dev/null 2>&1 || true
    if ! $recorded_ok || [[ ! -s recorded.wav ]]; then
        hosts_fail "$name effect heard: jack-record recorded nothing ($(tr '\n' ' ' <record.log))"
    elif verdict=$("${tones[@]}" compare tones.wav rendered.wav recorded.wav 2>&1); then
        hosts_pass "$name effect heard"
    else
        hosts_fail "$name effect heard: $(echo "$verdict" | tr '\n' ' ')"
    fi
else
    why="no JACK ports Brevane:in_1/2, out_1/2 appeared (was the application built with JUCE_JACK=1?)"
    hosts_exited "$app_pid" && why="the application exited while starting"
    hosts_fail "$name device opened: $why; $(tail -5 app.log | tr '\n' ' ')"
    hosts_fail "$name effect heard: no device"
fi

# Quit as Ctrl-C in a terminal would; JUCE writes the settings on the way out.
if ! hosts_exited "$app_pid"; then
    status=0
    hosts_stop "$app_pid" INT 15 || status=$?
    if [[ $status -eq 0 ]]; then
        hosts_pass "$name quits cleanly"
    elif [[ $status -eq 124 ]]; then
        hosts_fail "$name quits cleanly: still running 15 s after the interrupt"
    else
        hosts_fail "$name quits cleanly: exit status $status; $(tail -5 app.log | tr '\n' ' ')"
    fi
else
    hosts_fail "$name quits cleanly: the application was no longer running"
fi

# The settings the application wrote on its way out: the window position (which only the
# application writes), JACK still chosen, the input still live. (JUCE's wrapper keeps the plug-in's
# state, "filterState", only when the window is closed, not on an interrupt, so it is not asked for.)
missing=()
grep -q 'name="windowX"' "$settings" || missing+=("windowX")
grep -q 'deviceType="JACK"' "$settings" || missing+=("audioSetup choosing JACK")
grep -q 'name="shouldMuteInput" val="0"' "$settings" || missing+=("shouldMuteInput off")
if [[ ${#missing[@]} -eq 0 ]]; then
    hosts_pass "$name settings written"
else
    hosts_fail "$name settings written: $settings lacks $(IFS=,; echo "${missing[*]}")"
fi

hosts_end
