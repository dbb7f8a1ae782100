# Writes the town of the city pack (prefabs/town/Town.json): the ground, the avenue and the cross
# streets, the blocks with their pavements (the walkable ground of the navigation mesh) and their
# buildings, the market square with the town's dustbins round it and the depot's drop point at its
# north end, the hospital, the bus stop, the taxi pick-up and drop-off places and the road blocks of
# the flying layer. Also the pedestrians and their walking loops (prefabs/town/Citizens.json), the
# traffic cars and their paths (prefabs/town/Traffic.json), the garbage-run levels
# (prefabs/levels/Level21.json, Level22.json), the two-vehicle levels (prefabs/levels/Switch23..25.json)
# and the bike ride (prefabs/levels/Bike26.json). Run from the repository root: python3 tools/gen_city.py
#
# Town plan (metres, +X east, +Z north): the avenue runs east-west along z = 0 (20 wide, x -110 to
# 130). Four cross streets (10 wide) run north-south at x = -80, -20, 40 and 100 from z = -100 to
# 100, and a north and a south street (10 wide) join them at z = 95 and z = -95. Between the cross
# streets lie five columns of blocks north and south of the avenue; the middle column is the market
# square (x -15 to 35, z -90 to 90), open paving the avenue runs through. Each other block has a 4 m
# pavement round its edge and its buildings inside that.
import sys
import subprocess
import json
import os

ROOT = 'content/city/prefabs'

GREY = [0.3, 0.3, 0.32, 1]
PAVEMENT = [0.72, 0.7, 0.66, 1]
AVENUE_HALF = 10
STREET_HALF = 5
CROSS_X = [-80, -20, 40, 100]
NORTH_Z = 95
TOWN_W, TOWN_E = -110, 130
PAVEMENT_W = 4
KERB = 0.15  # pavement height


def r(v):
    return round(v, 3)


def visual(name, pos, size, color, shape='Box', rot=None, texture=None, tiling=None, layer=None, collider=False):
    mat = {'color': color}
    if texture:
        mat['texture'] = texture
        mat['tiling'] = tiling or [1, 1]
    o = {'name': name}
    if layer:
        o['layer'] = layer
    o['position'] = [r(p) for p in pos]
    if rot:
        o['rotation'] = rot
    o['scale'] = [r(s) for s in size]
    o['components'] = [{'type': 'MeshFilter', 'shape': shape}, {'type': 'MeshRenderer', 'material': mat}]
    if collider:
        o['components'].append({'type': 'BoxCollider'})
    if layer == 'building':  # pedestrians walk round buildings
        o['components'].append({'type': 'NavMeshSurface', 'area': 'NotWalkable'})
    return o


def modelled(o, model):
    """The same object drawn by a model of the pack in its own colours (scale and collider kept)."""
    for c in o['components']:
        if c['type'] == 'MeshFilter':
            c['shape'], c['model'] = 'Model', model
        elif c['type'] == 'MeshRenderer':
            c['material'] = {'color': [1, 1, 1, 1]}
    return o


def drawn(o, model):
    """The same object drawn by a model made at its real size (no collider: the scale goes)."""
    o = modelled(o, model)
    o.pop('scale')
    return o


def group(name, children, pos=None, comps=None, tag=None, layer=None, active=None, rot=None):
    o = {'name': name}
    if tag:
        o['tag'] = tag
    if layer:
        o['layer'] = layer
    if active is not None:
        o['active'] = active
    if pos:
        o['position'] = [r(p) for p in pos]
    if rot:
        o['rotation'] = rot
    if comps:
        o['components'] = comps
    o['children'] = children
    return o


def point(name, pos, rot=None):
    o = {'name': name, 'position': [r(p) for p in pos]}
    if rot:
        o['rotation'] = rot
    return o


# ---- blocks ---------------------------------------------------------------------------------------

def blocks():
    """The blocks as (name, x0, x1, z0, z1), west to east, north row then south row."""
    xs = [TOWN_W] + [c for x in CROSS_X for c in (x - STREET_HALF, x + STREET_HALF)] + [TOWN_E]
    spans = [(xs[i], xs[i + 1]) for i in range(0, len(xs), 2)]
    out = []
    for row, (z0, z1) in (('North', (AVENUE_HALF, NORTH_Z - STREET_HALF)),
                          ('South', (-(NORTH_Z - STREET_HALF), -AVENUE_HALF))):
        for i, (x0, x1) in enumerate(spans):
            if i != SQUARE_COLUMN:
                out.append((f'{row}{i + 1}', x0, x1, z0, z1))
    return out


SQUARE_COLUMN = 2  # the third column of blocks is the market square
SQUARE_X0, SQUARE_X1 = CROSS_X[1] + STREET_HALF, CROSS_X[2] - STREET_HALF
SQUARE_Z = NORTH_Z - STREET_HALF
SQUARE_STRIP = 3  # the raised pavements along the square's west and east sides


BLOCKS = blocks()
BLOCK = {b[0]: b for b in BLOCKS}

# The town's building models by height (each a unit cube the building's scale sizes): the low ones
# are shops under flats (two kinds, taken in turn as the blocks are built), the taller ones flats of
# three to five storeys.
SHOPS = ['shop1', 'shop2']
FLATS = {12: 'flats3', 16: 'flats4', 20: 'flats5'}
shops_built = [0]


