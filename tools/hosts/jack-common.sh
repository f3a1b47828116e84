# Shared by the host checks that run against JACK (tools/hosts/jalv.sh, tools/hosts/standalone-jack.sh).
# Source it, then call hosts_begin first.
#
# Everything runs in one scratch folder that is removed on exit, with a temporary HOME inside it
# (so no host reads or writes the user's own settings, plug-in folders or update files), the update
# check pointed at a closed port on this machine, a private virtual display (never the user's, so
# the keystrokes sent to the hosts' windows cannot land anywhere else) and a private JACK server on
# the dummy driver under a name of its own (never the user's server). Every process started here is
# tracked by its id and stopped on exit, also when the check is interrupted. BREVANE_HOSTS_KEEP=1
# keeps the scratch folder (logs, saved states, recordings) for a look after a failure.

hosts_failures=0
hosts_pids=()

# hosts_begin SLUG "HOST FORMAT": scratch folder, temporary HOME, cleanup on every way out; the
# second argument starts every message (e.g. "jalv lv2").
hosts_begin()
{
    hosts_name=$2
    hosts_work=$(mktemp -d "${TMPDIR:-/tmp}/brevane-$1.XXXXXX")
    trap hosts_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP

    export HOME="$hosts_work/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
    export XDG_RUNTIME_DIR="$hosts_work/run"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"

    # The update check must never reach the network: port 9 on this machine is closed.
    export ORVEL_UPDATE_DIR="$hosts_work/updates"
    export ORVEL_UPDATE_FEED="http://127.0.0.1:9/updates.json"

    # No LV2 plug-ins but the ones a check puts in its own folder.
    export LV2_PATH="$hosts_work/lv2"
    mkdir -p "$LV2_PATH"

    # Hosts and the tools must not start a JACK server of their own (a user's ~/.jackdrc, or the
    # default ALSA one) when ours is gone.
    export JACK_NO_START_SERVER=1
    export JACK_NO_AUDIO_RESERVATION=1
    unset JACK_PROMISCUOUS_SERVER
}

hosts_cleanup()
{
    local i pid
    trap - INT TERM HUP
    for ((i = ${#hosts_pids[@]} - 1; i >= 0; i--)); do
        pid=${hosts_pids[i]}
        if ! hosts_exited "$pid"; then
            kill -TERM "$pid" 2>/dev/null || true
            for _ in 1 2 3 4 5 6 7 8 9 10; do
                hosts_exited "$pid" && break
                sleep 0.1
            done
            kill -KILL "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done
    if [[ -n "${BREVANE_HOSTS_KEEP:-}" ]]; then
        echo "kept $hosts_work" >&2
    elif [[ -n "${hosts_work:-}" ]]; then
        rm -rf "$hosts_work"
    fi
}

# hosts_track PID: stop this process on exit (in reverse order of tracking).
hosts_track()
{
    hosts_pids+=("$1")
}

# hosts_exited PID: true once the process has ended (a zombie counts as ended).
hosts_exited()
{
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null || true)
    [[ -z $state || $state == Z* ]]
}

# hosts_stop PID [SIGNAL [SECONDS]]: sends SIGNAL (TERM) to a tracked process and returns its exit
# status; a process still running after SECONDS (15) is killed, and the status is then 124.
hosts_stop()
{
    local pid=$1 signal=${2:-TERM} seconds=${3:-15} status=0
    kill -"$signal" "$pid" 2>/dev/null || true
    if ! hosts_wait_for "$seconds" hosts_exited "$pid"; then
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        return 124
    fi
    wait "$pid" || status=$?
    return "$status"
}

hosts_pass()
{
    echo "PASS $*"
}

hosts_fail()
{
    echo "FAIL $*"
    hosts_failures=$((hosts_failures + 1))
}

# hosts_end: the script's exit status.
hosts_end()
{
    [[ $hosts_failures -eq 0 ]]
}

# hosts_wait_for SECONDS COMMAND...: polls COMMAND every 0.1 s until it succeeds or time runs out.
hosts_wait_for()
{
    local tries=$(($1 * 10))
    shift
    while ((tries-- > 0)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# hosts_start_display: a private Xvfb on a free display number, exported as DISPLAY.
hosts_start_display()
{
    local fifo="$hosts_work/displayfd" number
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$fifo" >"$hosts_work/xvfb.log" 2>&1 &
    hosts_track $!
    if ! read -r -t 20 number <"$fifo"; then
        echo "FAIL $hosts_name setup: the virtual display (Xvfb) did not start"
        cat "$hosts_work/xvfb.log"
        exit 1
    fi
    export DISPLAY=":$number"
}

# hosts_start_jack: a private JACK server, dummy driver, 48 kHz, period 512, two capture and two
# playback ports, exported as JACK_DEFAULT_SERVER.
hosts_start_jack()
{
    export JACK_DEFAULT_SERVER="brevane-hosts-$$-$RANDOM"
    jackd --no-realtime --name "$JACK_DEFAULT_SERVER" \
        -d dummy -r 48000 -p 512 -C 2 -P 2 >"$hosts_work/jackd.log" 2>&1 &
    hosts_track $!
    if ! hosts_wait_for 10 hosts_jack_port_exists system:playback_1; then
        echo "FAIL $hosts_name setup: the JACK server (jackd, dummy driver) did not start"
        cat "$hosts_work/jackd.log"
        exit 1
    fi
}

# hosts_jack_port_exists PORT
hosts_jack_port_exists()
{
    jack_lsp 2>/dev/null | grep -qxF "$1"
}

# hosts_compile_locale NAME: compiles NAME (e.g. de_DE.UTF-8) into the scratch folder and prints
# the folder to use as LOCPATH; the machine's own locales are left alone. localedef's messages are
# in $hosts_work/localedef.log.
hosts_compile_locale()
{
    local name=$1 folder="$hosts_work/locales"
    mkdir -p "$folder"
    # localedef exits 1 on mere warnings; the compiled files tell whether it worked.
    localedef -i "${name%%.*}" -f "${name#*.}" "$folder/$name" >"$hosts_work/localedef.log" 2>&1 || true
    [[ -f "$folder/$name/LC_NUMERIC" ]] || return 1
    echo "$folder"
}
