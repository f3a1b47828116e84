#!/usr/bin/env bash
# The standalone application starts on a display, shows its "Brevane" window, quits cleanly on an
# interrupt and leaves JUCE's settings file behind. It runs in a temporary home, with the update
# check pointed at a closed port on this machine.
#
#   StandaloneSmokeTest.sh PATH_TO_STANDALONE
set -euo pipefail

app=$1
home=$(mktemp -d)
trap 'kill -9 "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT

HOME="$home" ORVEL_UPDATE_DIR="$home/updates" ORVEL_UPDATE_FEED="http://127.0.0.1:9/updates.json" \
    "$app" >"$home/out.log" 2>&1 &
pid=$!

for _ in $(seq 1 60); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Brevane"'; then
        break
    fi
    kill -0 "$pid" 2>/dev/null || { echo "FAIL: the application exited while starting"; cat "$home/out.log"; exit 1; }
    sleep 0.5
done

xwininfo -root -tree | grep -q '"Brevane"' || { echo "FAIL: no window titled Brevane"; exit 1; }

# Give it a moment with its window up, then ask it to quit as a terminal's Ctrl-C would.
sleep 1
kill -INT "$pid"
status=0
wait "$pid" || status=$?
[[ $status -eq 0 ]] || { echo "FAIL: exit status $status"; cat "$home/out.log"; exit 1; }

settings="$home/.config/Brevane.settings"
[[ -f "$settings" ]] || { echo "FAIL: no settings file at $settings"; exit 1; }
for key in windowX windowY audioSetup; do
    grep -q "name=\"$key\"" "$settings" || { echo "FAIL: settings lack $key"; exit 1; }
done

echo "PASS: window shown, clean exit, settings written"
