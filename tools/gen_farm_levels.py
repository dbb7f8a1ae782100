#!/usr/bin/env python3
"""Writes the farm's field-level content: the tile prefabs, the yard tools, the tool mounts of the
three vehicles and the level prefabs of the field levels (1-6, 8-13). The fields themselves are laid
out and snapped onto the ground by ft_field_tool (see CMakeLists.txt), run after this script:

    python3 tools/gen_farm_levels.py && tools/gen_farm_fields.sh
"""
import sys
import subprocess
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "content", "farm", "prefabs")

# Tool n (1-based): name in the yard, tile stage it produces, worked-tile look (farm material).
TOOLS = [
    ("Cultivator", "afterHarvest", 5, [0.85, 0.35, 0.1, 1]),
    ("Seed Drill", "afterSeeding", 2, [0.2, 0.45, 0.8, 1]),
    ("Water Tanker", "afterWateringReady", 6, [0.3, 0.6, 0.9, 1]),
    ("Sprayer", "afterSpray", 3, [0.9, 0.8, 0.15, 1]),
    ("Harvester", "afterHarvest", 4, [0.2, 0.65, 0.25, 1]),
    ("Rotavator", "afterHarvest", 5, [0.75, 0.2, 0.2, 1]),
    ("Trailer", None, 0, [0.5, 0.35, 0.2, 1]),
]
TOOL_X = [-13, -8, -3, 2, 7, 12, 17]  # the yard row, at z = -9
TOOL_Z = -9
WORK_WIDTH = 12.5  # the working width of every field tool (across the driving direction)
# The common and farm packs' models of the tools (tools/gen_models.cpp), by tool name.
TOOL_MODELS = {"Cultivator": "cultivator", "Seed Drill": "seeddrill", "Water Tanker": "watertanker",
               "Sprayer": "sprayer", "Harvester": "harvester", "Rotavator": "rotavator", "Trailer": "trailer"}
RAISED = 0.35  # how far a mounted tool's frame rises off the ground while it is not working

# (level, tool, starting stage, corn, field prefab, tiles to work or None for the tool's 80)
LEVELS = [
    (1, 1, "decay", False, "fields/Wheat", None),
    (2, 2, "afterHarvest", False, "fields/Wheat", None),
    (3, 3, "afterSeeding", False, "fields/Wheat", None),
    (4, 4, "afterWateringReady", False, "fields/Wheat", None),
    (5, 5, "afterSpray", False, "fields/Wheat", None),
    (6, 6, "decay", False, "fields/Wheat", None),
    (8, 1, "decay", True, "fields/Corn", None),
    (9, 2, "afterHarvest", True, "fields/Corn", None),
    (10, 3, "afterSeeding", True, "fields/Corn", None),
    (11, 4, "afterWateringReadyCorn", True, "fields/Corn", None),
    (12, 5, "afterSprayCorn", True, "fields/Corn", None),
    (13, 6, "decay", False, "fields/Big", 110),
]
TIMES = {1: 240, 2: 240, 3: 240, 4: 260, 5: 260, 6: 260, 8: 260, 9: 260, 10: 280, 11: 280, 12: 300, 13: 320}


def box(name, pos, scale, color, unlit=False, active=True, rot=None):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"type": "MeshFilter", "shape": "Box"},
                        {"type": "MeshRenderer", "material": {"color": color, **({"unlit": True} if unlit else {})}}]}
    if rot:
        o["rotation"] = rot
    if not active:
        o["active"] = False
    return o


def write(rel, obj):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")


def model(name, pos, model_name, scale=None):
    o = {"name": name, "position": pos,
         "components": [{"type": "MeshFilter", "shape": "Model", "model": model_name}, {"type": "MeshRenderer"}]}
    if scale:
        o["scale"] = scale
    return o


def lift_animator():
    """A mount's tool rides raised and lowers to the ground while it works: the farming controller
    sets "down" while the work button is held."""
    return {"type": "Animator", "controller": {
        "parameters": [{"name": "down", "type": "Bool"}],
        "layers": [{"name": "Base", "defaultState": "raised",
                    "states": [{"name": "raised", "pose": [{"target": "Frame", "position": [0, RAISED, 0]}]},
                               {"name": "lowered"}],
                    "transitions": [
                        {"from": "raised", "to": "lowered", "duration": 0.6,
                         "conditions": [{"parameter": "down", "mode": "If"}]},
                        {"from": "lowered", "to": "raised", "duration": 0.6,
                         "conditions": [{"parameter": "down", "mode": "IfNot"}]}]}]}}


