#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need and that are
# missing. As root it runs apt-get; otherwise it prints the one line to run.
set -euo pipefail

wanted=(cmake ninja-build g++ clang libclang-rt-14-dev llvm libgtest-dev libgmock-dev libbenchmark-dev
        zlib1g-dev libzstd-dev liblzma-dev g++-mingw-w64-x86-64 wine wine64 xvfb xdotool liblnk-utils imagemagick
        x11-utils python3 gzip xz-utils zstd osslsigncode openssl icoutils time zip unzip
        fonts-wqy-microhei pandoc nlohmann-json3-dev)
build_only=(cmake ninja-build g++ libgtest-dev libgmock-dev zlib1g-dev g++-mingw-w64-x86-64 nlohmann-json3-dev python3)
if [ "${1:-}" = "--build-only" ]; then
  wanted=("${build_only[@]}")
fi
# make dist: the build, and pandoc for the guide's page.
if [ "${1:-}" = "--dist" ]; then
  wanted=("${build_only[@]}" python3 pandoc)
fi

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "missing packages; run:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
