#!/bin/sh
# Pictures of the city's models in the town, each from a camera set by hand: the taxi, the flying
# car (wings folded) and the collection truck parked on the avenue beside the bus stop, the truck
# from behind (its lifter), a pedestrian walking on a pavement, a road block, a fare waiting at its
# pick-up, the motorbikes of the bike ride (level 26) and the town's buildings (flats and a shop
# front, the hospital, the shop's back and the flats beside it, the depot's shed):
#   tools/city_model_pictures.sh [OUT_DIR] [BUILD_DIR]
set -e
cd "$(dirname "$0")/.."
out="${1:-.}"
build="${2:-build/release}"
shot() {  # NAME CAMERA_POSITION CAMERA_ANGLES [LEVEL]
  script="$(mktemp)"
  data="$(mktemp -d)"
  cat > "$script" <<EOT
frames 2
pref OPENLEVELS 30
pref CURRENTLEVEL1 ${4:-4}
load 3
seconds 9
tap 1178 72
frames 5
tap /Canvas/Objective/Box/Confirm
set /Vehicles/FlyingCar activeSelf true
set /Vehicles/FlyingCar position [-42,0,-5]
set /Vehicles/GarbageTruck activeSelf true
set /Vehicles/GarbageTruck position [-34,0,-5]
seconds 2
set /VehicleCamera@VehicleCamera enabled false
set /VehicleCamera@Transform position $2
set /VehicleCamera@Transform eulerAngles $3
set "/Main Camera@smoothFollowPosition" enabled false
set "/Main Camera@Transform" position $2
set "/Main Camera@Transform" eulerAngles $3
frames 1
EOT
  SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" "$build/ft_field_picture" "$script" "$out/city_$1.png" \
    --pack city --data-dir "$data"
  rm -rf "$script" "$data"
}
shot cars "[-38,3,4]" "[18,200,0]"
shot truck "[-27,4,4]" "[18,217,0]"
shot truck_back "[-30,4,-16]" "[15,-20,0]"
shot flying_car "[-47,1.8,-8.5]" "[8,55,0]"
shot pedestrian "[-71.0,1.7,31.0]" "[10,210,0]"
shot road_block "[63,2.5,86]" "[8,40,0]"
shot fare "[-57.5,1.7,10]" "[10,-35,0]"
shot bikes "[52.5,1.4,-6.5]" "[12,35,0]" 26
shot flats "[-75,3,6]" "[-6,40,0]"
shot hospital "[50,3,2]" "[-8,40,0]"
shot shop_back "[40,3,-6]" "[-6,140,0]"
shot depot "[-2,2.5,92]" "[-6,45,0]"