def stage(name, height, color, rows=1):
    """A stage sub-object of a tile; the tile's scale is (2, 0.002, 2): y units are 2 mm."""
    if height <= 0:
        return {"name": name}
    y = height / 0.002
    kids = []
    for r in range(rows):
        z = -0.35 + r * (0.7 / max(rows - 1, 1)) if rows > 1 else 0
        kids.append(box("Row%d" % r, [0, y / 2, z], [0.9, y, 0.9 if rows == 1 else 0.9 / rows * 0.6], color))
    return {"name": name, "children": kids}


def tile(corn):
    crop = [0.85, 0.72, 0.25, 1] if not corn else [0.95, 0.8, 0.2, 1]
    green = [0.35, 0.62, 0.2, 1] if not corn else [0.3, 0.55, 0.15, 1]
    tall = 1.6 if corn else 0.7
    stages = [
        stage("Decay", 0.14, [0.18, 0.36, 0.1, 1]),          # 0 decay: old grass
        stage("Stubble", 0.05, [0.8, 0.7, 0.42, 1], 3),     # 1 after harvest: furrows
        stage("Spare", 0, None),                             # 2 not used
        stage("Ripe", tall, crop, 3),                        # 3 after spray: ready to harvest
        stage("Grown", tall * 0.6, green, 3),                # 4 after watering
        stage("Seeded", 0.06, [0.3, 0.5, 0.18, 1], 3),       # 5 after seeding: sprouts
        stage("GrownCorn", 1.1, [0.25, 0.58, 0.18, 1], 2),   # 6 after watering, corn
        stage("RipeCorn", 1.7, [0.92, 0.78, 0.22, 1], 2),    # 7 after spray, corn
    ]
    return {"name": "tile0", "layer": "field", "scale": [2, 0.002, 2],
            "components": [{"type": "MeshFilter", "shape": "Box"},
                           {"type": "MeshRenderer", "material": {"color": [0.62, 0.48, 0.3, 1]}},
                           {"type": "BoxCollider", "isTrigger": True, "center": [0, 200, 0], "size": [1, 400, 1]}],
            "children": stages}


def yard_tools():
    tools = []
    for i, (name, _, _, color) in enumerate(TOOLS):
        if name == "Trailer":  # the trailer model stands on its own wheels
            parts = [model("Frame", [0, 0, 0], TOOL_MODELS[name]),
                     {"name": "Hitch", "position": [0, 0.5, 1.2]},
                     {"name": "WheelL", "position": [-1.5, 0.4, -0.3]},
                     {"name": "WheelR", "position": [1.5, 0.4, -0.3]}]
        else:  # folded for the road: the working width drawn narrow, on two wheels
            parts = [model("Frame", [0, 0.1, 0], TOOL_MODELS[name], [0.27, 1, 1]),
                     box("Hitch", [0, 0.5, 1.2], [0.3, 0.2, 1.2], [0.25, 0.25, 0.25, 1]),
                     model("WheelL", [-1.5, 0.4, -0.3], "trailerWheel"),
                     model("WheelR", [1.5, 0.4, -0.3], "trailerWheel")]
        tools.append({"name": name, "position": [TOOL_X[i], 0, TOOL_Z], "children": parts})
    return {
        "name": "FarmTools",
        "components": [{"type": "farmingToolsSelection",
                        "tools": "/FarmTools/Tools",
                        "allTruckTools": ["/Vehicles/Tractor/Tools", "/Vehicles/HeavyTractor/Tools",
                                          "/Vehicles/VintageTractor/Tools"],
                        "vehiclesArrow": [{"arrows": ["/Vehicles/%s/Tools/Arrows/%s" % (v, a)
                                                      for a in ("ToField", "ToTool", "ToRoute")]}
                                          for v in ("Tractor", "HeavyTractor", "VintageTractor")],
                        "particleEffects": "/FarmTools/Marker",
                        "lookAtArrows": ["/Vehicles/Tractor/Tools/Arrows/ToField",
                                         "/Vehicles/Tractor/Tools/Arrows/ToTool",
                                         "/Vehicles/Tractor/Tools/Arrows/ToRoute"],
                        "truck_pos": "/FarmTools/HitchPoint",
                        "NewToolsPosition": "/FarmTools/MarkerHeight"}],
        "children": [
            {"name": "Tools", "children": tools},
            # The hitching area north of the row: a vehicle in it may attach the tool marked.
            {"name": "PickupZone", "tag": "trigger", "layer": "toolZone", "position": [12, 1, -1],
             "components": [{"type": "BoxCollider", "isTrigger": True, "size": [16, 2, 8]}]},
            # Where a vehicle stands with the tool hitched (at the tool's x), facing the field.
            {"name": "HitchPoint", "position": [0, 0, -5.5], "rotation": [0, 90, 0]},
            {"name": "MarkerHeight", "position": [0, 3.2, TOOL_Z]},
            {"name": "Marker", "position": [TOOL_X[0], 3.2, TOOL_Z], "children": [
                box("Diamond", [0, 0, 0], [0.7, 0.7, 0.7], [1, 0.85, 0.1, 1], unlit=True, rot=[45, 0, 45]),
                box("Beam", [0, -1.5, 0], [0.12, 2.2, 0.12], [1, 0.9, 0.3, 1], unlit=True)]},
        ],
    }


