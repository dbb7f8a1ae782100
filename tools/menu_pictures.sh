#!/bin/sh
# Pictures of the menus over their 3D backdrops: each pack's main menu, mode choice and level grid,
# landscape (1280 x 720) and upright (720 x 1280), a few seconds into each screen:
#   tools/menu_pictures.sh [OUT_DIR] [BUILD_DIR]
# As a returning player sees them: the control scheme chosen (a settings file that names one) and
# the ads consent given, so neither first-run question covers the main menu. Works without a display.
set -e
cd "$(dirname "$0")/.."
out="${1:-.}"
build="${2:-build/release}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/config/fieldtown" "$out"
echo '{"controls": {"scheme": "keyboard"}}' > "$tmp/config/fieldtown/settings.json"
printf 'pref GDPR 10\nload "menu"\nseconds 3\n' > "$tmp/menu.ft"
printf 'pref GDPR 10\nload "selection"\nseconds 3\n' > "$tmp/modes.ft"
printf 'pref GDPR 10\nload "selection"\nseconds 2\ntap /Canvas/ModePanel/LevelMode\nseconds 1\n' > "$tmp/levels.ft"
for pack in farm city; do
  for screen in menu modes levels; do
    for size in 1280x720 720x1280; do
      data="$(mktemp -d -p "$tmp")"
      XDG_CONFIG_HOME="$tmp/config" SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" FT_PICTURE_SIZE="$size" \
        "$build/ft_field_picture" "$tmp/$screen.ft" "$out/${pack}_${screen}_$size.png" --pack "$pack" \
        --data-dir "$data" > /dev/null 2> "$tmp/log" || { cat "$tmp/log" >&2; exit 1; }
    done
  done
done
echo "pictures in $out"