def buildings(name, x0, x1, z0, z1, k):
    """Two or three buildings filling the block inside its pavement, with a gap between them."""
    inset = PAVEMENT_W + 1.5
    bx0, bx1, bz0, bz1 = x0 + inset, x1 - inset, z0 + inset, z1 - inset
    out = []
    if bx1 - bx0 < 8:
        return out
    depth = bz1 - bz0
    parts = 3 if depth > 60 else 2
    gap = 6
    seg = (depth - gap * (parts - 1)) / parts
    for p in range(parts):
        za = bz0 + p * (seg + gap)
        h = 8 + ((k * 7 + p * 5) % 4) * 4
        cx, cz = (bx0 + bx1) / 2, za + seg / 2
        model = FLATS.get(h)
        if not model:
            model = SHOPS[shops_built[0] % len(SHOPS)]
            shops_built[0] += 1
        out.append(modelled(visual(f'Building{p + 1}', [cx, h / 2, cz], [bx1 - bx0, h, seg], None,
                                   layer='building', collider=True), model))
    return out


def block(b, k):
    name, x0, x1, z0, z1 = b
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    w, d = x1 - x0, z1 - z0
    children = [{'name': 'Pavement', 'position': [r(cx), KERB / 2, r(cz)], 'scale': [r(w), KERB, r(d)],
                 'components': [{'type': 'MeshFilter', 'shape': 'Box'},
                                {'type': 'MeshRenderer', 'material': {'color': PAVEMENT, 'texture': 'paving',
                                                                      'tiling': [r(w / 4), r(d / 4)]}},
                                {'type': 'BoxCollider'},
                                {'type': 'NavMeshSurface'}]}]
    if name not in ('North4', 'South2'):  # the hospital's and the bus station's blocks are built below
        children += buildings(name, x0, x1, z0, z1, k)
    return group(name, children)


# ---- streets --------------------------------------------------------------------------------------

def street(name, x0, x1, z0, z1, along_x):
    w, d = x1 - x0, z1 - z0
    tiling = [r(w / 10), 1] if along_x else [1, r(d / 10)]
    return visual(name, [(x0 + x1) / 2, 0.02, (z0 + z1) / 2], [w, 0.04, d], GREY, texture='road', tiling=tiling)


def streets():
    out = [street('Avenue', TOWN_W, TOWN_E, -AVENUE_HALF, AVENUE_HALF, True)]
    for i, x in enumerate(CROSS_X):
        out.append(street(f'Cross{i + 1}', x - STREET_HALF, x + STREET_HALF, -NORTH_Z - STREET_HALF,
                          NORTH_Z + STREET_HALF, False))
    out.append(street('NorthStreet', CROSS_X[0] - STREET_HALF, CROSS_X[-1] + STREET_HALF, NORTH_Z - STREET_HALF,
                      NORTH_Z + STREET_HALF, True))
    out.append(street('SouthStreet', CROSS_X[0] - STREET_HALF, CROSS_X[-1] + STREET_HALF, -NORTH_Z - STREET_HALF,
                      -NORTH_Z + STREET_HALF, True))
    # The white centre line of the avenue.
    out.append(visual('AvenueLine', [(TOWN_W + TOWN_E) / 2, 0.045, 0], [TOWN_W * -1 + TOWN_E, 0.01, 0.3],
                      [0.95, 0.95, 0.9, 1]))
    return out


# ---- places ---------------------------------------------------------------------------------------

def hospital():
    _, x0, x1, z0, z1 = BLOCK['North4']
    cx = (x0 + x1) / 2
    front = z0 + PAVEMENT_W + 2  # the hospital faces the avenue
    return group('Hospital', [
        modelled(visual('Building', [cx, 9, front + 15], [36, 18, 30], None, layer='building', collider=True),
                 'hospital'),
        modelled(visual('Wing', [cx, 5, front + 45], [24, 10, 24], None, layer='building', collider=True),
                 'hospitalWing'),
        visual('CrossV', [cx, 14, front - 0.1], [1.6, 5, 0.2], [0.85, 0.1, 0.1, 1]),
        visual('CrossH', [cx, 14, front - 0.1], [5, 1.6, 0.2], [0.85, 0.1, 0.1, 1]),
        # The entrance canopy on its posts, with the hospital's sign on its front.
        drawn(visual('Canopy', [cx, 4, front - 1.5], [10, 0.3, 3], None), 'hospitalCanopy'),
        # Where patients are picked up and set down: the kerb in front of the door.
        point('Entrance', [cx, 0, AVENUE_HALF - 3], [0, 180, 0]),
        point('Door', [cx, KERB, front - 1]),
    ])


def bus_stop():
    _, x0, x1, z0, z1 = BLOCK['South2']
    cx = (x0 + x1) / 2
    kerb = -AVENUE_HALF - 1.5
    return group('BusStop', [
        # The shelter (roof, posts, glass and bench) is one model on the roof; its back and bench
        # are drawn by it and stay as places.
        drawn(visual('Roof', [cx, 2.8, kerb - 0.2], [6, 0.15, 2.2], None), 'busShelter'),
        point('Back', [cx, 1.5, kerb - 1.2]),
        point('Bench', [cx, 0.6, kerb - 0.7]),
        drawn(visual('Sign', [cx + 3.5, 1.6, kerb + 0.6], [0.12, 3.2, 0.12], None), 'busStopSign'),
        modelled(visual('Station', [cx, 6, z0 + 30], [30, 12, 30], None, layer='building', collider=True), 'flats3'),
        # The bus stops here, and passengers wait on the bench.
        point('Stop', [cx, 0, -AVENUE_HALF + 3], [0, 90, 0]),
        point('Wait', [cx, KERB, kerb - 0.3]),
    ])


def sign(name, pos, color):
    """A place on the kerb: a post with a coloured board; cars stop in the road beside it."""
    x, z = pos
    return group(name, [visual('Post', [0, 1.3, 0], [0.1, 2.6, 0.1], [0.4, 0.4, 0.42, 1], shape='Cylinder'),
                        visual('Board', [0, 2.5, 0], [0.9, 0.6, 0.08], color)],
                 pos=[x, 0, z])


