#!/usr/bin/env bash
# Installs what is missing, builds the wizard and opens it under Wine.
# Without a display it runs on a virtual one and saves a screenshot instead:
#   screenshots/wizard.png  (or the path given as the first argument)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows

build="$PWD/build/windows"
"$build/wine-prefix-init.sh"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wizard="$build/dist/AILirvoSetup.exe"
log="$build/run-wizard.log"

if [ -n "${DISPLAY:-}" ]; then
  wine "$wizard" >"$log" 2>&1
  exit 0
fi

shot="${1:-$PWD/screenshots/wizard.png}"
mkdir -p "$(dirname "$shot")"
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  wine explorer /desktop=LirvoSetup,800x600 "$1" >"$2" 2>&1 &
  # the wizard window shows once its start-up probes are done
  sleep "${LIRVO_SHOT_DELAY:-12}"
  import -window root "$3"
  # Close the wizard the way a user would (Escape), so it removes its temporary folder.
  xdotool key Escape 2>/dev/null || true
  sleep 3
  wineserver -k
' _ "$wizard" "$log" "$shot"
echo "Screenshot: $shot"
