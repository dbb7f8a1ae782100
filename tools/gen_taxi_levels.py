#!/usr/bin/env python3
# Writes the taxi content of the city pack: the taxi and the flying car (prefabs/vehicles/Taxi.json,
# FlyingCar.json), the taxi host with its markers, patient counter and flight bar
# (prefabs/levels/TaxiFlow.json), one prefab per taxi level (prefabs/levels/TaxiNN.json) and the
# cutscenes of those levels (prefabs/cutscenes/TaxiCutscenes.json). Run from the repository root:
#   python3 tools/gen_taxi_levels.py
#
# The gameplay scene holds, in one block: {"name": "TaxiFlow", "prefab": "levels/TaxiFlow"} and
# {"name": "TaxiCutscenes", "prefab": "cutscenes/TaxiCutscenes"} at the root, and the taxi and the
# flying car as /Vehicles/Taxi (vehicle 1) and /Vehicles/FlyingCar (vehicle 2) after the garbage
# truck (vehicle 0). The walker of every level is /Characters/Farmer (walker 0).
#
# Places come from the town (tools/gen_city.py): the pick-ups and drop-offs under
# /World/Town/Places, the hospital's entrance and the bus stop. The level plan is
# content/city/docs/levels.md, "Taxi levels".
import json
import os
import sys

ROOT = 'content/city/prefabs'
TOWN = '/World/Town'
PICKUPS = [(-60, 11.5), (10, -11.5), (-77, 60), (43, -60), (70, 92)]
DROPOFFS = [(-20 + 3, 40), (115, 11.5), (-90, -92), (97, -40), (-40, 92)]
HOSPITAL = (70, 7)  # the entrance kerb of the hospital (block North4)


def place(name):
    """A town place by name: PickUpN, DropOffN, Hospital, BusStop."""
    if name == 'Hospital':
        return f'{TOWN}/Hospital/Entrance'
    if name == 'BusStop':
        return f'{TOWN}/BusStop/Wait'
    return f'{TOWN}/Places/{name}'


def at(name):
    """The position of a town place, for objects that must be the level's own (trigger children)."""
    if name == 'Hospital':
        return [HOSPITAL[0], 0, HOSPITAL[1]]
    kind, n = (PICKUPS, name[6:]) if name.startswith('PickUp') else (DROPOFFS, name[7:])
    x, z = kind[int(n) - 1]
    return [x, 0, z]


def box(name, pos, size, color, shape='Box', layer=None, collider=False, active=None):
    o = {'name': name, 'position': pos, 'scale': size,
         'components': [{'type': 'MeshFilter', 'shape': shape}, {'type': 'MeshRenderer', 'material': {'color': color}}]}
    if layer:
        o['layer'] = layer
    if collider:
        o['components'].append({'type': 'BoxCollider'})
    if active is not None:
        o['active'] = active
    return o


def car_controller(torque, speed):
    return {'type': 'CarController', 'preset': 'Taxi', 'engineTorque': torque, 'maxspeed': speed,
            'brakeTorque': 3000, 'steerAngle': 34, 'highSpeedSteerAngle': 16, 'reverseSpeed': 15,
            'wheelRadius': 0.36, 'suspensionRestLength': 0.25, 'suspensionStiffness': 32, 'frictionSlip': 2.8,
            'rollInfluence': 0.02, 'engineRunning': False, 'canControl': False,
            'wheels': [{'position': [-0.8, 0.36, 1.3], 'radius': 0.36, 'steer': True},
                       {'position': [0.8, 0.36, 1.3], 'radius': 0.36, 'steer': True},
                       {'position': [-0.8, 0.36, -1.3], 'radius': 0.36, 'power': True, 'handbrake': True},
                       {'position': [0.8, 0.36, -1.3], 'radius': 0.36, 'power': True, 'handbrake': True}]}


def vehicle(name, model, torque, speed, extra_children=(), extra_components=()):
    return {'name': name, 'layer': 'car',
            'components': [{'type': 'Rigidbody', 'isKinematic': True, 'mass': 1300, 'centerOfMass': [0, -0.3, 0],
                            'angularDrag': 0.5},
                           {'type': 'BoxCollider', 'center': [0, 0.85, 0], 'size': [1.8, 1.0, 4.2]},
                           car_controller(torque, speed),
                           {'type': 'playerTriggersCar', 'disabled': False}] + list(extra_components),
            'children': [{'name': 'Body', 'components': [{'type': 'MeshFilter', 'shape': 'Model', 'model': model},
                                                         {'type': 'MeshRenderer', 'material': {'color': [1, 1, 1, 1]}}]},
                         # Where the walker gets in: beside the driver's door.
                         {'name': 'doorPS', 'position': [-1.9, 0, 0.3]}] + list(extra_children)}


