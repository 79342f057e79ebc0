#!/usr/bin/env bash
# Takes the guide's pictures anew (the language, options and progress windows
# of the sample's installer, under Wine on a virtual display) and puts them into
# docs/guide-pictures/, where the guide and `make dist` take them from. Run it
# after a change to the installer's windows; commit the pictures it writes.
# `make dist` itself needs no Wine: it ships the committed pictures.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/guide-pictures
rm -rf "$out/scenarios/guide_pictures"
RQ_E2E_OUT=$out RQ_GUIDE_PICTURES_TAKE=1 "$root/tests/e2e/run.sh" guide_pictures
mkdir -p "$root/docs/guide-pictures"
cp "$out/scenarios/guide_pictures/guide-pictures/"*.png "$root/docs/guide-pictures/"
ls -l "$root/docs/guide-pictures"
