#!/usr/bin/env bash
# Layers point down: each directory includes only the layers listed for it
# below, and no layer but platform/, stub/ and tests/ includes a backend's
# header (platform/win32/, platform/posix/). The builder's wings are layers of their
# own, so a path belongs to the longest layer its name starts with. Prints
# every include that breaks the rule with its file and line, and fails when
# there is one.
#
#   scripts/check-layers.sh [ROOT]   (default: the repository this script is in)
set -u

root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root" || exit 2

core="uninstaller driver ui install config payload platform base"
b=tools/mkinstaller

# A layer, then the layers its files may include (itself among them).
layers=(
  "base:base"
  "platform:platform base"
  "payload:payload platform base"
  "config:config platform base"
  "install:install config payload platform base"
  "ui:ui install config payload platform base"
  "driver:driver ui install config payload platform base"
  # The uninstaller's run shows the installer's progress window.
  "uninstaller:uninstaller ui config platform base"
  # The two programs' entry points, on top of both runs.
  "stub:stub $core"
  # The builder, wing by wing from the bottom; the command line on top.
  "$b/common:$b/common base"
  "$b/compressor:$b/compressor payload base"
  "$b/pe:$b/pe $b/common payload base"
  "$b/memory_files:$b/memory_files $b/common $core"
  "$b/checks:$b/checks $b/memory_files $b/common $core"
  "$b/template:$b/template $b/checks $b/memory_files $b/common $core"
  "$b/project:$b/project $b/template $b/checks $b/memory_files $b/pe $b/common $core"
  "$b/packing:$b/packing $b/project $b/template $b/checks $b/memory_files $b/pe $b/compressor $b/common $core"
  "$b/readback:$b/readback $b/packing $b/project $b/template $b/checks $b/memory_files $b/pe $b/compressor $b/common $core"
  "$b:$b $b/readback $b/packing $b/project $b/template $b/checks $b/memory_files $b/pe $b/compressor $b/common $core"
  "bench:bench $b/readback $b/packing $b/project $b/template $b/checks $b/memory_files $b/pe $b/compressor $b/common $core"
  # The tests stand on everything they test, the backends among them; the
  # sample program stands alone.
  "tests:tests $b $b/readback $b/packing $b/project $b/template $b/checks $b/memory_files $b/pe $b/compressor $b/common $core"
  "examples:examples"
)

declare -A allowed_of=()
for entry in "${layers[@]}"; do
  allowed_of[${entry%%:*}]=" ${entry#*:} "
done

# The longest layer that `path` lies in, or nothing.
layer_of() {
  local path=$1 best="" layer
  for layer in "${!allowed_of[@]}"; do
    if [[ $path == "$layer"/* && ${#layer} -gt ${#best} ]]; then best=$layer; fi
  done
  printf '%s' "$best"
}

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
tops=()
for entry in "${layers[@]}"; do
  top=${entry%%:*}; top=${top%%/*}
  [[ -d $top && " ${tops[*]} " != *" $top "* ]] && tops+=("$top")
done

broken=0
while IFS=: read -r file line text; do
  [[ $text =~ $include_re ]] || continue
  target=${BASH_REMATCH[1]}
  [[ $target == */* ]] || continue  # a file beside it, or no project path
  layer=$(layer_of "$file")
  if [[ -z $layer ]]; then
    echo "$file:$line: this file is in no layer; give its directory a line in scripts/check-layers.sh"
    broken=1
    continue
  fi
  target_layer=$(layer_of "$target")
  if [[ -z $target_layer || ${allowed_of[$layer]} != *" $target_layer "* ]]; then
    echo "$file:$line: $layer/ includes \"$target\", a layer above it or beside it"
    broken=1
  elif [[ $layer != platform && $layer != stub && $layer != tests && $target == platform/*/* ]]; then
    echo "$file:$line: $layer/ includes \"$target\", a backend's header; the core uses platform/ through its interfaces"
    broken=1
  fi
done < <(grep -rnE "$include_re" --include='*.h' --include='*.cpp' "${tops[@]}")

if (( broken )); then
  echo "check-layers: includes that point up or sideways (see the lines above)" >&2
  exit 1
fi
echo "check-layers: every include points down"