def effect(tool):
    """The strip under a tool that shows it working; the harvester's reel turns (a scrolled texture)."""
    e = box("Effect", [0, 0.15, -0.3], [WORK_WIDTH - 1.0, 0.1, 0.4], [0.35, 0.25, 0.15, 1])
    if tool == "Harvester":
        e["components"][1]["material"].update({"color": [0.9, 0.8, 0.3, 1], "texture": "soil", "tiling": [6, 1]})
        e["components"].append({"type": "shaderOffsetExcavator", "mat": "/Tools/%s/Effect@MeshRenderer" % tool,
                                "spdX": 0.02, "axis_": [0, 1]})
    return e


def vehicle_tools(vehicle, back):
    mounts = []
    for i, (name, stage_name, tex, color) in enumerate(TOOLS):
        n = i + 1
        if stage_name is None:  # the trailer: no working pose
            # Only its drawbar: the trailer itself, with the goods, is the vehicle's delivery/Hitch.
            mounts.append({"name": name, "active": False, "position": [0, 0, back], "children": [
                box("Drawbar", [0, 0.6, 0.3], [0.25, 0.2, 1.4], [0.25, 0.25, 0.25, 1])]})
            continue
        mounts.append({
            "name": name, "active": False, "position": [0, 0, back],
            "components": [
                {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.6, 0], "size": [WORK_WIDTH, 1.2, 1.4]},
                {"type": "fieldTrigger", "textureNum_": tex, "useMat": True, "childTypeToEnable": stage_name,
                 "totalPieces": 80},
                lift_animator()],
            "children": [
                model("Frame", [0, 0, 0], TOOL_MODELS[name]),
                effect(name),
                box("Hitch", [0, 0.6, 0.9], [0.3, 0.2, 0.8], [0.25, 0.25, 0.25, 1]),
            ]})
    arrows = {"name": "Arrows", "position": [0, 3.6, 0], "children": [
        # The scene aims them (overrides of the vehicle's copy): the shop shows the vehicles too.
        {"name": a, "active": a == "ToTool", "components": [{"type": "lookAtScript"}],
         "children": [box("Shaft", [0, 0, 0.5], [0.2, 0.2, 1.0], c, unlit=True),
                      box("Head", [0, 0, 1.1], [0.45, 0.2, 0.45], c, unlit=True, rot=[0, 45, 0])]}
        for a, c in (("ToField", [0.2, 0.9, 0.2, 1]), ("ToTool", [1, 0.85, 0.1, 1]), ("ToRoute", [0.2, 0.6, 1, 1]))]}
    return {"name": "Tools", "children": mounts + [arrows]}


def level(n, tool, start, corn, field, pieces):
    comp = {"type": "FGLevel", "lData": {"typeId": tool, "desc": "", "useTime": False, "time": TIMES[n],
                                         "startingField": start, "cornOpt": corn},
            "farmLand": "/Level%d/Field" % n}
    if pieces:
        comp["piecesToWork"] = pieces
    return {"name": "Level%d" % n, "components": [comp],
            "children": [{"name": "Field", "prefab": field}]}


def main():
    write("fields/TileWheat.json", tile(False))
    write("fields/TileCorn.json", tile(True))
    write("farm/YardTools.json", yard_tools())
    for v, back in (("Tractor", -2.6), ("HeavyTractor", -3.0), ("VintageTractor", -2.6)):
        write("vehicles/%sTools.json" % v, vehicle_tools(v, back))
    for lv in LEVELS:
        write("levels/Level%02d.json" % lv[0], level(*lv))


if __name__ == "__main__":
    main()
    subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "ft_format")], check=True)  # the form CI checks
