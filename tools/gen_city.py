# Writes the town of the city pack (prefabs/town/Town.json): the ground, the avenue and the cross
# streets, the blocks with their pavements (the walkable ground of the navigation mesh) and their
# buildings, the hospital, the bus stop, the taxi pick-up and drop-off places, the town's dustbins
# along the avenue, the depot with the garbage drop point and the road blocks of the flying layer.
# Also the pedestrians and their walking loops (prefabs/town/Citizens.json), the traffic cars and
# their paths (prefabs/town/Traffic.json) and the garbage-run levels (prefabs/levels/Level21.json,
# Level22.json). Run from the repository root: python3 tools/gen_city.py
#
# Town plan (metres, +X east, +Z north): the avenue runs east-west along z = 0 (20 wide, x -110 to
# 130) and ends at the depot (x 130 to 165). Four cross streets (10 wide) run north-south at
# x = -80, -20, 40 and 100 from z = -100 to 100, and a north and a south street (10 wide) join them
# at z = 95 and z = -95. Between them lie ten blocks, five north and five south of the avenue; each
# block has a 4 m pavement round its edge and its buildings inside that.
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
            out.append((f'{row}{i + 1}', x0, x1, z0, z1))
    return out


BLOCKS = blocks()
BLOCK = {b[0]: b for b in BLOCKS}

# Buildings per block: (x0, x1, z0, z1, height, colour) inside the pavement, in block-local fractions.
PALETTE = [[0.78, 0.62, 0.48, 1], [0.62, 0.66, 0.72, 1], [0.85, 0.8, 0.62, 1], [0.55, 0.6, 0.52, 1],
           [0.74, 0.5, 0.44, 1], [0.66, 0.62, 0.7, 1]]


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
        out.append(visual(f'Building{p + 1}', [cx, h / 2, cz], [bx1 - bx0, h, seg], PALETTE[(k + p) % len(PALETTE)],
                          layer='building', collider=True))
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
    out = [street('Avenue', TOWN_W, TOWN_E + 35, -AVENUE_HALF, AVENUE_HALF, True)]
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
        visual('Building', [cx, 9, front + 15], [36, 18, 30], [0.95, 0.95, 0.96, 1], layer='building', collider=True),
        visual('Wing', [cx, 5, front + 45], [24, 10, 24], [0.9, 0.9, 0.92, 1], layer='building', collider=True),
        visual('CrossV', [cx, 14, front - 0.1], [1.6, 5, 0.2], [0.85, 0.1, 0.1, 1]),
        visual('CrossH', [cx, 14, front - 0.1], [5, 1.6, 0.2], [0.85, 0.1, 0.1, 1]),
        visual('Canopy', [cx, 4, front - 1.5], [10, 0.3, 3], [0.8, 0.82, 0.85, 1]),
        # Where patients are picked up and set down: the kerb in front of the door.
        point('Entrance', [cx, 0, AVENUE_HALF - 3], [0, 180, 0]),
        point('Door', [cx, KERB, front - 1]),
    ])


def bus_stop():
    _, x0, x1, z0, z1 = BLOCK['South2']
    cx = (x0 + x1) / 2
    kerb = -AVENUE_HALF - 1.5
    return group('BusStop', [
        visual('Roof', [cx, 2.8, kerb - 0.2], [6, 0.15, 2.2], [0.25, 0.45, 0.7, 1]),
        visual('Back', [cx, 1.5, kerb - 1.2], [6, 2.6, 0.1], [0.6, 0.75, 0.85, 0.6]),
        visual('Bench', [cx, 0.6, kerb - 0.7], [4, 0.12, 0.6], [0.45, 0.3, 0.2, 1]),
        visual('Sign', [cx + 3.5, 1.6, kerb + 0.6], [0.12, 3.2, 0.12], [0.9, 0.75, 0.1, 1], shape='Cylinder'),
        visual('Station', [cx, 6, z0 + 30], [30, 12, 30], [0.7, 0.74, 0.8, 1], layer='building', collider=True),
        # The bus stops here, and passengers wait on the bench.
        point('Stop', [cx, 0, -AVENUE_HALF + 3], [0, 90, 0]),
        point('Wait', [cx, KERB, kerb - 0.3]),
    ])


def sign(name, pos, color):
    """A place on the kerb: a post with a coloured board; its own position is the spot in the road."""
    x, z = pos
    return group(name, [visual('Post', [0, 1.3, 0], [0.1, 2.6, 0.1], [0.4, 0.4, 0.42, 1], shape='Cylinder'),
                        visual('Board', [0, 2.5, 0], [0.9, 0.6, 0.08], color)],
                 pos=[x, 0, z])


