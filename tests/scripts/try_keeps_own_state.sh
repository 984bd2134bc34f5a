#!/usr/bin/env bash
# The demo of scripts/try.sh keeps its saved state in its own folder: the
# operator's per-user settings file, whose last radio state the power key sends
# to a real radio, is the same after a demo run as before it.
# try.sh runs from a copy of the repository's script (try_rig.sh).
#   try_keeps_own_state.sh <source folder> <folder of quelm and quelm-sim> <work folder>
set -euo pipefail
src="$1"
bin="$2"
work="$3"

source "$(dirname "$0")/try_rig.sh"
make_try_rig "$src" "$bin" "$work"

own="$work/home/.config/Quelm/Quelm.ini"
printf '[LAST]\nVFOA=7050\nVFOModoA=LSB\n' > "$own"
cp "$own" "$work/own-before.ini"

# The end comes after 8 s, so that even on a machine loaded by the rest of the
# suite the program has started and can save its state.
run_try 8 "$work/try.log" || {
    echo "try.sh failed:" >&2
    cat "$work/try.log" >&2
    exit 1
}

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
