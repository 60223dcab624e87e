#!/usr/bin/env bash
# Two clean builds of the same sources in two different folders must give the same bytes:
# the installer, the engine, the product stand-ins, the package zip, SHA256SUMS and the
# winget manifest. Run by scripts/check-reproducible.sh, or by hand:
#   LIRVO_SOURCE_DIR=. LIRVO_SCRATCH=/tmp/x bash release/reproducible_test.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=${LIRVO_SOURCE_DIR:?}
scratch=${LIRVO_SCRATCH:?}/reproducible
# The time of the last commit, as a release build takes it (the copies have no history).
if epoch=$(git -C "$src" log -1 --format=%ct 2>/dev/null) && [ -n "$epoch" ]; then
  export SOURCE_DATE_EPOCH=$epoch
fi
umask 022

one="$scratch/first"
two="$scratch/second build/深一层"
"$here/build-shipped.sh" "$src" "$one"
"$here/build-shipped.sh" "$src" "$two"

files=(
  dist/AILirvoSetup.exe dist/SHA256SUMS
  product/lirvo-setup.exe product/lirvo.exe product/lirvothumb.dll
  res/payload/lirvopay.bin
)
for f in "$one/src/build/windows"/dist/*.zip "$one/src/build/windows"/dist/winget/*.yaml; do
  files+=("${f#"$one/src/build/windows/"}")
done

status=0
for f in "${files[@]}"; do
  a=$(sha256sum <"$one/src/build/windows/$f" | cut -d' ' -f1)
  b=$(sha256sum <"$two/src/build/windows/$f" 2>/dev/null | cut -d' ' -f1 || true)
  if [ "$a" = "$b" ]; then
    echo "same      $a  $f"
  else
    echo "DIFFERENT $a ${b:-missing}  $f"
    cmp -l "$one/src/build/windows/$f" "$two/src/build/windows/$f" 2>/dev/null | head -n 8 || true
    status=1
  fi
done
# Nothing may name the folder it was built in.
for dir in "$one" "$two"; do
  for f in "${files[@]}"; do
    if grep -q --binary-files=text -F "$dir/src" "$dir/src/build/windows/$f"; then
      echo "the build folder's name is in $f"
      status=1
    fi
  done
done
[ $status -eq 0 ] && rm -rf "$scratch"
exit $status