# Taxi places on the kerbs of the streets: pick-ups (green boards) and drop-offs (blue boards).
# PickUp5 stands east of the north street's road block, so that a car reaches it only by flying over.
PICKUPS = [(-60, 11.5), (-50, -11.5), (-73.5, 60), (46.5, -60), (82, 88.5)]
DROPOFFS = [(-26.5, 40), (115, 11.5), (-90, -88.5), (93.5, -40), (-40, 88.5)]


def places():
    return group('Places', [sign(f'PickUp{i + 1}', p, [0.2, 0.75, 0.3, 1]) for i, p in enumerate(PICKUPS)] +
                 [sign(f'DropOff{i + 1}', p, [0.2, 0.45, 0.9, 1]) for i, p in enumerate(DROPOFFS)])


# The market square: open paving between the second and third cross streets, from the south street
# to the north street, with the avenue running through it. The town's dustbins stand on a raised
# island down the middle of the square, back to back, their right side towards the open paving, so
# that the collection checkpoint (5 m to a bin's right and 1.2 m ahead) lies on the paving with at
# least 19 m to the square's edge; the depot's drop point is at the square's north end. Nothing
# stands in between, so the truck can be driven straight from any bin to any other and to the drop
# point, with room to turn round.
BIN_Z = [-55, -35, -15, 15, 35, 55]
ISLAND_X, ISLAND_W, ISLAND_HALF = 10, 3, 62
DROP = (10, 74)


def square():
    w, d = SQUARE_X1 - SQUARE_X0, 2 * SQUARE_Z
    cx = (SQUARE_X0 + SQUARE_X1) / 2
    return group('Square', [
        visual('Paving', [cx, 0.03, 0], [w, 0.04, d], [0.78, 0.74, 0.68, 1], texture='paving',
               tiling=[r(w / 4), r(d / 4)]),
        {'name': 'Island', 'position': [ISLAND_X, KERB / 2, 0], 'scale': [ISLAND_W, KERB, 2 * ISLAND_HALF],
         'components': [{'type': 'MeshFilter', 'shape': 'Box'},
                        {'type': 'MeshRenderer', 'material': {'color': PAVEMENT}},
                        {'type': 'BoxCollider'}]},
        visual('DepotYard', [DROP[0], 0.05, DROP[1] + 4], [30, 0.04, 20], [0.55, 0.52, 0.46, 1],
               texture='gravel', tiling=[6, 4]),
    ])


def dustbins():
    out = []
    k = 1
    # The west row turned round (right = -X), the east row as it stands (right = +X).
    for x, rot in ((ISLAND_X - 1, [0, 180, 0]), (ISLAND_X + 1, [0, 0, 0])):
        for z in BIN_Z:
            out.append({'name': f'Bin{k}', 'tag': 'dustbin', 'position': [r(x), KERB, z], 'rotation': rot,
                        'children': [modelled(visual('Can', [0, 0.55, 0], [1, 1, 1], None), 'dustbinCan'),
                                     modelled(visual('Lid', [0, 1.12, 0], [1, 1, 1], None), 'dustbinLid')]})
            k += 1
    return group('Dustbins', out)


def depot():
    """The depot: its shed across the north street, its yard and drop point at the square's end."""
    return group('Depot', [
        modelled(visual('Shed', [DROP[0], 5, NORTH_Z + 16], [24, 10, 14], None, layer='building', collider=True),
                 'depotShed'),
        modelled(visual('Skip1', [DROP[0] - 8, 1, NORTH_Z + 6.5], [6, 2, 3], None, layer='building', collider=True),
                 'skip'),
        modelled(visual('Skip2', [DROP[0] + 8, 1, NORTH_Z + 6.5], [6, 2, 3], None, layer='building', collider=True),
                 'skip'),
        # The collection truck unloads here.
        point('DropPoint', [DROP[0], 0, DROP[1]]),
    ])


def obstacles():
    """Road blocks on the flying layer: a flying car passes over them, every other car is stopped."""
    def barrier(name, pos, size, model='barrier'):
        return modelled(visual(name, pos, size, None, layer='obstacle', collider=True), model)
    return group('Obstacles', [
        barrier('NorthBarrier', [70, 1.2, NORTH_Z], [1, 2.4, 10]),
        barrier('SouthBarrier', [70, 1.2, -NORTH_Z], [1, 2.4, 10]),
        barrier('WestWall', [TOWN_W + 1, 2, 0], [1.5, 4, 2 * AVENUE_HALF], 'townWall'),
        barrier('Roadworks', [-50, 1.2, -NORTH_Z], [1, 2.4, 10]),
    ])


def trees():
    out = []
    k = 1
    for x in range(-60, 130, 40):
        for z in (-126, 126):
            out.append({'name': f'Tree{k}', 'position': [x, 0, z],
                        'components': [{'type': 'MeshFilter', 'shape': 'Model', 'model': 'tree'},
                                       {'type': 'MeshRenderer', 'material': {'color': [1, 1, 1, 1]}},
                                       # the trunk is solid: it stops a vehicle
                                       {'type': 'BoxCollider', 'center': [0, 1, 0], 'size': [0.45, 2, 0.45]}]})
            k += 1
    return group('Trees', out)


def town():
    shops_built[0] = 0
    return group('Town', [
        {'name': 'Ground', 'position': [20, 0, 0], 'scale': [36, 1, 30],
         'components': [{'type': 'MeshFilter', 'shape': 'Plane'},
                        {'type': 'MeshRenderer', 'material': {'color': [0.46, 0.62, 0.36, 1], 'texture': 'grass',
                                                              'tiling': [72, 60]}},
                        {'type': 'BoxCollider', 'center': [0, -0.5, 0], 'size': [10, 1, 10]}]},
        group('Streets', streets()),
        group('Blocks', [block(b, k) for k, b in enumerate(BLOCKS)]),
        square(),
        hospital(),
        bus_stop(),
        places(),
        dustbins(),
        depot(),
        obstacles(),
        trees(),
    ])