# Taxi places on the kerbs of the streets: pick-ups (green boards) and drop-offs (blue boards).
PICKUPS = [(-60, 11.5), (10, -11.5), (-77, 60), (43, -60), (70, 92)]
DROPOFFS = [(-20 + 3, 40), (115, 11.5), (-90, -92), (97, -40), (-40, 92)]


def places():
    return group('Places', [sign(f'PickUp{i + 1}', p, [0.2, 0.75, 0.3, 1]) for i, p in enumerate(PICKUPS)] +
                 [sign(f'DropOff{i + 1}', p, [0.2, 0.45, 0.9, 1]) for i, p in enumerate(DROPOFFS)])


# The dustbins stand on the avenue's pavements, 1 m from the kerb, their right side towards the road,
# so that the collection checkpoint (5 m to a bin's right and 1.2 m ahead) lies in the avenue's lane.
BIN_X = [-95, -55, -35, 5, 25, 65, 85, 118]


def dustbins():
    out = []
    k = 1
    for side in (1, -1):
        for x in BIN_X:
            z = side * (AVENUE_HALF + 1)
            # North side: right = -Z (rotation 90 about Y turns +X to -Z); south side: right = +Z.
            rot = [0, 90, 0] if side > 0 else [0, -90, 0]
            out.append({'name': f'Bin{k}', 'tag': 'dustbin', 'position': [x, KERB, z], 'rotation': rot,
                        'children': [visual('Can', [0, 0.55, 0], [0.8, 0.55, 0.8], [0.15, 0.45, 0.2, 1], shape='Cylinder'),
                                     visual('Lid', [0, 1.12, 0], [0.86, 0.06, 0.86], [0.1, 0.3, 0.14, 1],
                                            shape='Cylinder')]})
            k += 1
    return group('Dustbins', out)


DEPOT_X = TOWN_E + 20


def depot():
    return group('Depot', [
        visual('Yard', [DEPOT_X, 0.03, 0], [40, 0.04, 44], [0.55, 0.52, 0.46, 1], texture='gravel', tiling=[8, 8]),
        visual('Shed', [DEPOT_X + 12, 5, 14], [14, 10, 12], [0.5, 0.56, 0.46, 1], layer='building', collider=True),
        visual('Skip1', [DEPOT_X + 8, 1, -12], [6, 2, 3], [0.85, 0.55, 0.15, 1], layer='building', collider=True),
        visual('Skip2', [DEPOT_X + 16, 1, -12], [6, 2, 3], [0.85, 0.55, 0.15, 1], layer='building', collider=True),
        # The collection truck unloads here.
        point('DropPoint', [DEPOT_X, 0, 0], [0, -90, 0]),
    ])


def obstacles():
    """Road blocks on the flying layer: a flying car passes over them, every other car is stopped."""
    def barrier(name, pos, size):
        return visual(name, pos, size, [0.9, 0.35, 0.1, 1], layer='obstacle', collider=True)
    return group('Obstacles', [
        barrier('NorthBarrier', [10, 1.2, NORTH_Z], [1, 2.4, 10]),
        barrier('SouthBarrier', [10, 1.2, -NORTH_Z], [1, 2.4, 10]),
        barrier('WestWall', [TOWN_W + 1, 2, 0], [1.5, 4, 2 * AVENUE_HALF]),
        barrier('Roadworks', [CROSS_X[3], 1.2, -NORTH_Z + 12], [10, 2.4, 1]),
    ])


def trees():
    out = []
    k = 1
    for x in range(-60, 130, 40):
        for z in (-126, 126):
            out.append({'name': f'Tree{k}', 'position': [x, 0, z],
                        'components': [{'type': 'MeshFilter', 'shape': 'Model', 'model': 'tree'},
                                       {'type': 'MeshRenderer', 'material': {'color': [1, 1, 1, 1]}}]})
            k += 1
    return group('Trees', out)


def town():
    return group('Town', [
        {'name': 'Ground', 'position': [20, 0, 0], 'scale': [36, 1, 30],
         'components': [{'type': 'MeshFilter', 'shape': 'Plane'},
                        {'type': 'MeshRenderer', 'material': {'color': [0.46, 0.62, 0.36, 1], 'texture': 'grass',
                                                              'tiling': [72, 60]}},
                        {'type': 'BoxCollider', 'center': [0, -0.5, 0], 'size': [10, 1, 10]}]},
        group('Streets', streets()),
        group('Blocks', [block(b, k) for k, b in enumerate(BLOCKS)]),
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


if __name__ == '__main__':
    write('town/Town.json', town())
