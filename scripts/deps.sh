#!/usr/bin/env bash
# Installs the Debian packages this project needs, only those that are missing.
# scripts/deps.sh [more packages...]
set -euo pipefail

packages=(
  cmake ninja-build g++ make
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  googletest
  clang libclang-rt-dev
  wine wine64
  xvfb xauth xdotool imagemagick fonts-noto-cjk fonts-wine
  osslsigncode openssl python3 python3-yaml
)
# Callers may name more (bench/run.sh adds nsis for its peer installer).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
