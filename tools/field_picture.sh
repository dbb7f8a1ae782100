#!/bin/sh
# The picture of farm level 1 with the field half worked and the cultivator lowered:
#   tools/field_picture.sh [OUT.png] [BUILD_DIR]
set -e
cd "$(dirname "$0")/.."
out="${1:-field_half_worked.png}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" "${2:-build/release}/ft_field_picture" tools/field_half_worked.ft "$out" --data-dir "$data"
