#!/usr/bin/env bash
# Installs what is missing, builds everything for Windows and runs every test under Wine;
# then builds the native fuzz targets and runs each over its corpus and for
# $LIRVO_FUZZ_SECONDS (default 30) seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

status=0
if [ -n "${DISPLAY:-}" ]; then
  cmake --workflow --preset windows || status=$?
else
  # The window tests need a display: give them a virtual one.
  xvfb-run -a -s "-screen 0 1024x768x24" cmake --workflow --preset windows || status=$?
fi
# The main prefix and those of other screen DPIs (wineprefix-dpi144).
for prefix in "$PWD"/build/windows/wineprefix "$PWD"/build/windows/wineprefix-dpi*; do
  [ -d "$prefix" ] && { WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true; }
done

scripts/fuzz.sh "${LIRVO_FUZZ_SECONDS:-30}" || status=$?
exit $status
