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
import subprocess
import json
import os
import sys

from gen_city import citizen_animator, citizen_model

ROOT = 'content/city/prefabs'
TOWN = '/World/Town'
TOWN_FILE = 'content/city/prefabs/town/Town.json'

# The street plan of the town (tools/gen_city.py): the avenue along z = 0, the cross streets, and
# the north and south streets along z = +-95 with a road block on each at x = 10.
CROSS_X = [-80, -20, 40, 100]
SIDE_Z = 95
AVENUE_REACH = 14  # places this close to z = 0 are on the avenue
BARRIER_X = 10


def town_positions():
    """World positions of the town's named places, read from the town prefab (parents unrotated)."""
    with open(TOWN_FILE) as f:
        town = json.load(f)
    out = {}

    def walk(o, path, base):
        pos = [base[i] + (o.get('position') or [0, 0, 0])[i] for i in range(3)]
        out[path] = pos
        for c in o.get('children', []):
            walk(c, f"{path}/{c['name']}", pos)
    for c in town.get('children', []):
        walk(c, c['name'], [0, 0, 0])
    return out


POS = None


def town_at(rel):
    return POS[rel]


PLACES = {'Hospital': 'Hospital/Entrance', 'BusStop': 'BusStop/Wait', 'BusStopKerb': 'BusStop/Stop',
          'HospitalDoor': 'Hospital/Door'}


def place(name):
    """A town place's scene path by name: PickUpN, DropOffN, Hospital, BusStop, HospitalDoor."""
    return f"{TOWN}/{PLACES.get(name, 'Places/' + name)}"


def at(name):
    return town_at(PLACES.get(name, 'Places/' + name))


AVENUE_HALF, STREET_HALF, LANE = 10, 5, 2.5
AVENUE_STOP = AVENUE_HALF - 3  # the kerb lane of the avenue, as the hospital's and the bus stop's


def stop(name):
    """Where a car stops for a town place: in the road lane beside a kerb sign (a car that drove
    at the sign itself would climb the pavement the pedestrians walk on); the hospital's entrance
    and the bus stop's kerb are in the road already."""
    x, y, z = at(name)
    if name in PLACES:
        return [x, y, z]
    if abs(z) <= AVENUE_REACH:
        return [x, 0, AVENUE_STOP if z > 0 else -AVENUE_STOP]
    if abs(z) >= SIDE_Z - 12:
        return [x, 0, (SIDE_Z - LANE) if z > 0 else -(SIDE_Z - LANE)]
    c = min(CROSS_X, key=lambda c: abs(c - x))
    return [c + (LANE if x > c else -LANE), 0, z]


def approach(p, fly=False):
    """The corners from the avenue to place p, in driving order (empty for a place on the avenue)."""
    x, _, z = p
    if abs(z) <= AVENUE_REACH:
        return []
    if abs(z) >= SIDE_Z - 12:
        side = SIDE_Z if z > 0 else -SIDE_Z
        if fly:
            return [[min(CROSS_X, key=lambda c: abs(c - x)), 0, 0], [min(CROSS_X, key=lambda c: abs(c - x)), 0, side]]
        # Up the cross street on the place's side of the road block.
        ok = [c for c in CROSS_X if (c - BARRIER_X) * (x - BARRIER_X) > 0]
        c = min(ok, key=lambda c: abs(c - x))
        return [[c, 0, 0], [c, 0, side]]
    c = min(CROSS_X, key=lambda c: abs(c - x))
    return [[c, 0, 0]]


def route(frm, to, fly=False):
    """The corners a car takes from frm to the place `to`, along the streets."""
    if fly and abs(frm[2]) >= SIDE_Z - 12 and abs(to[2]) >= SIDE_Z - 12 and frm[2] * to[2] > 0:
        side = SIDE_Z if to[2] > 0 else -SIDE_Z  # along the side street, over the road block
        return [[frm[0], 0, side], [to[0], 0, side]]
    a, b = list(reversed(approach(frm, fly))), approach(to, fly)
    if a and b and a[-1] == b[0]:  # the same cross street: no need to go down to the avenue
        a, b = a[:-1], b[1:]
        if a and b:
            pass
    pts = a + b
    out = []
    for q in pts:
        if not out or out[-1] != q:
            out.append(q)
    return out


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


# ---- the vehicles' models: the body part, and a wheel object per CarController wheel that the
# physics turns and steers (models of the city pack, see docs/art.md).

