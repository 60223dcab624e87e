#!/usr/bin/env bash
# The wizard under a flood of engine output: input round trips, repaints, Cancel and peak
# memory while a stand-in engine (tests/unruly_engine.exe) writes endless lines ("flood")
# or one endless line ("longline"). Goal: round trips, repaints and Cancel within 200 ms.
#   bench/wizard_flood.sh [ROUNDS]      (default 3; needs a built tree: scripts/test.sh)
# Prints a table of medians and writes it to bench/results/wizard_flood.md.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-3}"
build="$PWD/build/windows"
out="$build/bench-flood"
mkdir -p "$out" bench/results
x86_64-w64-mingw32-g++-posix -O2 -std=c++17 -municode -static -o "$out/wizard_flood_probe.exe" \
  bench/wizard_flood_probe.cpp
"$build/wine-prefix-init.sh" >/dev/null
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
run() {
  wine "$out/wizard_flood_probe.exe" "$(winepath -w "$build/dist/AILirvoSetup.exe")" \
    "$(winepath -w "$build/tests/unruly_engine.exe")" "$(winepath -w "$out")" "$rounds" >"$out/table.md" 2>"$out/wine.log"
}
if [ -n "${DISPLAY:-}" ]; then run; else
  export -f run; export out build rounds
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c run
fi
wineserver -k || true
{ echo "Wizard under a flood ($(date -u +%Y-%m-%d), $rounds rounds)"; echo; cat "$out/table.md"; } \
  | tee bench/results/wizard_flood.md
