# Sourced by the tests of scripts/try.sh: a copy of the repository's script in
# <work>/repo, with the package check and the build stubbed, run against the
# programs in <folder of quelm and quelm-sim>.
#   make_try_rig <source folder> <folder of quelm and quelm-sim> <work folder>
#   run_try <seconds> <log file>   runs it as a smoke check, offscreen, with a
#                                  home of its own and no sound server
make_try_rig() {
  if [ $# -ne 3 ]; then
    echo "usage: $(basename "$0") <source folder> <folder of quelm and quelm-sim> <work folder>" >&2
    exit 2
  fi
  local src="$1" bin="$2" work="$3"
  rm -rf "$work"
  mkdir -p "$work/repo/scripts" "$work/repo/build/bin" "$work/stubs" "$work/home/.config/Quelm"
  cp "$src/scripts/try.sh" "$work/repo/scripts/try.sh"
  cp "$src/quelm.ini" "$work/repo/quelm.ini"
  printf '#!/bin/sh\nexit 0\n' > "$work/repo/scripts/install-deps.sh"
  printf '#!/bin/sh\nexit 0\n' > "$work/stubs/cmake"
  chmod +x "$work/stubs/cmake"
  ln -s "$bin/quelm" "$work/repo/build/bin/quelm"
  ln -s "$bin/quelm-sim" "$work/repo/build/bin/quelm-sim"
  TRY_WORK="$work"
}

run_try() {
  # No sound server: the demo must not reach the desktop's own.
  env -u XDG_CONFIG_HOME HOME="$TRY_WORK/home" PATH="$TRY_WORK/stubs:$PATH" \
      BUILD_DIR="$TRY_WORK/repo/build" TRY_SECONDS="$1" QT_QPA_PLATFORM=offscreen \
      PULSE_SERVER="unix:$TRY_WORK/no-sound-server" \
      bash "$TRY_WORK/repo/scripts/try.sh" > "$2" 2>&1
}
