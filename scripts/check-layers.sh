#!/usr/bin/env bash
# Layers point down: each directory of the core includes only the layers
# listed for it below, and no core layer includes a backend's header
# (platform/win32/, platform/posix/). Prints every include that breaks the
# rule with its file and line, and fails when there is one.
#
#   scripts/check-layers.sh [ROOT]   (default: the repository this script is in)
set -u

root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root" || exit 2

# A layer, then the layers its files may include (itself among them).
layers=(
  "base:base"
  "platform:platform base"
  "payload:payload platform base"
  "config:config platform base"
  "install:install config payload platform base"
  "ui:ui install config payload platform base"
  "driver:driver ui install config payload platform base"
  "uninstaller:uninstaller install config payload platform base"
)

broken=0
for entry in "${layers[@]}"; do
  layer=${entry%%:*}
  allowed=" ${entry#*:} "
  [[ -d $layer ]] || continue
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
    top=${target%%/*}
    [[ $top == "$target" ]] && continue  # a file beside it, or no project path
    if [[ $allowed != *" $top "* ]]; then
      echo "$file:$line: $layer/ includes \"$target\", a layer above it or beside it"
      broken=1
    elif [[ $layer != platform && $target == platform/*/* ]]; then
      echo "$file:$line: $layer/ includes \"$target\", a backend's header; the core uses platform/ through its interfaces"
      broken=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' "$layer")
done

if (( broken )); then
  echo "check-layers: includes that point up or sideways (see the lines above)" >&2
  exit 1
fi
echo "check-layers: every include of the core points down"
