#!/usr/bin/env bash
# The start-up and install benchmark: AILirvoSetup.exe against a peer NSIS installer of the
# same five files, under Wine, at two payload sizes (the files as built, and the same with a
# 200 MB lirvo.exe). Rounds are interleaved; the table holds medians.
#
#   bench/run.sh [rounds]        (default 5; BENCH_BIG_MB=200 sets the big lirvo.exe's size)
#
# Writes bench/results.md (the table) and build/bench/raw.txt (every measurement).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
rounds=${1:-5}
big_mb=${BENCH_BIG_MB:-200}

if [ -z "${DISPLAY:-}" ] && [ -z "${BENCH_UNDER_XVFB:-}" ]; then
  "$repo/scripts/deps.sh" nsis
  exec env BENCH_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
[ -n "${BENCH_UNDER_XVFB:-}" ] || "$repo/scripts/deps.sh" nsis
command -v makensis >/dev/null || { echo "makensis missing (Debian package nsis)" >&2; exit 1; }

small_tree=$repo/build/windows
big_tree=$repo/build/bench-big
work=$repo/build/bench
mkdir -p "$work"
log=$work/build.log
: >"$log"

echo "== building the installer as it is and the probe"
cd "$repo"
[ -f "$small_tree/CMakeCache.txt" ] || cmake --preset windows >>"$log"
cmake --build "$small_tree" -j2 --target AILirvoSetup lirvo_release_package bench_probe >>"$log"

echo "== building the installer with a ${big_mb} MB lirvo.exe"
big_product=$work/product-big
mkdir -p "$big_product"
for f in lirvothumb.dll 使用说明.txt 使用说明.html; do cp "$small_tree/product/$f" "$big_product/$f"; done
want=$((big_mb * 1024 * 1024))
if [ "$(stat -c %s "$big_product/lirvo.exe" 2>/dev/null || echo 0)" -lt "$want" ]; then
  # The stand-in viewer with incompressible bytes appended: still a program with its version.
  cp "$small_tree/product/lirvo.exe" "$big_product/lirvo.exe"
  head -c "$want" /dev/urandom >>"$big_product/lirvo.exe"
fi
[ -f "$big_tree/CMakeCache.txt" ] || cmake --preset windows -B "$big_tree" -DLIRVO_PRODUCT_DIR="$big_product" >>"$log"
cmake --build "$big_tree" -j2 --target AILirvoSetup >>"$log"

echo "== building the peer installers"
for size in small big; do
  tree=$small_tree
  [ $size = big ] && tree=$big_tree
  mkdir -p "$work/$size"
  cp "$tree/dist/AILirvoSetup.exe" "$work/$size/AILirvoSetup.exe"  # alone: the engine comes from the payload
  if [ ! -f "$work/$size/peer.exe" ] || [ "$tree/product/lirvo.exe" -nt "$work/$size/peer.exe" ]; then
    makensis -V2 -DPRODUCT_DIR="$tree/product" -DOUTFILE="$work/$size/peer.exe" "$here/peer.nsi" >>"$log"
  fi
done

# A prefix of the benchmark's own: its installs and registry entries stay out of the tests' prefix.
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
sed "s|$small_tree/wineprefix|$WINEPREFIX|g" "$small_tree/wine-prefix-init.sh" >"$work/wine-prefix-init.sh"
chmod +x "$work/wine-prefix-init.sh"
"$work/wine-prefix-init.sh"
wineserver -p  # one server for the whole run
trap 'wineserver -k 2>/dev/null || true' EXIT

win() { printf 'Z:%s' "$1" | tr / '\\'; }
user=$(basename "$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData | grep -v /Public/ | head -1 | xargs dirname)")
user_dir=$WINEPREFIX/drive_c/users/$user
win_local='C:\users\'$user'\AppData\Local'
win_temp='C:\users\'$user'\Temp'
probe=$(win "$small_tree/bench/bench_probe.exe")
raw=$work/raw.txt
: >"$raw"