def write(rel, obj):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        json.dump(obj, f, indent=1)
        f.write('\n')


# ---- pedestrians ----------------------------------------------------------------------------------

# Each block's loop runs round its pavement 2 m inside the block's edge, clockwise seen from above.
LOOP_INSET = 2
PEOPLE_PER_BLOCK = 2


def loop_points(b):
    _, x0, x1, z0, z1 = b
    i = LOOP_INSET
    return [(x0 + i, z0 + i), (x0 + i, z1 - i), (x1 - i, z1 - i), (x1 - i, z0 + i)]


CITIZEN_VARIANTS = 4  # the clothes of models/citizen1..4.glb


def citizen_animator():
    """Idle and walk blended by Speed (the agent's speed over the ground, metres per second, which
    citizenWanders sets), the walk cycle as fast as the feet go; hit when a car runs them over."""
    def when(to, mode, v, frm, d):
        return {'from': frm, 'to': to, 'conditions': [{'parameter': 'Speed', 'mode': mode, 'threshold': v}],
                'duration': d}
    return {'type': 'Animator', 'controller': {
        'parameters': [{'name': 'Speed', 'type': 'Float'}],
        'layers': [{'name': 'Base', 'defaultState': 'idle',
                    'states': [{'name': 'idle', 'length': 2.4},
                               # one stride of both feet is about 1.3 m: 1.3 s at 1 m/s
                               {'name': 'walk', 'length': 1.3, 'speedParameter': 'Speed'},
                               {'name': 'hit', 'length': 0.6, 'loop': False}],
                    'transitions': [when('walk', 'Greater', 0.15, 'idle', 0.2),
                                    when('idle', 'Less', 0.1, 'walk', 0.25)]}]}}


def citizen_model(k):
    """The character's parts under Model, at the farmer's pivots, in clothes of variant k."""
    v = f'citizen{k % CITIZEN_VARIANTS + 1}'

    def part(name, pos, children=None):
        o = {'name': name, 'position': pos,
             'components': [{'type': 'MeshFilter', 'shape': 'Model', 'model': v + name}, {'type': 'MeshRenderer'}]}
        if children:
            o['children'] = children
        return o
    return group('Model', [part('Body', [0, 0.95, 0], [part('Head', [0, 0.62, 0]),
                                                       part('LeftArm', [-0.31, 0.57, 0]),
                                                       part('RightArm', [0.31, 0.57, 0])]),
                           part('LeftLeg', [-0.12, 0.95, 0]), part('RightLeg', [0.12, 0.95, 0])])


def citizen(name, loop, k, pos, start):
    return {'name': name, 'tag': 'citizen', 'layer': 'citizen', 'position': [r(pos[0]), KERB, r(pos[1])],
            'components': [
                {'type': 'BoxCollider', 'isTrigger': True, 'center': [0, 0.9, 0], 'size': [0.7, 1.8, 0.7]},
                {'type': 'NavMeshAgent', 'speed': 1.2, 'radius': 0.35, 'height': 1.8, 'stoppingDistance': 0.1},
                citizen_animator(),
                {'type': 'citizenWanders', 'wayNum': loop, 'Speed': 1.1 + 0.1 * (k % 4), 'directFromPoint': True,
                 'assignWayNum': True, 'assignNum': start, 'radDist': 0.6}],
            'children': [citizen_model(k)]}


def citizens(blocks_used=None):
    loops, people = [], []
    k = 0
    for n, b in enumerate(BLOCKS):
        pts = loop_points(b)
        loops.append(group(f'Loop{n}', [point(f'P{i}', [x, KERB, z]) for i, (x, z) in enumerate(pts)]))
        for p in range(PEOPLE_PER_BLOCK):
            k += 1
            # Each starts on a corner of its own, heading for the next: the town looks the same on
            # every run.
            people.append(citizen(f'Citizen{k}', n, k, pts[p * 2], p * 2 + 1))
    return group('Citizens', [group('Loops', loops, comps=[{'type': 'waypointsC'}]), group('People', people)],
                 comps=[{'type': 'updateSaving',
                         'arrayCitizens': [f'/Citizens/People/{c["name"]}@citizenWanders' for c in people]}])


# ---- traffic --------------------------------------------------------------------------------------

# Every cross street has two traffic paths, north and south of the avenue: up one lane and back down
# the other, turning 6 m short of the avenue's kerb, so traffic never enters the avenue.
LANE = 2.5
TRAFFIC_NEAR, TRAFFIC_FAR = AVENUE_HALF + 6, NORTH_Z - 9
CARS_PER_PATH = 2
CAR_MODELS = ['sedan', 'hatchback', 'van', 'pickup']
WHEEL = {'x': 0.78, 'y': 0.33, 'z': 1.3, 'hatchback_z': 1.15, 'pickup_z': 1.4, 'r': 0.33}


def traffic_car_visual(model, speed):
    """The body and its four wheel objects; the wheels turn with the car's speed (wheelGhumao turns
    them by degrees per frame of 1/60 s)."""
    z = WHEEL.get(model + '_z', WHEEL['z'])
    wheels = []
    for n, x, wz in (('FL', -1, z), ('FR', 1, z), ('RL', -1, -z), ('RR', 1, -z)):
        wheels.append({'name': n, 'position': [r(x * WHEEL['x']), WHEEL['y'], r(wz)],
                       'components': [{'type': 'MeshFilter', 'shape': 'Model',
                                       'model': model + ('WheelFront' if n[0] == 'F' else 'WheelRear')},
                                      {'type': 'MeshRenderer'}]})
    body = {'name': 'Body', 'components': [{'type': 'MeshFilter', 'shape': 'Model', 'model': model + 'Body'},
                                           {'type': 'MeshRenderer'}]}
    spin = r(speed / WHEEL['r'] * 57.2958 / 60)
    return [body, group('Wheels', wheels)], spin


