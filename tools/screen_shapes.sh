#!/usr/bin/env bash
# Pictures of the screens at several window shapes, to check that nothing overlaps or leaves the
# screen: every scene of the farm and the city, and the menus, level grid, shop, objective, pause and
# result panels played to by the scripts of tools/screens/shapes/, at 1280x720, 720x1280, 1080x2340
# and 2340x1080.
#   tools/screen_shapes.sh OUT_DIR [BUILD_DIR]
# TEXT_SCALE=2 takes them at the player's largest text size; SIZES="720x1280 ..." and
# PACKS="farm" choose others. Works without a display (SDL's offscreen driver). A script a pack
# cannot play (the city's shop has no second vehicle) is reported and skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: tools/screen_shapes.sh OUT_DIR [BUILD_DIR]" >&2; exit 2; }
out="$1"
bin="${2:-build/release}"
sizes="${SIZES:-1280x720 720x1280 1080x2340 2340x1080}"
packs="${PACKS:-farm city}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# The player's settings: a control scheme chosen (no first-run chooser), the text size asked for.
export XDG_CONFIG_HOME="$tmp/config"
mkdir -p "$XDG_CONFIG_HOME/fieldtown" "$out"
echo "{\"controls\": {\"scheme\": \"buttons\"}, \"textScale\": ${TEXT_SCALE:-1}}" \
  >"$XDG_CONFIG_HOME/fieldtown/settings.json"

for pack in $packs; do
  for size in $sizes; do
    for scene in 0 1 2 3; do
      rm -rf "$tmp/data"
      "$bin/fieldtown" --pack "$pack" --scene "$scene" --size "$size" --data-dir "$tmp/data" \
        --screenshot "$out/$pack-scene$scene-$size.png" --frames 60 >/dev/null 2>&1 ||
        echo "$pack scene $scene at $size: no picture" >&2
    done
    for script in tools/screens/shapes/*.ft; do
      name="$(basename "$script" .ft)"
      rm -rf "$tmp/data"
      FT_PICTURE_SIZE="$size" "$bin/ft_field_picture" "$script" "$out/$pack-$name-$size.png" --pack "$pack" \
        --data-dir "$tmp/data" >"$tmp/log" 2>&1 || echo "$pack $name at $size: $(tail -n 1 "$tmp/log")" >&2
    done
  done
done
echo "pictures in $out"
