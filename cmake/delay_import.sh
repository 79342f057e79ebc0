#!/bin/sh
# Writes a delay-load import library for one system DLL: every function that
# MinGW's own import library for it names, loaded only at the first call.
#
#   cmake/delay_import.sh NM DLLTOOL DLL IMPORT_LIBRARY OUTPUT
set -eu
nm=$1 dlltool=$2 dll=$3 import_library=$4 output=$5
definitions=$output.def
{
  echo "LIBRARY $dll.dll"
  echo "EXPORTS"
  "$nm" -g --defined-only "$import_library" | awk '$2 == "T" && $3 !~ /^__/ { print $3 }' | sort -u
} >"$definitions"
"$dlltool" --input-def "$definitions" --dllname "$dll.dll" --output-delaylib "$output"
