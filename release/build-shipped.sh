#!/usr/bin/env bash
# Builds the shipped files of a copy of the source tree in a folder of its own.
#   build-shipped.sh SOURCE DEST [cmake -D settings...]
# Copies the files git knows of (or, outside a git checkout, everything but build/) to
# DEST/src, configures it with the windows preset and builds only what a release needs
# (lirvo_release_files: the installer, the package, its zip, SHA256SUMS, the manifest).
# The result is in DEST/src/build/windows; the log in DEST/build.log.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
dest=$2
shift 2
rm -rf "$dest"
mkdir -p "$dest/src"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' f; do [ -f "$f" ] && printf '%s\0' "$f"; done |
     tar --null -T - -cf -) | tar -C "$dest/src" -xf -
else
  tar -C "$source_dir" --exclude=./build -cf - . | tar -C "$dest/src" -xf -
fi
cd "$dest/src"
{
  cmake --preset windows "$@" &&
  cmake --build --preset windows -j2 --target lirvo_release_files
} >"$dest/build.log" 2>&1 || { tail -n 40 "$dest/build.log" >&2; exit 1; }
