#!/bin/sh
# Lays out the farm's fields with the field tool (tiles in a grid, snapped onto the ground).
# The tractor works a field along x: rows along x, 4 or 5 tiles across, centred on z = -5.5.
set -e
cd "$(dirname "$0")/.."
tool=build/release/ft_field_tool
$tool content/farm fields/TileWheat 4 20 40 -8.5 content/farm/prefabs/fields/Wheat.json
$tool content/farm fields/TileCorn 4 20 40 -8.5 content/farm/prefabs/fields/Corn.json
$tool content/farm fields/TileWheat 5 22 36 -9.5 content/farm/prefabs/fields/Big.json
python3 tools/ft_format content/farm/prefabs/fields  # the form CI checks
