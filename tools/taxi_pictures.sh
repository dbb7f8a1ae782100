#!/bin/sh
# The pictures of the taxi levels: a pick-up, the flying car in flight and a cutscene:
#   tools/taxi_pictures.sh [OUT_DIR] [BUILD_DIR]
set -e
cd "$(dirname "$0")/.."
out="${1:-.}"
for shot in pickup flying cutscene; do
  data="$(mktemp -d)"
  SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" "${2:-build/release}/ft_field_picture" "tools/taxi_$shot.ft" \
    "$out/taxi_$shot.png" --pack city --data-dir "$data"
  rm -rf "$data"
done
