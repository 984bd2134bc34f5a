#!/usr/bin/env bash
# The demo of scripts/try.sh keeps its saved state in its own folder: the
# operator's per-user settings file, whose last radio state the power key sends
# to a real radio, is the same after a demo run as before it.
# try.sh runs from a copy of the repository's script (try_rig.sh).
#   try_keeps_own_state.sh <source folder> <folder of quelm and quelm-sim> <work folder>
set -euo pipefail
source "$(dirname "$0")/try_rig.sh"
make_try_rig "$@"
work="$TRY_WORK"

own="$work/home/.config/Quelm/Quelm.ini"
printf '[LAST]\nVFOA=7050\nVFOModoA=LSB\n' > "$own"
cp "$own" "$work/own-before.ini"

# Every process started under the one given.
descendants() {
    local p
    for p in $(pgrep -P "$1"); do
        echo "$p"
        descendants "$p"
    done
}

# True once the process has a handler of its own for SIGTERM (15).
catches_term() {
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (( (16#$mask >> 14) & 1 ))
}

# The run is ended as soon as the program can save its state, however long
# it took to start: its timeout is told its time is up (SIGALRM, what its own
# clock sends), and signals it as at the end of TRY_SECONDS, which only bounds
# a run that never gets that far.
run_try 120 "$work/try.log" &
try=$!
ended=""
for _ in $(seq 1200); do
    kill -0 "$try" 2>/dev/null || break
    timer=""
    program=""
    for p in $(descendants "$try"); do
        case "$(cat "/proc/$p/comm" 2>/dev/null || true)" in
            timeout) timer=$p ;;
            quelm) program=$p ;;
        esac
    done
    if [ -n "$timer" ] && [ -n "$program" ] && catches_term "$program"; then
        kill -ALRM "$timer" 2>/dev/null || true
        ended=1
        break
    fi
    sleep 0.1
done
status=0
wait "$try" || status=$?
if [ "$status" -ne 0 ]; then
    echo "try.sh failed (exit $status):" >&2
    cat "$work/try.log" >&2
    exit 1
fi
if [ -z "$ended" ]; then
    echo "the demo's program never came to take its stop signal; try.sh said:" >&2
    cat "$work/try.log" >&2
    exit 1
fi

if ! cmp -s "$own" "$work/own-before.ini"; then
    echo "the demo changed the operator's saved state $own:" >&2
    cat "$own" >&2
    exit 1
fi
demo="$work/repo/build/demo/config/Quelm/Quelm.ini"
if ! grep -q '^\[LAST\]' "$demo" 2>/dev/null; then
    echo "the demo saved no radio state in $demo; try.sh said:" >&2
    cat "$work/try.log" >&2
    exit 1
fi
rm -rf "$work"