def drawn(name, model, pos=None):
    o = {'name': name}
    if pos:
        o['position'] = pos
    o['components'] = [{'type': 'MeshFilter', 'shape': 'Model', 'model': model}, {'type': 'MeshRenderer'}]
    return o


def with_wheels(v, prefix):
    """The vehicle drawn by its model's body and wheel parts (`prefix`Body, `prefix`WheelFront, ...)."""
    cc = next(c for c in v['components'] if c['type'] == 'CarController')
    wheels = []
    for name, w in zip(('FL', 'FR', 'RL', 'RR'), cc['wheels']):
        w_model = {'model': f"/{v['name']}/Wheels/{name}"}
        w_model.update(w)
        w.clear()
        w.update(w_model)
        wheels.append(drawn(name, prefix + ('WheelFront' if name[0] == 'F' else 'WheelRear'), w['position']))
    v['children'][0]['components'][0]['model'] = prefix + 'Body'
    v['children'].append({'name': 'Wheels', 'children': wheels})
    return v


def taxi():
    return with_wheels(vehicle('Taxi', 'taxi', 2600, 70), 'taxi')


def flying_car():
    # The spread wings, squeezed into the body on the road by the Wings scale, and the jet pod.
    wings = {'name': 'Wings', 'scale': [0.1, 1, 1], 'children': [
        drawn('Left', 'flyingCarWingLeft', [-1.9, 1.0, -0.2]), drawn('Right', 'flyingCarWingRight', [1.9, 1.0, -0.2])]}
    raised = {'name': 'Raised', 'children': [drawn('Thruster', 'flyingCarThruster', [0, 0.4, -1.9])]}
    wing_colliders = {'name': 'WingColliders', 'active': False, 'layer': 'car',
                      'components': [{'type': 'BoxCollider', 'center': [0, 1.0, -0.2], 'size': [6.0, 0.1, 1.2]}]}
    air = {'type': 'airMode', 'maxTime': 1.0, 'flyBar': '/TaxiFlow/HUD/FlightBar/Fill@Image', 'flyModPower': 1.0,
           'flyBar_decreaseRate': 0.0008, 'flyBar_increaseRate': 0.0015,
           'toCarryOut_GO': '/FlyingCar/Raised', 'locDown': [0, 0, 0], 'locUp': [0, 0.9, 0], 'timeToTrans': 1.0,
           'toScale_GO': '/FlyingCar/Wings', 'sclDown': [0.1, 1, 1], 'sclUp': [1, 1, 1],
           'wingColliders': '/FlyingCar/WingColliders'}
    return with_wheels(vehicle('FlyingCar', 'car', 2800, 75, [wings, raised, wing_colliders], [air]), 'flyingCar')


# ---- levels --------------------------------------------------------------------------------------

WALKER, GARBAGE_TRUCK, TAXI, FLYER = 0, 0, 1, 2

# The driver starts facing north, the way the walking camera looks.
START = {'name': 'Start', 'position': [-58, 0, -9.5], 'rotation': [0, 0, 0]}
# setVehiclePos puts a vehicle 2 m above its pose so that a driven car drops onto the road; a parked
# (kinematic) car stays where it is put, so the vehicles' poses lie 2 m below the road.
PARK = {TAXI: {'name': 'TaxiPark', 'position': [-40, -2, 5], 'rotation': [0, 270, 0]},
        FLYER: {'name': 'FlyerPark', 'position': [-40, -2, 5], 'rotation': [0, 270, 0]}}
STORE = {'name': 'Store', 'position': [150, -2, 30]}


# A level is a list of steps, each one of:
#   ('door', car)                 walk to the car's door
#   ('walk', place)               walk to a town place
#   ('drive', car, place, flags)  drive the car to a town place along the streets (its corners are
#                                 the step's sub-points); flags: cutscene, hide, fly, none
def door(car):
    return ('door', car)


def on_foot(place_name):
    return ('walk', place_name)


def wait_on_foot():
    """A walker step that arrivals do not end: the level's cutscene ends it (its afterCutscene)."""
    return ('wait',)


def drive(car, place_name, *flags, via=None):
    return ('drive', car, place_name, set(flags), via)