def traffic_paths():
    out = []
    for i, x in enumerate(CROSS_X):
        for side, name in ((1, 'North'), (-1, 'South')):
            near, far = side * TRAFFIC_NEAR, side * TRAFFIC_FAR
            out_lane, back_lane = x + side * LANE, x - side * LANE  # keep to the right
            pts = [(out_lane, near), (out_lane, (near + far) / 2), (out_lane, far), (back_lane, far),
                   (back_lane, (near + far) / 2), (back_lane, near)]
            out.append(group(f'Cross{i + 1}{name}', [point(f'W{j}', [px, 0, pz]) for j, (px, pz) in enumerate(pts)],
                             comps=[{'type': 'WaypointPath'}]))
    return out


def traffic_car(name, k, pos):
    speed = 7 + (k % 3)
    children, spin = traffic_car_visual(CAR_MODELS[k % len(CAR_MODELS)], speed)
    path = f'/Traffic/Cars/{name}/Wheels/'
    return {'name': name, 'layer': 'traffic', 'position': [r(pos[0]), 0, r(pos[1])],
            'components': [
                {'type': 'Rigidbody', 'isKinematic': True, 'mass': 1200},
                {'type': 'BoxCollider', 'center': [0, 0.8, 0], 'size': [1.8, 1.3, 4.0]},
                {'type': 'PathMover', 'speed': speed, 'loop': True},
                {'type': 'wheelGhumao', 'tires': [path + n for n in ('FL', 'FR', 'RL', 'RR')], 'speed': spin}],
            'children': children}


