#!/usr/bin/env bash
# The wizard under a flood of engine output: input round trips, repaints, Cancel and peak
# memory while a stand-in engine (tests/unruly_engine.exe) writes endless lines ("flood")
# or one endless line ("longline"). Goal: round trips, repaints and Cancel within 200 ms.
#   bench/wizard_flood.sh [ROUNDS]      (default 3; needs a built tree: scripts/test.sh)
# Prints a table of medians and writes it to bench/results/wizard_flood.md.
set -euo pipefail
cd "$(dirname "$0")/.."
# Without a display the whole run goes under a virtual one.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
rounds="${1:-3}"
build="$PWD/build/windows"
out="$build/bench-flood"
mkdir -p "$out" bench/results
cmake --build "$build" -j2 --target wizard_flood_probe AILirvoSetup unruly_engine >/dev/null
"$build/wine-prefix-init.sh" >/dev/null
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# In a Wine desktop window: on a bare X server without a window manager Wine waits 2 s
# for every shown top-level window it hides or destroys, which would hide what Cancel costs.
wine explorer /desktop=lirvoflood,1024x768 "$build/bench/wizard_flood_probe.exe" "$(winepath -w "$build/dist/AILirvoSetup.exe")" \
    "$(winepath -w "$build/tests/unruly_engine.exe")" "$(winepath -w "$out")" "$rounds" >"$out/table.md" 2>"$out/wine.log"
wineserver -k || true
{ echo "Wizard under a flood ($(date -u +%Y-%m-%d), $rounds rounds)"; echo; cat "$out/table.md"; } \
  | tee bench/results/wizard_flood.md