def waiting_spot(sign):
    """Where someone waits for a car at the kerb sign `sign` (a town position): on the pavement 2 m
    behind it, facing the road."""
    x, _, z = sign
    if abs(z) <= AVENUE_REACH or abs(z) >= SIDE_Z - 12:  # the avenue or the north or south street
        road = 0 if abs(z) <= AVENUE_REACH else (SIDE_Z if z > 0 else -SIDE_Z)
        behind = z > road
        return [x, 0.15, z + (2 if behind else -2)], 180 if behind else 0
    c = min(CROSS_X, key=lambda c: abs(c - x))  # a cross street
    return [x + (2 if x > c else -2), 0.15, z], 270 if x > c else 90


def waiting_figure(name, k, sign, active=True):
    """A fare waiting at a pick-up: a pedestrian's figure whose animator (the pedestrians', its
    Speed left at 0) keeps it idling while it waits."""
    pos, yaw = waiting_spot(sign)
    return {'name': name, 'active': active, 'position': pos, 'rotation': [0, yaw, 0],
            'components': [citizen_animator()], 'children': [citizen_model(k)]}


def patient(i, pad):
    return waiting_figure(f'Patient{i}', i, pad, active=i == 0)


def build_level(n, plan):
    steps_in = plan['steps']
    car = plan.get('car', TAXI)
    walking_only = plan.get('walking_only', False)
    triggers = plan.get('patients', [])
    children_routes = []
    steps = []
    fares = []
    where = {TAXI: [PARK[TAXI]['position'][0], 0, PARK[TAXI]['position'][2]],
             FLYER: [PARK[FLYER]['position'][0], 0, PARK[FLYER]['position'][2]]}
    for k, st in enumerate(steps_in):
        if st[0] == 'door':
            steps.append({'plyState': 'player', 'playerIndex': WALKER, 'tType': 'trigger', 'ogetCarTrigger': True,
                          'oCarTriggerNumber': st[1]})
        elif st[0] == 'wait':
            steps.append({'plyState': 'player', 'playerIndex': WALKER, 'tType': 'none'})
        elif st[0] == 'walk':
            steps.append({'plyState': 'player', 'playerIndex': WALKER, 'tType': 'trigger',
                          'trigger_go': place(st[1])})
        else:
            _, c, name, flags, via = st
            to = stop(name)
            corners = [[x, 0, z] for x, z in via] if via else route(where[c], to, fly='fly' in flags)
            where[c] = to
            rname = f'Step{k + 1}'
            # The marker stands first at the step's place object, then at each of its sub-points in
            # turn; the arrival at the last sub-point ends the step. So the object is the first
            # corner and the sub-points are the other corners and the town place itself.
            pts = corners + [to]
            first = pts[0]
            children_routes.append({'name': rname, 'position': [first[0], 0, first[2]], 'children': [
                {'name': f'Sub{i}', 'position': [q[0] - first[0], 0, q[2] - first[2]]}
                for i, q in enumerate(pts[1:])]})
            s = {'plyState': 'car', 'playerIndex': c, 'tType': 'none' if 'none' in flags else 'trigger',
                 'trigger_go': f'/Level{n}/Routes/{rname}'}
            if 'cutscene' in flags:
                s['cutscenePlay'] = True
            if 'hide' in flags:
                s['disablePreviousPlayer'] = True
            last_drive = all(later[0] != 'drive' for later in steps_in[k + 1:])
            if name.startswith('PickUp') and not last_drive and plan.get('fares', True):
                # The fare waits at the sign until the car has come for them (a pick-up sign at the
                # end of the level is where a fare is taken, not fetched).
                fare = f'Fare{len(fares)}'
                fares.append(waiting_figure(fare, n + k, at(name)))
                s['fare'] = f'/Level{n}/Fares/{fare}'
            steps.append(s)
    if triggers:  # the steps are built from the trigger children: one step like this for each
        steps = [{'plyState': 'car', 'playerIndex': car, 'tType': 'trigger', 'disablePreviousPlayer': True,
                  'cutscenePlay': plan.get('patient_cutscenes', False)}]

    poses = [dict(START), dict(STORE)]
    start_positions = [{'index': WALKER, 'state': 'player', 'pos': f'/Level{n}/Poses/Start'}]
    # The vehicles a level does not use wait out of sight (the garbage truck among them).
    used = [] if walking_only else [car]
    for other in (GARBAGE_TRUCK, TAXI, FLYER):
        if other not in used:
            start_positions.append({'index': other, 'state': 'car', 'pos': f'/Level{n}/Poses/Store',
                                    'activeInStart': False})
    for c in used:
        poses.append(dict(PARK[c]))
        start_positions.append({'index': c, 'state': 'car', 'pos': f"/Level{n}/Poses/{PARK[c]['name']}",
                                'activeInStart': True})
    trig = {'name': 'Triggers', 'children': [box(f'T{i}', stop(t), [5, 0.05, 5], [0.95, 0.8, 0.1, 1])
                                              for i, t in enumerate(triggers)]}
    patients = {'name': 'Patients', 'children': [patient(i, at(triggers[2 * i])) for i in range(len(triggers) // 2)]}
    engine = {'type': 'levelTransFlyTaxi', 'startPositions': start_positions, 'transitions': steps,
              'use_subPoints': True}
    if plan.get('intro'):
        engine['cutsceneInStart'] = True
    if walking_only:
        engine['ignoreQdk'] = True
    if triggers:
        engine['autoTriggersSet'] = True
        engine['stepEnded'] = [{'target': f'/Level{n}@levelTransFlyTaxi', 'method': 'tryToCloseCutscenes'}]
    # Child 0 the triggers, child 1 the poses, child 2 the patients (the step engine's layout).
    return {'name': f'Level{n}', 'components': [engine],
            'children': [trig, {'name': 'Poses', 'children': poses}, patients,
                         {'name': 'Routes', 'children': children_routes}, {'name': 'Fares', 'children': fares}]}


def cutscene_count(plan):
    n = 1 if plan.get('intro') else 0
    n += sum(1 for st in plan['steps'] if st[0] == 'drive' and 'cutscene' in st[3])
    if plan.get('patients') and plan.get('patient_cutscenes'):
        n += len(plan['patients'])
    return n


LEVELS = [
    {'steps': [door(TAXI), drive(TAXI, 'PickUp1', 'hide'), drive(TAXI, 'Hospital')], 'time': 240,
     'objective': 'Walk to your taxi, pick the patient up at the green sign and drive them to the hospital.'},
    {'steps': [door(TAXI), drive(TAXI, 'PickUp2', 'hide'), drive(TAXI, 'DropOff2')], 'intro': True, 'time': 240,
     'objective': 'A fare is waiting on the avenue. Get in, pick them up and drop them at the blue sign at the east end.'},
    # On from the pick-up up the west street round the north street: a U-turn in a 10 m street
    # would take a player's taxi over the kerb.
    {'steps': [door(TAXI), drive(TAXI, 'PickUp3', 'hide', 'cutscene'),
               drive(TAXI, 'DropOff1', 'cutscene', via=[(-80, 95), (-20, 95)])],
     'time': 300, 'objective': 'Pick up the passenger up the west street and drive them across town to the blue sign.'},
    {'steps': [], 'patients': ['PickUp1', 'Hospital', 'PickUp2', 'Hospital'], 'time': 300,
     'objective': 'Two patients need the hospital. Pick them up one after the other and bring them in.'},
    {'steps': [on_foot('BusStop'), on_foot('HospitalDoor')], 'walking_only': True, 'time': 240,
     'objective': 'No car today: walk to the bus stop, then along the avenue to the hospital door.'},
    {'steps': [door(TAXI), drive(TAXI, 'PickUp3', 'hide'), drive(TAXI, 'DropOff5', via=[(-80, 95)])], 'time': 300,
     'objective': 'Follow the marker up the west street to the green sign, then round the corner to the blue sign on the north street.'},
    {'steps': [door(FLYER), drive(FLYER, 'PickUp3', 'hide', 'cutscene'),
               drive(FLYER, 'PickUp5', 'fly', via=[(-80, 95), (-60, 92.5)])], 'car': FLYER,
     'time': 300, 'objective': 'The north street is blocked. Pick up in the flying car, then press Fly (F) and fly over the road block to the east.'},
    {'steps': [door(TAXI), drive(TAXI, 'PickUp3', 'hide', 'cutscene'), drive(TAXI, 'DropOff5', via=[(-80, 95)])],
     'intro': True, 'time': 300,
     'objective': 'A late fare up the west street. Pick them up and take them on to the north street.'},
    {'steps': [], 'car': FLYER, 'patients': ['PickUp2', 'Hospital', 'PickUp1', 'BusStopKerb'], 'patient_cutscenes': True,
     'time': 360, 'objective': 'Two fares in the flying car: pick each one up and take them where they are going.'},
    {'steps': [door(TAXI), drive(TAXI, 'PickUp2', 'hide'), on_foot('BusStop'), door(TAXI), drive(TAXI, 'DropOff2', 'hide')],
     'fares': False, 'time': 360, 'objective': 'Collect the parcel at the green sign, walk it to the bus stop, then drive on to the blue sign.'},
    # Levels 11 to 20: the same kinds of step along the avenue, longer and with more patients.
    {'steps': [wait_on_foot(), door(TAXI), drive(TAXI, 'PickUp2', 'hide', 'cutscene'), drive(TAXI, 'Hospital')],
     'intro': True, 'intro_ends_step': True, 'time': 240,
     'objective': 'Listen to the dispatcher, then take your taxi to the fare by the bus stop and on to the hospital.'},
    {'steps': [], 'patients': ['PickUp1', 'Hospital', 'PickUp2', 'DropOff2', 'BusStopKerb', 'Hospital'], 'time': 420,
     'objective': 'Three fares today. Pick each one up at the marker and take them where they are going.'},
    {'steps': [on_foot('Hospital'), on_foot('BusStop')], 'walking_only': True, 'time': 300,
     'objective': 'Walk down the avenue to the hospital entrance, then back to the bus stop.'},
    {'steps': [door(FLYER), drive(FLYER, 'PickUp1', 'hide'), drive(FLYER, 'DropOff2', 'cutscene')], 'car': FLYER,
     'time': 300, 'objective': 'Take the flying car to the green sign, then fly your fare to the east end of the avenue.'},
    {'steps': [door(TAXI), drive(TAXI, 'PickUp2', 'hide', 'cutscene'), drive(TAXI, 'Hospital')], 'intro': True,
     'time': 300, 'objective': 'An emergency at the bus stop: pick the patient up and rush them to the hospital.'},
    {'steps': [door(TAXI), drive(TAXI, 'Hospital', 'hide'), on_foot('HospitalDoor')], 'time': 300,
     'objective': 'Drive to the hospital, then walk the flowers up to its door.'},
    {'steps': [], 'car': FLYER, 'patients': ['PickUp1', 'DropOff2', 'BusStopKerb', 'Hospital'],
     'patient_cutscenes': True, 'time': 420,
     'objective': 'Two fares in the flying car, each from its green marker to its stop.'},
    {'steps': [door(TAXI), drive(TAXI, 'PickUp1', 'hide'), drive(TAXI, 'PickUp2', 'cutscene'), drive(TAXI, 'DropOff2')],
     'time': 360, 'objective': 'Pick up one friend, then the other across the avenue, and drive them both to the east end.'},
    {'steps': [door(FLYER), drive(FLYER, 'Hospital', 'hide', 'cutscene'), drive(FLYER, 'BusStopKerb')],
     'car': FLYER, 'intro': True, 'time': 300,
     'objective': 'Fetch the doctor from the hospital in the flying car and take her to the bus stop.'},
    {'steps': [], 'patients': ['PickUp2', 'Hospital', 'PickUp1', 'BusStopKerb', 'PickUp2', 'Hospital'],
     'patient_cutscenes': True, 'time': 480,
     'objective': 'The last shift: three patients, one after the other, each to their stop.'},
]


def level_prefab(n, plan):
    return build_level(n, plan)


def cut_fare(i, walks):
    """The fare a cutscene shows: a pedestrian's figure facing the camera, idling; the briefing's
    fare walks its 4 m up the pavement away from the camera (2 s, as the cutscene moves it) and then
    stands."""
    anim = citizen_animator()
    if walks:
        base = anim['controller']['layers'][0]
        base['defaultState'] = 'walk'
        base['states'][1] = {'name': 'walk', 'length': 1.0}  # a stride of both feet at 2 m/s
        base['transitions'] = [{'from': 'walk', 'to': 'idle', 'exitTime': 2, 'duration': 0.25}]
        anim['controller']['parameters'] = []
    return {'name': 'Patient', 'rotation': [0, 0 if walks else 180, 0], 'components': [anim],
            'children': [citizen_model(i)]}


def cutscene_prefab():
    groups = []
    for n, plan in enumerate(LEVELS, start=1):
        count = cutscene_count(plan)
        ends = plan.get('intro_ends_step')
        groups.append({'name': f'Level{n}', 'children': [
            {'name': f'Cut{i + 1}', 'active': False, 'position': [-40 + 30 * i, 0, -20], 'children': [
                {'name': 'Mount', 'position': [0, 12, -14], 'rotation': [30, 0, 0]},
                cut_fare(i, walks=bool(ends) and i == 0)],
             # The dispatcher's briefing: the fare walks up, then the waiting step ends.
             'components': [{'type': 'cutscene_1', 'transes': [
                 {'go': f'/TaxiCutscenes/Levels/Level{n}/Cut1/Patient', 'mode': 'move', 'rot': [0, 0, 4],
                  'time': 2, 'isLocal': True}],
                 'afterCutscene': [{'target': f'/TaxiFlow/Levels/Level{n}@levelTransFlyTaxi',
                                    'method': 'triggerAccepted'}]}] if ends and i == 0 else []}
            for i in range(count)]})
    return {'name': 'TaxiCutscenes', 'components': [
        {'type': 'cutsceneController', 'cam': '/TaxiCutscenes/Camera', 'levelsObjects': '/TaxiCutscenes/Levels',
         'skipButton': '/TaxiCutscenes/UI/Skip'}],
        'children': [
            {'name': 'Camera', 'active': False, 'components': [{'type': 'Camera', 'depth': 5, 'farClipPlane': 600}]},
            {'name': 'Levels', 'children': groups},
            {'name': 'UI', 'components': [{'type': 'Canvas', 'scaleMode': 'FitInside', 'sortingOrder': 20},
                                          {'type': 'RectTransform'}],
             # Bottom right, where the car's pedals are (hidden while a cutscene plays), clear of
             # the pause button and the cash at the top.
             'children': [{'name': 'Skip', 'active': False, 'components': [
                 {'type': 'RectTransform', 'anchorMin': [1, 0], 'anchorMax': [1, 0], 'pivot': [1, 0],
                  'anchoredPosition': [-40, 40], 'sizeDelta': [200, 80]},
                 {'type': 'Image', 'sprite': 'button'},
                 {'type': 'Button', 'onClick': [{'target': '/TaxiCutscenes@cutsceneController',
                                                 'method': 'skipCutscene'}]}],
                 'children': [{'name': 'Label', 'components': [
                     {'type': 'RectTransform', 'anchorMin': [0, 0], 'anchorMax': [1, 1], 'sizeDelta': [0, 0]},
                     {'type': 'Text', 'text': 'Skip', 'fontSize': 28, 'alignment': 'MiddleCenter',
                      'bestFit': True}]}]}]}]}


def marker(name, for_vehicle, color):
    # The walkers' marker at a car door takes the whole car in: a walker may come up on either side.
    size = [5, 6, 5] if for_vehicle else [8, 6, 8]
    return {'name': name, 'active': False, 'position': [0, -50, 0],
            'components': [{'type': 'BoxCollider', 'isTrigger': True, 'center': [0, 1, 0], 'size': size},
                           {'type': 'taxiMarker', 'forVehicle': for_vehicle}],
            'children': [box('Ring', [0, 0.05, 0], [5, 0.1, 5], color, shape='Cylinder')]}


def flow_prefab():
    hud = {'name': 'HUD', 'components': [{'type': 'Canvas', 'scaleMode': 'FitInside', 'sortingOrder': 5},
                                         {'type': 'RectTransform'}], 'children': [
        {'name': 'Patients', 'components': [
            {'type': 'RectTransform', 'anchorMin': [0.5, 1], 'anchorMax': [0.5, 1], 'pivot': [0.5, 1],
             'anchoredPosition': [0, -90], 'sizeDelta': [200, 50]},
            {'type': 'Text', 'text': '0/0', 'fontSize': 32, 'alignment': 'MiddleCenter', 'bestFit': True}]},
        {'name': 'FlightBar', 'children': [{'name': 'Fill', 'active': False, 'components': [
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
    global POS
    POS = town_positions()
    for n, plan in enumerate(LEVELS, start=1):
        write(f'levels/Taxi{n:02d}.json', level_prefab(n, plan))
    write('levels/TaxiFlow.json', flow_prefab())
    write('cutscenes/TaxiCutscenes.json', cutscene_prefab())
    # The objectives and times, for the gameplay scene's level table.
    for n, plan in enumerate(LEVELS, start=1):
        print(f"{n}\t{plan['time']}\t{plan['objective']}")


if __name__ == '__main__':
    main()
    subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "ft_format")], check=True)  # the form CI checks