def traffic():
    paths = traffic_paths()
    cars = []
    for k in range(len(paths) * CARS_PER_PATH):
        first = paths[k // CARS_PER_PATH]['children'][0]['position']
        cars.append(traffic_car(f'Car{k + 1}', k, (first[0], first[2] - 3 * (k % CARS_PER_PATH))))
    return group('Traffic', [group('Paths', paths), group('Cars', cars)],
                 comps=[{'type': 'openWorldVehicles_module', 'pkgs': '/Traffic/Paths', 'cars': '/Traffic/Cars',
                         'perWayP': CARS_PER_PATH}])


# ---- garbage-run levels ---------------------------------------------------------------------------

GARBAGE_LEVELS = [21, 22]


def checkpoint(level, name, pos, color, method_target):
    # On the layer "checkpoint", which the walker's layer does not touch: only a vehicle arrives.
    return {'name': name, 'layer': 'checkpoint', 'position': [r(p) for p in pos],
            'components': [{'type': 'BoxCollider', 'isTrigger': True, 'center': [0, 2, 0], 'size': [8, 4, 8]},
                           {'type': 'anyTrigger',
                            'trigFunction': [{'target': method_target, 'method': 'inTrigger'}]}],
            'children': [visual('Ring', [0, 0.06, 0], [7, 0.05, 7], color, shape='Cylinder'),
                         visual('Beam', [0, 3, 0], [0.5, 6, 0.5], color, shape='Cylinder')]}


def garbage_level(level):
    root = f'/Level{level}'
    run = f'{root}/GarbageRun'
    return {'name': f'Level{level}', 'children': [group('GarbageRun', [
        checkpoint(level, 'CheckPoint1', [0, KERB, 0], [1, 0.85, 0.1, 1], f'{run}@checkpoints_game'),
        checkpoint(level, 'CheckPoint2', [DROP[0], 0, DROP[1]], [0.2, 0.7, 1, 1], f'{run}@checkpoints_game'),
    ], comps=[{'type': 'checkpoints_game', 'firstLevel': GARBAGE_LEVELS[0],
               'checkPoint1': f'{run}/CheckPoint1', 'checkPoint2': f'{run}/CheckPoint2',
               'scoreText': '/Canvas/GarbageHUD/Score/Value@Text', 'ExtraTimeText': '/Canvas/GarbageHUD/ExtraTime',
               'cashText': '/Canvas/HUD/Cash/Amount@Text', 'Arrow': '/Vehicles/GarbageTruck/Arrow',
               'animTruck': '/Vehicles/GarbageTruck/Loading', 'hud': '/Canvas/GarbageHUD'}])]}


# ---- two-vehicle levels ---------------------------------------------------------------------------

# Each switch level: the truck's start pose, the first stop (its yaw is the truck's heading on
# arrival: the taxi is placed there facing back), the second stop, and the fuel rate (a tank lasts
# 10,000 physics steps divided by it). See content/city/docs/levels.md.
# The taxi rank's sign stands beside the first stop, off the way back (on the paving or a kerb).
SWITCH_LEVELS = {
    23: {'start': (0, -78, 0), 'a': (0, 50, 0), 'b': (-4, -80), 'rate': 1, 'rank': (-8, 50)},
    24: {'start': (-100, -4, 90), 'a': (-30, -4, 90), 'b': (-95, 4), 'rate': 2, 'rank': (-30, -11.5)},
    25: {'start': (45, 4, 90), 'a': (118, 4, 90), 'b': (45, -4), 'rate': 4, 'rank': (118, 11.5)},
}
SWITCH_FIRST = min(SWITCH_LEVELS)
TRUCK = '/Vehicles/GarbageTruck'
TAXI = '/Vehicles/Taxi'
KIT = '/PlayerControl@controller_kit_qdk'


def look_from(offset):
    """Euler angles of a camera at `offset` from the point it looks at."""
    import math
    x, y, z = offset
    yaw = math.degrees(math.atan2(-x, -z))
    pitch = math.degrees(math.atan2(y, math.hypot(x, z)))
    return [r(pitch), r(yaw), 0]


def stop_marker(name, pos, color, calls):
    # On the layer "checkpoint", which the walker's layer does not touch: only a vehicle arrives.
    return {'name': name, 'layer': 'checkpoint', 'position': [r(p) for p in pos],
            'components': [{'type': 'BoxCollider', 'isTrigger': True, 'center': [0, 2, 0], 'size': [8, 4, 8]},
                           {'type': 'anyTrigger', 'trigFunction': calls},
                           {'type': 'panelSwitch'}],
            'children': [visual('Ring', [0, 0.06, 0], [7, 0.05, 7], color, shape='Cylinder'),
                         visual('Beam', [0, 3, 0], [0.5, 6, 0.5], color, shape='Cylinder')]}


def switch_cutscene(root, a):
    """At the first stop: the truck's driver walks over to the taxi while the camera pulls back. It
    lasts 5 s (the crew's 2 s, the camera's, then 3 s), has a Skip button, and its end hands the
    level on to the taxi (next_2)."""
    cut = f'{root}/Cutscene'
    near, far = (9, 6, -11), (13.5, 9, -16.5)
    return {'name': 'Cutscene', 'active': False, 'position': [a[0], 0, a[1]], 'rotation': [0, a[2], 0],
            'components': [{'type': 'cutscene_1', 'cams': [f'{cut}/Camera'], 'exa_snow': f'{cut}/Taxi',
                            'transes': [{'go': f'{cut}/Driver', 'mode': 'move', 'rot': [5, 0, -4], 'time': 2,
                                         'isLocal': True, 'eType': 'EaseInOutSine'},
                                        {'go': f'{cut}/Camera', 'mode': 'move', 'rot': list(far), 'time': 2,
                                         'isLocal': True, 'eType': 'EaseInOutSine'}],
                            'afterCutscene': [{'target': f'{root}@vehicleSwitchGame', 'method': 'next_2'},
                                              {'target': f'{cut}/Camera@panelSwitch', 'method': 'SetActive',
                                               'arg': False},
                                              {'target': f'{cut}/UI@panelSwitch', 'method': 'SetActive',
                                               'arg': False},
                                              {'target': f'{cut}/Taxi@panelSwitch', 'method': 'SetActive',
                                               'arg': False}]}],
            'children': [
                {'name': 'Camera', 'active': False, 'position': list(near), 'rotation': look_from(near),
                 'components': [{'type': 'Camera', 'depth': 5, 'farClipPlane': 600}, {'type': 'panelSwitch'}]},
                # The taxi waiting at the stop, facing back, shown once the truck has gone (when the
                # camera starts to move); the real one takes its place when the cutscene ends.
                {'name': 'Taxi', 'active': False, 'rotation': [0, 180, 0],
                 'components': [{'type': 'MeshFilter', 'shape': 'Model', 'model': 'taxi'},
                                {'type': 'MeshRenderer', 'material': {'color': [1, 1, 1, 1]}},
                                {'type': 'panelSwitch'}]},
                {'name': 'Driver', 'position': [2.2, 0, 1],
                 'components': [{'type': 'MeshFilter', 'shape': 'Model', 'model': 'character'},
                                {'type': 'MeshRenderer', 'material': {'color': [0.95, 0.55, 0.15, 1]}}]},
                {'name': 'UI', 'components': [{'type': 'Canvas', 'scaleMode': 'FitInside', 'sortingOrder': 20},
                                              {'type': 'RectTransform'},
                                              {'type': 'panelSwitch'}],
                 'children': [{'name': 'Skip', 'components': [
                     {'type': 'RectTransform', 'anchorMin': [1, 1], 'anchorMax': [1, 1], 'pivot': [1, 1],
                      'anchoredPosition': [-20, -20], 'sizeDelta': [160, 60]},
                     {'type': 'Image', 'sprite': 'button'},
                     {'type': 'Button', 'onClick': [{'target': f'{cut}@cutscene_1', 'method': 'skip'}]}],
                     'children': [{'name': 'Label', 'components': [
                         {'type': 'RectTransform', 'anchorMin': [0, 0], 'anchorMax': [1, 1], 'sizeDelta': [0, 0]},
                         {'type': 'Text', 'text': 'Skip', 'fontSize': 28, 'alignment': 'MiddleCenter',
                          'bestFit': True}]}]}]},
            ]}


def switch_level(level):
    lv = SWITCH_LEVELS[level]
    root = f'/Level{level}/Switch'
    sx, sz, syaw = lv['start']
    ax, az, ayaw = lv['a']
    bx, bz = lv['b']
    yellow, blue = [1, 0.85, 0.1, 1], [0.2, 0.7, 1, 1]
    # The taxi rank beside the first stop: a post with a yellow board.
    rank = group('Rank', [visual('Post', [0, 1.3, 0], [0.1, 2.6, 0.1], [0.4, 0.4, 0.42, 1], shape='Cylinder'),
                          visual('Board', [0, 2.5, 0], [1.2, 0.5, 0.08], yellow)],
                 pos=[lv['rank'][0], 0, lv['rank'][1]], rot=[0, ayaw, 0])
    return {'name': f'Level{level}', 'children': [group('Switch', [
        group('Starts', [point('Start', [sx, 0, sz], [0, syaw, 0])]),
        group('StopsA', [point('StopA', [ax, 0, az], [0, ayaw, 0])]),
        group('StopsB', [point('StopB', [bx, 0, bz])]),
        group('Things', [group(f'Things{level}', [rank])]),
        stop_marker('Stop1', [ax, 0, az], yellow,
                    [{'target': f'{root}@vehicleSwitchGame', 'method': 'stoppedAtLocation'},
                     {'target': KIT, 'method': 'stopThisCar', 'arg': {'object': TRUCK}}]),
        # Below the ground until the taxi sets off; it goes off on arrival, as the first does.
        stop_marker('Stop2', [bx, -50, bz], blue,
                    [{'target': f'{root}@vehicleSwitchGame', 'method': 'stoppedAtLocation2'},
                     {'target': f'{root}/Stop2@panelSwitch', 'method': 'SetActive', 'arg': False}]),
        group('Fuel', [], comps=[{'type': 'fuelHandling', 'rateToDecrease': lv['rate'], 'burnWhileDriving': True,
                                  'fuelBar': '/Canvas/HUD/Fuel/Bar@Image', 'lowFuelAlarm': '/Canvas/HUD/Fuel/Alarm',
                                  'fuelText': '/Canvas/HUD/Fuel/Percent@Text', 'gauge': '/Canvas/HUD/Fuel'}]),
        switch_cutscene(root, lv['a']),
    ], comps=[{'type': 'vehicleSwitchGame', 'vehicles_': [TRUCK, TAXI], 'cutscene_go': f'{root}/Cutscene',
               'TransformsLevelStart': f'{root}/Starts', 'TransformsA': f'{root}/StopsA',
               'TransformsB': f'{root}/StopsB', 'TransformsLevelThings': f'{root}/Things',
               'checkCyl1': f'{root}/Stop1', 'checkCyl2': f'{root}/Stop2', 'firstLevel': level}])]}


# ---- the bike ride ---------------------------------------------------------------------------------

BIKE_LEVEL = 26
# The bikes on the avenue east of the square, facing east; bike 0 is free (shop item 0).
BIKES = [  # (z, price, colour, engine torque, top speed)
    (-4, 0, [0.2, 0.42, 0.78, 1], 500, 80),
    (1, 400, [0.85, 0.2, 0.2, 1], 650, 95),
    (6, 900, [0.15, 0.15, 0.17, 1], 800, 110),
]
BIKE_X = 55
BIKE_WALKER_START = (50, 0, -8)  # /StartPositions/Start26 in the gameplay scene
RAMP_X0, RAMP_X1, RAMP_H = 75, 80, 1.2  # the ramp rises from x0 to x1, across z -8..0
RAMP_Z0, RAMP_Z1 = -8, 0
LAWN_X1 = 88      # the lawn lies from the ramp's top end to here, across the avenue and its pavements
STREET_X1 = 126   # the street beyond it, to the east end
PAD = 0.05        # the lawn and the street lie this far above the ground, so the landing probe meets them


BIKE_WHEEL_R, BIKE_AXLE_Z = 0.33, 0.65  # the wheels of models/bike.glb, half the 1.3 m wheel base apart


def bike(i, z, colour, torque, top):
    name = f'Bike{i}'
    root = f'/Level{BIKE_LEVEL}/BikeRide/Bikes'
    return {'name': name, 'layer': 'car', 'position': [BIKE_X, 0, z], 'rotation': [0, 90, 0],
            'components': [
                # The frame: with the springs settled the bike's origin rides 4 cm above the ground,
                # inside the landing probe's 0.1 m.
                {'type': 'BoxCollider', 'center': [0, 0.567, 0], 'size': [0.3, 0.8, 1.6]},
                {'type': 'Rigidbody', 'mass': 180, 'centerOfMass': [0, 0.4, 0], 'angularDrag': 0.5},
                {'type': 'BikeController', 'active': False, 'engineTorque': torque, 'maxspeed': top,
                 'wheelBase': 1.3, 'wheelRadius': BIKE_WHEEL_R,
                 'frontWheel': f'{root}/{name}/Wheels/Front', 'rearWheel': f'{root}/{name}/Wheels/Rear',
                 'fork': f'{root}/{name}/Fork'}],
            'children': [
                # The kit: the sensor the walker steps into (two levels below the bike, behind it),
                # and the parts the motorbike kit switches on when it is ridden.
                {'name': 'Kit', 'children': [
                    {'name': 'Collider', 'layer': 'car', 'position': [0, 0.9, -1.3],
                     'components': [{'type': 'BoxCollider', 'isTrigger': True, 'size': [1.2, 1.8, 0.8]}]},
                    {'name': 'Components', 'active': False},
                    {'name': 'Sounds', 'active': False}]},
                {'name': 'Seat', 'position': [0, 0.3, -0.15], 'components': [{'type': 'BikeRiderAnimation'}]},
                # The bike's model in its parts (models/bike.glb): the body and the fork in the
                # bike's paint, the wheels the physics turns and the fork that steers with the
                # front one.
                {'name': 'Body', 'components': [{'type': 'MeshFilter', 'shape': 'Model', 'model': 'bikeBody'},
                                                {'type': 'MeshRenderer', 'material': {'color': colour}}]},
                {'name': 'Fork', 'position': [0, BIKE_WHEEL_R, BIKE_AXLE_Z],
                 'components': [{'type': 'MeshFilter', 'shape': 'Model', 'model': 'bikeFork'},
                                {'type': 'MeshRenderer', 'material': {'color': colour}}]},
                group('Wheels', [
                    {'name': n, 'position': [0, BIKE_WHEEL_R, z * BIKE_AXLE_Z],
                     'components': [{'type': 'MeshFilter', 'shape': 'Model', 'model': 'bikeWheel' + part},
                                    {'type': 'MeshRenderer'}]}
                    for n, part, z in (('Front', 'Front', 1), ('Rear', 'Rear', -1))]),
            ]}


def pad(name, tag, x0, x1, z0, z1, top, color=None, texture=None):
    """A flat slab whose top lies at `top`, tagged for the landing probe."""
    h = 0.5
    o = {'name': name, 'tag': tag, 'position': [r((x0 + x1) / 2), r(top - h / 2), r((z0 + z1) / 2)],
         'scale': [r(x1 - x0), h, r(z1 - z0)], 'components': []}
    if color:
        mat = {'color': color}
        if texture:
            mat['texture'] = texture
            mat['tiling'] = [r((x1 - x0) / 2), r((z1 - z0) / 2)]
        o['components'] += [{'type': 'MeshFilter', 'shape': 'Box'}, {'type': 'MeshRenderer', 'material': mat}]
    o['components'].append({'type': 'BoxCollider'})
    return o


def jump():
    import math
    length = math.hypot(RAMP_X1 - RAMP_X0, RAMP_H)
    angle = math.degrees(math.atan2(RAMP_H, RAMP_X1 - RAMP_X0))
    cx, cz = (RAMP_X0 + RAMP_X1) / 2, (RAMP_Z0 + RAMP_Z1) / 2
    t = 0.3  # the ramp's thickness: its top runs from the ground to RAMP_H
    stripes = [0.95, 0.8, 0.15, 1]
    lawn = [0.35, 0.62, 0.28, 1]
    return group('Jump', [
        visual('Ramp', [cx, RAMP_H / 2 - t / 2, cz], [length, t, RAMP_Z1 - RAMP_Z0], [0.55, 0.5, 0.45, 1],
               rot=[0, 0, r(angle)], collider=True),
        visual('Riser', [RAMP_X1 - 0.4, (RAMP_H - 0.2) / 2, cz], [0.8, RAMP_H - 0.2, RAMP_Z1 - RAMP_Z0],
               [0.45, 0.4, 0.36, 1]),
        visual('Edge', [RAMP_X1 - 0.1, RAMP_H + 0.01, cz], [0.2, 0.02, RAMP_Z1 - RAMP_Z0], stripes),
        # The lawn across the avenue and over both pavements: no way round it on the ground.
        group('Lawn', [pad('Avenue', 'Grass', RAMP_X1, LAWN_X1, -AVENUE_HALF, AVENUE_HALF, PAD + 0.01, lawn, 'grass'),
                       pad('North', 'Grass', RAMP_X1, LAWN_X1, AVENUE_HALF, AVENUE_HALF + PAVEMENT_W + 1,
                           KERB + PAD, lawn, 'grass'),
                       pad('South', 'Grass', RAMP_X1, LAWN_X1, -AVENUE_HALF - PAVEMENT_W - 1, -AVENUE_HALF,
                           KERB + PAD, lawn, 'grass')]),
        # The avenue beyond the lawn, where a landing passes (drawn by the avenue itself).
        pad('Street', 'Street', LAWN_X1, STREET_X1, -AVENUE_HALF, AVENUE_HALF, PAD),
        # Where a rider aims: over the ramp, and (a rider who misses it) the lawn beside it.
        point('Aim', [115, 0, cz]),
        point('LawnNorth', [84, 0, 6]),
    ])


def bike_level():
    root = f'/Level{BIKE_LEVEL}/BikeRide'
    return {'name': f'Level{BIKE_LEVEL}', 'children': [group('BikeRide', [
        {'name': 'Shop', 'components': [{'type': 'shop_script', 'pricesWeapons': [b[1] for b in BIKES],
                                         'buyButton': '/Canvas/BikeOffer/Buy',
                                         'buyMSG': '/Canvas/BikeBuy/Box/Message@Text', 'buyPanel': '/Canvas/BikeBuy',
                                         'No_Coinpanel': '/Canvas/BikeNoCash', 'itemsTypes': 3}]},
        group('Bikes', [bike(i, z, c, tq, top) for i, (z, _, c, tq, top) in enumerate(BIKES)]),
        # The rider the kit seats on the chosen bike.
        {'name': 'Rider', 'active': False, 'components': [
            {'type': 'MeshFilter', 'shape': 'Model', 'model': 'character'},
            {'type': 'MeshRenderer', 'material': {'color': [0.25, 0.3, 0.55, 1]}}]},
        {'name': 'BikeCamera', 'active': False, 'position': [BIKE_X - 5, 2, -4],
         'components': [{'type': 'Camera', 'depth': 1, 'fieldOfView': 60, 'farClipPlane': 600},
                        {'type': 'BikeCamera', 'distance': 5, 'height': 2}]},
        jump(),
        # Where the walker starts: stepping in (at once) turns the walker's arrow to the free bike.
        {'name': 'Arrival', 'position': list(BIKE_WALKER_START), 'components': [
            {'type': 'BoxCollider', 'isTrigger': True, 'center': [0, 1, 0], 'size': [4, 2, 4]},
            {'type': 'anyTrigger', 'trigFunction': [
                {'target': '/Navigation@directionArrowMod', 'method': 'enableDirectionNavigationTo',
                 'arg': {'object': f'{root}/Bikes/Bike0'}}]}]},
    ], comps=[{'type': 'thisGameVehicleLock', 'rideButton': '/Canvas/BikeOffer/Ride',
               'buyButton': '/Canvas/BikeOffer/Buy', 'buyPrice': '/Canvas/BikeOffer/Price',
               'mainBikes': f'{root}/Bikes', 'playerHuman': '/Characters/Farmer', 'playerCamera': '/Main Camera',
               'shopScript': f'{root}/Shop@shop_script', 'offsetFall': -3, 'lMask': ['Default']},
              {'type': 'controller_kit_msk', 'folderBikes': f'{root}/Bikes', 'sitPlayer': f'{root}/Rider',
               'mskCamera': f'{root}/BikeCamera'}])]}


if __name__ == '__main__':
    write('town/Town.json', town())
    write('town/Citizens.json', citizens())
    write('town/Traffic.json', traffic())
    for n in GARBAGE_LEVELS:
        write(f'levels/Level{n}.json', garbage_level(n))
    for n in SWITCH_LEVELS:
        write(f'levels/Switch{n}.json', switch_level(n))
    write(f'levels/Bike{BIKE_LEVEL}.json', bike_level())
    subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "ft_format")], check=True)  # the form CI checks
