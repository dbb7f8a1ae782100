#!/usr/bin/env bash
# Pictures of farm level 1 from the farmer's camera and from the tractor's chase camera, without the
# HUD, for looking at the world: tools/level_screenshots.sh [OUT_DIR] [BUILD_DIR]
# The tractor view starts the level in the tractor through the player controller's start-in-vehicle
# test switch. Works without a display (SDL's offscreen driver).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-.}"
bin="${2:-build/release}/fieldtown"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

for view in farmer tractor; do
  rm -rf "$tmp/content" && mkdir -p "$tmp/content" && cp -r content/farm "$tmp/content/farm"
  python3 - "$tmp/content/farm/scenes/gameplay.json" "$view" <<'PY'
import json, sys
path, view = sys.argv[1], sys.argv[2]
scene = json.load(open(path))
for o in scene["objects"]:
    if o["name"] == "Canvas":
        o["active"] = False
    if view == "tractor" and o["name"] == "PlayerControl":
        for c in o["components"]:
            if c["type"] == "HumanoidPlayerController":
                c["directStartTesting"] = True
json.dump(scene, open(path, "w"))
PY
  FT_CONTENT_DIR="$tmp/content" "$bin" --data-dir "$tmp/data" --scene 3 --screenshot "$out/level1_$view.png" --frames 120
done
