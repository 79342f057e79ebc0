#!/usr/bin/env bash
# The smallest setup: one file of one byte, English only, the built-in
# uninstaller, level 9, from a project of the few settings it needs. Prints
# the builder's summary, whose last line is the fixed cost besides the file.
#
# Usage: bench/smallest_setup.sh [STUB.exe]   (default build/windows/stub.exe;
# the uninstaller.exe and languages/ beside it are taken)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
stub=${1:-$root/build/windows/stub.exe}
project=$(mktemp -d /tmp/rq-smallest-setup-XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$project"' EXIT
mkdir -p "$project/files"
printf 'x' >"$project/files/a.txt"
printf '[settings]\r\nApplicationTitle = A\r\nExecutableFileName = a.txt\r\nInstallDirectoryName = A\r\nLanguages = en\r\n' \
  >"$project/settings.txt"
SOURCE_DATE_EPOCH=1700000000 "$root/build/native/mkinstaller" build "$project" -o "$project/setup.exe" -l 9 \
  --stub "$stub" --strict
