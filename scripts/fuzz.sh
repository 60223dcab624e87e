#!/usr/bin/env bash
# Builds the native fuzz targets (build/fuzz, clang with libFuzzer, ASan and UBSan) and, for
# each target: runs every input of its seed corpus once (the regression inputs among them),
# then fuzzes it for SECONDS.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     SECONDS: default $LIRVO_FUZZ_SECONDS, else 30
#
# Targets: payload_index payload_roundtrip manifest manifest_roundtrip setup_args quote line_splitter.
# Inputs found while fuzzing collect in build/fuzz/corpus/<target> (outside the repository);
# a crash is saved as build/fuzz/crashes/<target>-crash-*. Extra libFuzzer flags go in
# $LIRVO_FUZZ_FLAGS (for example "-runs=10000000" or "-max_len=8192").
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${LIRVO_FUZZ_SECONDS:-30}}
[ $# -gt 0 ] && shift
all=(payload_index payload_roundtrip manifest manifest_roundtrip setup_args quote line_splitter)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

build=build/fuzz
if [ ! -f "$build/build.ninja" ]; then
  cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
cmake --build "$build" -j2

mkdir -p "$build/logs" "$build/crashes" "$build/seeds/payload_index"
# The payload of the Windows build, when there is one, is a seed of the payload parser.
built_payload=build/windows/res/payload/lirvopay.bin
[ -f "$built_payload" ] && cp "$built_payload" "$build/seeds/payload_index/built-payload"

status=0
for t in "${targets[@]}"; do
  exe="$build/fuzz_$t"
  seeds=(fuzz/corpus/$t)
  [ -d "$build/seeds/$t" ] && seeds+=("$build/seeds/$t")
  flags=(-timeout=10 "-artifact_prefix=$build/crashes/$t-")
  [ -f "fuzz/$t.dict" ] && flags+=("-dict=fuzz/$t.dict")
  log="$build/logs/$t.log"
  mkdir -p "$build/corpus/$t"

  # Each seed once and whole (the built payload is over a megabyte).
  if ! "$exe" "${flags[@]}" -runs=0 -max_len=4194304 "${seeds[@]}" >"$log" 2>&1; then
    echo "fuzz $t: an input of the seed corpus fails:"; tail -n 30 "$log"; status=1; continue
  fi
  # shellcheck disable=SC2086
  if "$exe" "${flags[@]}" -max_total_time="$seconds" -print_final_stats=1 ${LIRVO_FUZZ_FLAGS:-} \
      "$build/corpus/$t" fuzz/corpus/$t >>"$log" 2>&1; then
    echo "fuzz $t: $(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1);" \
         "$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [^ ]+' "$log" | tail -n 1)"
  else
    echo "fuzz $t: FAILED (log $log)"; tail -n 40 "$log"; status=1
  fi
done
exit $status