def taxi():
    return vehicle('Taxi', 'taxi', 2600, 70)


def flying_car():
    wings = {'name': 'Wings', 'scale': [0.1, 1, 1], 'children': [
        box('Left', [-1.9, 1.0, -0.2], [2.2, 0.08, 1.2], [0.85, 0.85, 0.9, 1]),
        box('Right', [1.9, 1.0, -0.2], [2.2, 0.08, 1.2], [0.85, 0.85, 0.9, 1])]}
    raised = {'name': 'Raised', 'children': [box('Thruster', [0, 0.4, -1.9], [1.2, 0.3, 0.4], [0.3, 0.5, 0.9, 1])]}
    wing_colliders = {'name': 'WingColliders', 'active': False, 'layer': 'car',
                      'components': [{'type': 'BoxCollider', 'center': [0, 1.0, -0.2], 'size': [6.0, 0.1, 1.2]}]}
    air = {'type': 'airMode', 'maxTime': 1.0, 'flyBar': '/TaxiFlow/HUD/FlightBar/Fill@Image', 'flyModPower': 1.0,
           'flyBar_decreaseRate': 0.0008, 'flyBar_increaseRate': 0.0015,
           'toCarryOut_GO': '/FlyingCar/Raised', 'locDown': [0, 0, 0], 'locUp': [0, 0.9, 0], 'timeToTrans': 1.0,
           'toScale_GO': '/FlyingCar/Wings', 'sclDown': [0.1, 1, 1], 'sclUp': [1, 1, 1],
           'wingColliders': '/FlyingCar/WingColliders'}
    return vehicle('FlyingCar', 'car', 2800, 75, [wings, raised, wing_colliders], [air])


# ---- levels --------------------------------------------------------------------------------------

WALKER, GARBAGE_TRUCK, TAXI, FLYER = 0, 0, 1, 2


def walk(to, door_of=None):
    s = {'plyState': 'player', 'playerIndex': WALKER, 'tType': 'trigger'}
    if door_of is not None:
        s.update({'ogetCarTrigger': True, 'oCarTriggerNumber': door_of})
    else:
        s['trigger_go'] = to
    return s


def drive(car, to, cutscene=False, hide_walkers=False, kind='trigger'):
    s = {'plyState': 'car', 'playerIndex': car, 'tType': kind, 'trigger_go': to}
    if cutscene:
        s['cutscenePlay'] = True
    if hide_walkers:
        s['disablePreviousPlayer'] = True
    return s


# Each level: steps, start poses (walker and the car it starts beside), the patient triggers of an
# automatic level, its cutscenes, and the flags of its engine.
START = {'name': 'Start', 'position': [-58, 0, -9.5], 'rotation': [0, 90, 0]}
# setVehiclePos puts a vehicle 2 m above its pose so that a driven car drops onto the road; a parked
# (kinematic) car stays where it is put, so the vehicles' poses lie 2 m below the road.
TAXI_PARK = {'name': 'TaxiPark', 'position': [-50, -2, -5], 'rotation': [0, 90, 0]}
FLYER_PARK = {'name': 'FlyerPark', 'position': [-50, -2, -5], 'rotation': [0, 90, 0]}
STORE = {'name': 'Store', 'position': [150, 0, 30]}


def level(n, steps, car=TAXI, triggers=(), patients=0, cutscenes=0, **flags):
    poses = [dict(START), dict(STORE)]
    start_positions = [{'index': WALKER, 'state': 'player', 'pos': f'/Level{n}/Poses/Start'}]
    # The vehicles a level does not use wait out of sight (the garbage truck among them).
    used = [] if flags.get('ignoreQdk') else [car]
    for other in (GARBAGE_TRUCK, TAXI, FLYER):
        if other not in used:
            start_positions.append({'index': other, 'state': 'car', 'pos': f'/Level{n}/Poses/Store',
                                    'activeInStart': False})
    for c in used:
        park = dict(TAXI_PARK if c == TAXI else FLYER_PARK)
        poses.append(park)
        start_positions.append({'index': c, 'state': 'car', 'pos': f'/Level{n}/Poses/{park["name"]}',
                                'activeInStart': True})
    trig = {'name': 'Triggers', 'children': [dict(box(f'T{i}', at(t), [3, 0.05, 3], [0.95, 0.8, 0.1, 1]))
                                              for i, t in enumerate(triggers)]}
    pats = {'name': 'Patients', 'children': [
        {'name': f'Patient{i}', 'active': i == 0, 'position': [at(triggers[2 * i])[0] + 2, 0.15, at(triggers[2 * i])[2]],
         'components': [{'type': 'MeshFilter', 'shape': 'Model', 'model': 'character'}, {'type': 'MeshRenderer'}]}
        for i in range(patients)]}
    engine = {'type': 'levelTransFlyTaxi', 'startPositions': start_positions, 'transitions': steps}
    engine.update(flags)
    if patients:
        engine['stepEnded'] = [{'target': f'/Level{n}@levelTransFlyTaxi', 'method': 'tryToCloseCutscenes'}]
    return {'name': f'Level{n}', 'components': [engine],
            'children': [trig, {'name': 'Poses', 'children': poses}, pats]}


