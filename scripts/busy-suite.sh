#!/usr/bin/env bash
# Runs the whole built suite again and again beside a CPU load, as on a busy
# shared machine, and tells which tests failed in which run.
#   scripts/busy-suite.sh                   10 runs of ./build beside stress-ng --cpu 4
#   RUNS=5 BUILD_DIR=build-asan scripts/busy-suite.sh
#   HOGS=0 scripts/busy-suite.sh            no load beside it
#   scripts/busy-suite.sh -R Memory         extra arguments go to ctest
# Build first (scripts/test.sh). Exits 1 when any run failed. Each call keeps
# its runs' ctest output in a folder of its own, never written again:
# $BUILD_DIR/busy-suite/<UTC date and time>-<process>/run-N.log.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
RUNS="${RUNS:-10}"
HOGS="${HOGS:-4}"
JOBS="${JOBS:-$(nproc)}"

if [ ! -f "$BUILD_DIR/CTestTestfile.cmake" ]; then
  echo "busy-suite: $BUILD_DIR holds no built suite; run scripts/test.sh first" >&2
  exit 2
fi
if [ "$HOGS" -gt 0 ] && ! command -v stress-ng >/dev/null; then
  echo "busy-suite: stress-ng is missing (Debian package stress-ng); or set HOGS=0" >&2
  exit 2
fi

logs="$BUILD_DIR/busy-suite/$(date -u +%Y%m%d-%H%M%S)-$$"
mkdir -p "$BUILD_DIR/busy-suite"
mkdir "$logs"
echo "busy-suite: the runs' logs go to $logs"
hog=""
stop_hog() { if [ -n "$hog" ]; then kill "$hog" 2>/dev/null || true; wait "$hog" 2>/dev/null || true; fi; }
trap stop_hog EXIT
if [ "$HOGS" -gt 0 ]; then
  stress-ng --cpu "$HOGS" --quiet &
  hog=$!
fi

export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
# As in scripts/test.sh: a program the tests start that is missing fails the test.
export QUELM_TOOLS_INSTALLED=1
failed_runs=0
for run in $(seq 1 "$RUNS"); do
  log="$logs/run-$run.log"
  start=$(date +%s)
  if (cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$JOBS" --timeout 300 "$@") >"$log" 2>&1; then
    echo "busy-suite: run $run of $RUNS passed in $(($(date +%s) - start)) s"
  else
    failed_runs=$((failed_runs + 1))
    echo "busy-suite: run $run of $RUNS FAILED in $(($(date +%s) - start)) s ($log):"
    sed -n '/The following tests FAILED/,$p' "$log" | grep -E '^\s+[0-9]+ - ' || tail -5 "$log"
  fi
done
echo "busy-suite: $failed_runs of $RUNS runs failed ($BUILD_DIR, $HOGS CPU hogs beside it, ctest -j$JOBS)"
[ "$failed_runs" -eq 0 ]
