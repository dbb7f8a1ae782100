#!/usr/bin/env bash
# A set of pictures of the farm pack for comparing looks: every scene of the pack, walking,
# driving and the worked field, at 1280 x 720 with the HUD.
#   tools/screens.sh OUT_DIR [BUILD_DIR] [BEFORE_BUILD_DIR]
# With one build the pictures go into OUT_DIR; with a second, older build too, they go into
# OUT_DIR/after and OUT_DIR/before, with the same names. QUALITY=low|medium|high picks the render
# quality (default: the game's default). Works without a display (SDL's offscreen driver).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: tools/screens.sh OUT_DIR [BUILD_DIR] [BEFORE_BUILD_DIR]" >&2; exit 2; }
out="$1"
after="${2:-build/release}"
before="${3:-}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# The build's packs (from its source folder) with level 1 started in the tractor (the player
# controller's start-in-vehicle test switch), for the driving picture.
tractor_content() {  # BUILD_DIR -> prints the folder
  local src dir
  src="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt" 2>/dev/null || true)"
  dir="$tmp/content-$(echo "$1" | md5sum | cut -c1-8)"
  mkdir -p "$dir"
  cp -r "${src:-.}/content/." "$dir/"
  python3 - "$dir/farm/scenes/gameplay.json" <<'PY'
import json, sys
path = sys.argv[1]
scene = json.load(open(path))
for o in scene["objects"]:
    if o["name"] == "PlayerControl":
        for c in o["components"]:
            if c["type"] == "HumanoidPlayerController":
                c["directStartTesting"] = True
json.dump(scene, open(path, "w"))
PY
  echo "$dir"
}

shots() {  # BUILD_DIR OUT_DIR
  local bin="$1" dir="$2" n=0 name
  mkdir -p "$dir"
  local settings="$tmp/config/fieldtown"
  mkdir -p "$settings"
  if [ -n "${QUALITY:-}" ]; then echo "{\"quality\": \"$QUALITY\"}" >"$settings/settings.json"; fi
  export XDG_CONFIG_HOME="$tmp/config"
  for name in startup menu selection gameplay; do
    "$bin/fieldtown" --data-dir "$tmp/data-$name" --scene "$n" --screenshot "$dir/scene$n-$name.png" --frames 90
    n=$((n + 1))
  done
  "$bin/ft_field_picture" tools/screens/walking.ft "$dir/walking.png" --data-dir "$tmp/data-walk" >/dev/null
  FT_CONTENT_DIR="$(tractor_content "$bin")" "$bin/ft_field_picture" tools/screens/driving.ft "$dir/driving.png" \
    --data-dir "$tmp/data-drive" >/dev/null
  "$bin/ft_field_picture" tools/field_half_worked.ft "$dir/field_worked.png" --data-dir "$tmp/data-field" >/dev/null
  rm -rf "$tmp"/data-*
}

if [ -n "$before" ]; then
  shots "$after" "$out/after"
  shots "$before" "$out/before"
else
  shots "$after" "$out"
fi
echo "pictures in $out"