def sub_route(n, name, points):
    """A step's place with sub-points: the marker visits each before the place itself ends the step."""
    return name, {'name': name, 'position': points[-1], 'children': [
        {'name': f'Sub{i}', 'position': [p[0] - points[-1][0], 0, p[2] - points[-1][2]]} for i, p in enumerate(points)]}


LEVELS = [
    # (steps, level keyword arguments, objective, seconds, own places)
    ([walk(None, door_of=TAXI), drive(TAXI, place('PickUp1'), hide_walkers=True), drive(TAXI, place('Hospital'))],
     {}, 'Walk to your taxi, pick the patient up at the green sign and take them to the hospital.', 240),
    ([walk(None, door_of=TAXI), drive(TAXI, place('PickUp2'), hide_walkers=True), drive(TAXI, place('DropOff1'))],
     {'cutsceneInStart': True, 'cutscenes': 1},
     'A fare is waiting across the avenue. Get in, pick them up and drop them at the blue sign.', 240),
    ([walk(None, door_of=TAXI), drive(TAXI, place('PickUp3'), cutscene=True, hide_walkers=True),
      drive(TAXI, place('DropOff2'), cutscene=True)],
     {'cutscenes': 2}, 'Pick up the passenger in the north-west and drive them to the east end of the avenue.', 300),
    ([drive(TAXI, None, hide_walkers=True)],
     {'autoTriggersSet': True, 'triggers': ['PickUp1', 'Hospital', 'PickUp2', 'Hospital'], 'patients': 2},
     'Two patients need the hospital. Bring them in one after the other.', 300),
    ([walk(place('BusStop')), walk(f'{TOWN}/Hospital/Door')],
     {'ignoreQdk': True}, 'No car today: walk to the bus stop, then on to the hospital door.', 240),
    ([walk(None, door_of=TAXI), drive(TAXI, '/TaxiFlow/Levels/Level6/Route', hide_walkers=True), drive(TAXI, place('DropOff4'))],
     {'use_subPoints': True, 'own': [sub_route(6, 'Route', [[-20, 0, -40], [40, 0, -40], [43, 0, -60]])]},
     'Take the tourist on a tour: follow the marker down the cross streets, then drop them off.', 300),
    ([walk(None, door_of=FLYER), drive(FLYER, place('PickUp5'), hide_walkers=True), drive(FLYER, place('DropOff5'))],
     {'car': FLYER}, 'The north street is blocked. Fly over the road block with the flying car (F), pick up and drop off.',
     300),
    ([walk(None, door_of=TAXI), drive(TAXI, place('PickUp4'), hide_walkers=True, cutscene=True),
      drive(TAXI, place('DropOff3'))],
     {'cutsceneInStart': True, 'cutscenes': 2}, 'A late-night fare in the south. Pick them up and take them home.', 300),
    ([drive(FLYER, None, hide_walkers=True)],
     {'car': FLYER, 'autoTriggersSet': True, 'triggers': ['PickUp3', 'Hospital', 'PickUp5', 'Hospital'], 'patients': 2},
     'Emergency! Fly two patients to the hospital.', 360),
    ([walk(None, door_of=TAXI), drive(TAXI, place('PickUp2'), hide_walkers=True), walk(place('BusStop')),
      walk(None, door_of=TAXI), drive(TAXI, place('DropOff4'), hide_walkers=True)],
     {}, 'Pick up the parcel, walk it to the bus stop, then drive on to the drop-off.', 360),
]


def level_prefab(n, steps, kw):
    kw = dict(kw)
    own = kw.pop('own', [])
    cuts = kw.pop('cutscenes', 0)
    del cuts
    body = level(n, steps, **kw)
    for _, obj in own:
        body['children'].append(obj)
    return body


