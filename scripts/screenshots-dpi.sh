#!/usr/bin/env bash
# Screenshots of the wizard at the four usual display scalings: 96, 120, 144 and 192 DPI
# (100, 125, 150 and 200 %). For each it runs the built wizard under Xvfb in a Wine desktop
# window, in a prefix of its own whose LogPixels is set to that DPI, and saves its first
# three pages (welcome, location and options, ready) side by side as docs/wizard-dpi-<DPI>.png.
#   scripts/screenshots-dpi.sh [DPI...]      (default: 96 120 144 192; needs a built tree)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$PWD/build/windows"
wizard="$build/dist/AILirvoSetup.exe"
remote="$build/tests/wizard_remote.exe"
for f in "$wizard" "$remote" "$build/wine-prefix-init.sh"; do
  [ -e "$f" ] || { echo "missing $f: build first (cmake --build --preset windows)" >&2; exit 1; }
done

# The prefix, made by the build tree's own init script (CJK fonts mapped), beside the others.
prefix="$build/wineprefix-screens"
sed "s|$build/wineprefix|$prefix|g" "$build/wine-prefix-init.sh" >"$build/wine-prefix-init-screens.sh"
chmod +x "$build/wine-prefix-init-screens.sh"
"$build/wine-prefix-init-screens.sh" || { echo "prefix setup failed: see $prefix.init.log" >&2; exit 1; }
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="


# One page after another: the window cropped out of the screen.
shoot() {  # DPI
  local dpi=$1 x y w h page
  wine "$wizard" >"$work/wizard.log" 2>&1 </dev/null &
  wine "$remote" wait 120 </dev/null >/dev/null 2>&1 || { echo "no wizard window at $dpi DPI" >&2; return 1; }
  sleep 2
  read -r x y w h < <(wine "$remote" rect 2>/dev/null </dev/null)
  echo "$dpi DPI: window ${w}x${h} at $x,$y"
  for page in 0 1 2; do
    if [ "$page" -gt 0 ]; then
      wine "$remote" press 122 </dev/null >/dev/null 2>&1
      sleep 2
    fi
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$work/page-$page.png"
  done
  wine "$remote" close </dev/null >/dev/null 2>&1
  wineserver -w
}
# Inside the virtual display: this script again, with the work folder.
if [ "${1:-}" = "--shoot" ]; then
  work=$3
  shoot "$2"
  exit
fi

mkdir -p docs
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

for dpi in ${@:-96 120 144 192}; do
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  # The screen's DPI (Wine reads both values when it starts) and a virtual desktop of
  # twice the wizard's size, which every program of the prefix shares.
  w=$((1280 * dpi / 96)) h=$((940 * dpi / 96))
  {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f
    wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$dpi" /f
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d LirvoDpi /f
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v LirvoDpi /t REG_SZ /d "${w}x${h}" /f
    wineserver -w
  } >"$work/reg.log" 2>&1 </dev/null
  xvfb-run -a -s "-screen 0 ${w}x${h}x24" "$PWD/scripts/screenshots-dpi.sh" --shoot "$dpi" "$work"
  convert "$work/page-0.png" "$work/page-1.png" "$work/page-2.png" -bordercolor white -border 6x0 +append \
    "docs/wizard-dpi-$dpi.png"
  echo "docs/wizard-dpi-$dpi.png"
done