# probe <label> <probe args...>: one measurement, appended to raw.txt as "label key=value...".
measure() {
  local label=$1
  shift
  local out
  out=$(wine "$probe" "$@" 2>/dev/null </dev/null | tr -d '\r' | tail -1) || true
  echo "$label $out" >>"$raw"
}
staging_ms() {  # from the trace: "payload parsed" to the last "payload staged"
  awk '/setupgui payload parsed/ {sub("t=","",$1); a=$1} /setupgui payload staged/ {sub("t=","",$1); b=$1}
       END {if (a != "" && b != "") printf "%.1f", (b - a) / 1000; else print "nan"}' "$1"
}
# Between measurements: what a run left in the temporary folder goes, and what it wrote is
# flushed, so the disk's write-back of one run (200 MB of staged files) does not land in the next.
clean_temp() {
  rm -rf "$user_dir"/Temp/AILirvoSetup_* "$user_dir"/Temp/ns*.tmp 2>/dev/null || true
  sync
}
[ -d "$user_dir/Temp" ] || { echo "no Temp folder in $user_dir" >&2; exit 1; }

echo "== $rounds rounds"
for r in $(seq 1 "$rounds"); do
  for size in small big; do
    dir=$work/$size
    ours=$(win "$dir/AILirvoSetup.exe")
    peer=$(win "$dir/peer.exe")
    order="ours peer"
    [ $((r % 2)) -eq 0 ] && order="peer ours"
    for who in $order; do
      exe=$ours
      [ $who = peer ] && exe=$peer
      measure "$size.$who.window" window "$exe"
      clean_temp
    done
    for who in $order; do
      root="$win_local"'\Programs\LirvoBench\'"$who-$size-$r"
      if [ $who = ours ]; then
        measure "$size.ours.install" run "$ours" --install --root "$root" --no-desktop
      else
        measure "$size.peer.install" run "$peer" /S "/D=$root"
      fi
      clean_temp
    done
    trace=$work/trace-$size.log
    rm -f "$trace"
    LIRVO_LOG=$(win "$trace") measure "$size.ours.check" run "$ours" --engine-check --trace
    echo "$size.ours.staging ms=$(staging_ms "$trace")" >>"$raw"
    copy_to=$user_dir/Temp/bench-copy
    rm -rf "$copy_to" && mkdir -p "$copy_to"
    tree=$small_tree
    [ $size = big ] && tree=$big_tree
    files=()
    for f in lirvo.exe lirvothumb.dll lirvo-setup.exe 使用说明.txt 使用说明.html; do files+=("$(win "$tree/product/$f")"); done
    measure "$size.plain.copy" copy "$win_temp"'\bench-copy' "${files[@]}"
    rm -rf "$copy_to"
    clean_temp
  done
  # The engine by itself from the unpacked package, and the cost of one process start.
  measure "small.engine.install" run "$(win "$small_tree/dist/package/lirvo-setup.exe")" --install \
    --root "$win_local"'\Programs\LirvoBench\engine-'"$r" --no-desktop
  measure "noop.start" run "$probe" noop
  rm -rf "$user_dir"/AppData/Local/Programs/LirvoBench
  sync
  echo "   round $r done"
done

payload_bytes() { stat -c %s "$1/product/lirvo.exe" "$1/product/lirvothumb.dll" "$1/product/lirvo-setup.exe" \
  "$1/product/使用说明.txt" "$1/product/使用说明.html" | awk '{s+=$1} END {print s}'; }
small_bytes=$(payload_bytes "$small_tree")
big_bytes=$(payload_bytes "$big_tree")

table=$here/results.md
export WINE_VERSION=$(wine --version)
awk -v small_bytes="$small_bytes" -v big_bytes="$big_bytes" -v when="$(date -u '+%Y-%m-%d %H:%M UTC')" \
    -v rev="$(git -C "$repo" rev-parse --short HEAD)" -f "$here/table.awk" "$raw" >"$table"
cat "$table"
echo "(written to $table)"