def cutscene_prefab():
    groups = []
    for n, (_, kw, _, _) in enumerate(LEVELS, start=1):
        count = kw.get('cutscenes', 0)
        groups.append({'name': f'Level{n}', 'children': [
            {'name': f'Cut{i + 1}', 'active': False, 'position': [-40 + 30 * i, 0, -20], 'children': [
                {'name': 'Mount', 'position': [0, 12, -14], 'rotation': [30, 0, 0]},
                box('Patient', [0, 1, 0], [0.6, 1.8, 0.6], [0.9, 0.4, 0.3, 1])]} for i in range(count)]})
    return {'name': 'TaxiCutscenes', 'components': [
        {'type': 'cutsceneController', 'cam': '/TaxiCutscenes/Camera', 'levelsObjects': '/TaxiCutscenes/Levels',
         'skipButton': '/TaxiCutscenes/UI/Skip'}],
        'children': [
            {'name': 'Camera', 'active': False, 'components': [{'type': 'Camera', 'depth': 5, 'farClipPlane': 600}]},
            {'name': 'Levels', 'children': groups},
            {'name': 'UI', 'components': [{'type': 'Canvas', 'sortingOrder': 20}, {'type': 'RectTransform'}],
             'children': [{'name': 'Skip', 'active': False, 'components': [
                 {'type': 'RectTransform', 'anchorMin': [1, 1], 'anchorMax': [1, 1], 'pivot': [1, 1],
                  'anchoredPosition': [-20, -20], 'sizeDelta': [160, 60]},
                 {'type': 'Image', 'sprite': 'button'},
                 {'type': 'Button', 'onClick': [{'target': '/TaxiCutscenes@cutsceneController',
                                                 'method': 'skipCutscene'}]}],
                 'children': [{'name': 'Label', 'components': [
                     {'type': 'RectTransform', 'anchorMin': [0, 0], 'anchorMax': [1, 1]},
                     {'type': 'Text', 'text': 'Skip', 'fontSize': 28, 'alignment': 'MiddleCenter'}]}]}]}]}


def marker(name, for_vehicle, color):
    return {'name': name, 'active': False, 'position': [0, -50, 0],
            'components': [{'type': 'BoxCollider', 'isTrigger': True, 'center': [0, 1, 0], 'size': [5, 6, 5]},
                           {'type': 'taxiMarker', 'forVehicle': for_vehicle}],
            'children': [box('Ring', [0, 0.05, 0], [5, 0.1, 5], color, shape='Cylinder')]}


def flow_prefab():
    hud = {'name': 'HUD', 'components': [{'type': 'Canvas', 'sortingOrder': 5}, {'type': 'RectTransform'}], 'children': [
        {'name': 'Patients', 'components': [
            {'type': 'RectTransform', 'anchorMin': [0.5, 1], 'anchorMax': [0.5, 1], 'pivot': [0.5, 1],
             'anchoredPosition': [0, -90], 'sizeDelta': [200, 50]},
            {'type': 'Text', 'text': '0/0', 'fontSize': 32, 'alignment': 'MiddleCenter'}]},
        {'name': 'FlightBar', 'active': False, 'children': [{'name': 'Fill', 'components': [
            {'type': 'RectTransform', 'anchorMin': [0, 0.5], 'anchorMax': [0, 0.5], 'pivot': [0, 0.5],
             'anchoredPosition': [20, 0], 'sizeDelta': [260, 24]},
            {'type': 'Image', 'sprite': 'panel', 'imageType': 'Filled', 'fillMethod': 'Horizontal',
             'color': [0.3, 0.7, 1, 1]}]}]}]}
    # The host's children are its levels only (it keeps the current one active); the markers and
    # the counter sit beside it.
    host = {'name': 'Levels', 'components': [
        {'type': 'taxi_game_flow', 'human_camera': '/Main Camera', 'players_': '/Characters', 'vehicles_': '/Vehicles',
         'cams_': ['/Main Camera', '/VehicleCamera'], 'triggerPlayer': '/TaxiFlow/Markers/Walker',
         'triggerVehicle': '/TaxiFlow/Markers/Vehicle', 'patientCountText': '/TaxiFlow/HUD/Patients@Text'}],
        'children': [{'name': f'Level{n}', 'prefab': f'levels/Taxi{n:02d}'} for n in range(1, len(LEVELS) + 1)]}
    return {'name': 'TaxiFlow', 'children': [
        host, {'name': 'Markers', 'children': [marker('Walker', False, [0.95, 0.8, 0.1, 1]),
                                               marker('Vehicle', True, [0.2, 0.9, 0.3, 1])]}, hud]}


def write(rel, obj):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        json.dump(obj, f, indent=1)
        f.write('\n')


def main():
    if not os.path.exists('content/city/project.json'):
        sys.exit('gen_taxi_levels.py: run from the repository root of a tree with the city pack')
    write('vehicles/Taxi.json', taxi())
    write('vehicles/FlyingCar.json', flying_car())
    for n, (steps, kw, _, _) in enumerate(LEVELS, start=1):
        write(f'levels/Taxi{n:02d}.json', level_prefab(n, steps, kw))
    write('levels/TaxiFlow.json', flow_prefab())
    write('cutscenes/TaxiCutscenes.json', cutscene_prefab())
    # The objectives and times, for the gameplay scene's level table.
    for n, (_, _, text, secs) in enumerate(LEVELS, start=1):
        print(f'{n}\t{secs}\t{text}')


if __name__ == '__main__':
    main()
