#!/usr/bin/env bash
# The smoke check of scripts/try.sh (TRY_SECONDS) ends even when the program
# does not end on its SIGTERM: it is killed a while later, and try.sh says so
# and fails, instead of waiting for ever.
#   try_ends_in_bounded_time.sh <source folder> <folder of quelm and quelm-sim> <work folder>
set -euo pipefail
source "$(dirname "$0")/try_rig.sh"
make_try_rig "$@"
work="$TRY_WORK"

# A program that shrugs off SIGTERM.
rm "$work/repo/build/bin/quelm"
printf '#!/usr/bin/env bash\ntrap "" TERM\nwhile :; do sleep 0.2; done\n' > "$work/repo/build/bin/quelm"
chmod +x "$work/repo/build/bin/quelm"

status=0
run_try 1 "$work/try.log" || status=$?
if [ "$status" -eq 0 ]; then
    echo "try.sh reported success for a program it had to kill; it said:" >&2
    cat "$work/try.log" >&2
    exit 1
fi
if ! grep -q "did not end" "$work/try.log"; then
    echo "try.sh (exit $status) did not say that the program had to be killed; it said:" >&2
    cat "$work/try.log" >&2
    exit 1
fi
rm -rf "$work"
