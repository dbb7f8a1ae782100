# Writes the delivery content of the farm pack: the routes, the checkpoint markers and the new-town
# route (prefabs/delivery/Delivery.json), the trailer with the goods of types 0 to 8 and the towed
# bus and vehicle (prefabs/delivery/Hitch.json, copied onto each tractor by the gameplay scene), and
# the level prefabs of the delivery and new-town levels (cutscene objects, the new town, the forest
# town, the dump). Run from the repository root: python3 tools/gen_delivery.py
import json
import os
import subprocess
import sys
R='content/farm/prefabs'
def box(name,pos,size,color,shape="Box",rot=None,extra=None):
    o={"name":name,"position":pos,"scale":size,"components":[{"type":"MeshFilter","shape":shape},{"type":"MeshRenderer","material":{"color":color}}]}
    if rot: o["rotation"]=rot
    return o
def grp(name,children,pos=None,active=None,rot=None,comps=None):
    o={"name":name}
    if active is not None: o["active"]=active
    if pos: o["position"]=pos
    if rot: o["rotation"]=rot
    if comps: o["components"]=comps
    o["children"]=children
    return o
def pts(points):
    return [{"name":f"C{i+1}","position":[x,0.0,z]} for i,(x,z) in enumerate(points)]
OUT=[(14,12),(32,-10),(50,-25),(80,-25),(108,-18),(110,20),(110,50),(110,72)]
BACK=[(110,80),(110,50),(110,20),(108,-18),(80,-25),(50,-25),(32,-10),(18,8),(12,24)]
PARK=(14,4)
BARN=(108,96); FUEL=(108,114); MARKET=(108,82)
routes={
 "Default": OUT+[MARKET],
 "Cow": OUT+[(110,84),BARN]+BACK+[PARK],
 "Milk": [BARN]+[(110,80),(110,50),(110,20),(108,-18),(80,-25),(50,-25),(32,-10),(18,8),(26,20),(12,24)]+[PARK],
 "Dung": [BARN,(110,112),(112,130),(122,144),(130,160),(140,174),(150,186),(132,164),(114,136),(110,104),(110,50),(108,-18),(80,-25),(50,-25),(26,-4),PARK],
 "Horse": OUT+[(110,84),BARN]+BACK+[PARK],
 "Oil": OUT+[(110,96),FUEL]+BACK+[PARK],
 "BringHome": [BARN,(110,50),(108,-18),(80,-25),(50,-25),(26,-4),(12,24),PARK],
 "Wood": [(14,12),(32,-10),(50,-25),(80,-25),(110,-25),(140,-25),(165,-25),(185,-20),(195,-5),(195,15),
          (185,-20),(160,-25),(130,-25),(100,-25),(75,-25),(50,-25),(32,-10),(18,8),(12,24),PARK],
 "NewTown": [(14,12),(30,-6),(42,-22),(52,-34),(58,-46),(60,-58),(60,-70),(62,-82),(64,-94),(62,-106),
             (72,-86),(80,-64),(90,-44),(100,-28),(110,-10),(110,20),(110,44),(111,58),(110,74),(112,88)],
}
assert len(routes["Cow"])==20 and len(routes["Oil"])==20 and len(routes["Wood"])==20 and len(routes["NewTown"])==20
assert len(routes["Milk"])==12 and len(routes["BringHome"])==8 and len(routes["Default"])==9
extra_order=["Cow","Milk","Dung","Horse","Oil","BringHome","Wood"]  # ExtraCheckpoints 0..6
def marker(name,tag_pos,active):
    o={"name":name,"tag":"trigger2","position":tag_pos,"components":[{"type":"BoxCollider","isTrigger":True,"center":[0,2,0],"size":[6,4,6]}],
       "children":[box("Ring",[0,0.06,0],[5,0.05,5],[1,0.85,0.1,1],"Cylinder"),
                   box("Beam",[0,3,0],[0.6,6,0.6],[1,0.9,0.2,1],"Cylinder")]}
    if active is not None: o["active"]=active
    return o
delivery={"name":"Delivery","components":[
  {"type":"TransportLevel","levelCPoints":"/Delivery/Routes/Default","particles":"/Delivery/Marker",
   "GOODS":"/Vehicles/Tractor/Hitch/Trailer/Goods","enableGOODS":1,
   "Trailer":"/Vehicles/Tractor/Hitch/Trailer",
   "trailors":["/Vehicles/HeavyTractor/Hitch/Trailer","/Vehicles/VintageTractor/Hitch/Trailer"],
   "goods":["/Vehicles/HeavyTractor/Hitch/Trailer/Goods","/Vehicles/VintageTractor/Hitch/Trailer/Goods"],
   "ExtraCheckpoints":["/Delivery/Routes/"+n for n in extra_order]},
  {"type":"NewlevelsLogic","NewArrow":"/Vehicles/Tractor/Hitch/TownArrow","CheckPoints":["/Delivery/Routes/NewTown"],
   "ParticlesSystem":"/Delivery/NewTownMarker","transportLevel":"/Delivery@TransportLevel",
   "Levelthings":[{"lvlthings":["/Vehicles/Tractor/Hitch/Bus"]},{"lvlthings":["/Vehicles/Tractor/Hitch/Car"]}]}],
 "children":[
  grp("Routes",[grp(n,pts(p)) for n,p in routes.items()]),
  marker("Marker",[0,0,0],False),
  # Waits below the ground until the new-town route moves it to its first point.
  marker("NewTownMarker",[0,-60,0],None),
 ]}
json.dump(delivery,open(R+'/delivery/Delivery.json','w'),indent=1)

# Goods of types 0..8, on a trailer bed whose top is at y 1.0 (the trailer's origin on the ground).
def crates(col):
    return [box(f"Crate{i}",[x,1.2,z],[0.6,0.4,0.6],col) for i,(x,z) in enumerate([(-0.4,-0.5),(0.4,-0.5),(-0.4,0.5),(0.4,0.5)])]
def animal(col,spot,horse=False):
    h=1.0 if horse else 0.8
    return [box("Body",[0,1.0+h*0.5+0.35,0],[0.7,h,1.6],col),
            box("Head",[0,1.0+h+0.55,0.95],[0.4,0.45,0.55],col),
            box("Spot",[0.36,1.0+h*0.5+0.5,0.1],[0.02,0.35,0.5],spot)]+[
            box(f"Leg{i}",[x,1.2,z],[0.15,0.5,0.15],spot) for i,(x,z) in enumerate([(-0.25,-0.6),(0.25,-0.6),(-0.25,0.6),(0.25,0.6)])]
goods=[
 ("Products", crates([0.72,0.52,0.3,1])),
 ("Vegetables", crates([0.35,0.62,0.25,1])),
 ("FruitCrates", crates([0.95,0.55,0.15,1])),
 ("Cow", animal([0.95,0.95,0.92,1],[0.1,0.1,0.1,1])),
 ("MilkCans", [box(f"Can{i}",[x,1.35,z],[0.35,0.35,0.35],[0.85,0.87,0.9,1],"Cylinder") for i,(x,z) in enumerate([(-0.4,-0.6),(0.4,-0.6),(-0.4,0),(0.4,0),(-0.4,0.6),(0.4,0.6)])]),
 ("Dung", [box("Heap",[0,1.2,0],[1.4,0.4,2.2],[0.36,0.25,0.12,1],"Sphere")]),
 ("OilBarrels", [box(f"Barrel{i}",[x,1.45,z],[0.55,0.45,0.55],[0.15,0.3,0.6,1],"Cylinder") for i,(x,z) in enumerate([(-0.35,-0.6),(0.35,-0.6),(-0.35,0.6),(0.35,0.6)])]),
 ("Horse", animal([0.45,0.28,0.15,1],[0.2,0.12,0.06,1],True)),
 ("WoodLogs", [box(f"Log{i}",[x,y,0],[0.35,1.1,0.35],[0.5,0.33,0.18,1],"Cylinder",rot=[90,0,0]) for i,(x,y) in enumerate([(-0.4,1.2),(0,1.2),(0.4,1.2),(-0.2,1.55),(0.2,1.55)])]),
]
# The trailer's bed is 0.8 m deep on its axle: its top is at 1.5 m.
for n,c in goods:
    for o in c: o["position"][1]=round(o["position"][1]+0.5,3)
goods_objs=[grp(n,c,active=False) for n,c in goods]
trailer={"name":"Trailer","active":False,"children":[
  {"name":"Body","components":[{"type":"MeshFilter","shape":"Model","model":"trailer"},{"type":"MeshRenderer","material":{"color":[1,1,1,1]}}]},
  grp("Goods",goods_objs)]}
def towed(name,model,scale):
    return {"name":name,"active":False,"position":[0,0,-2.5],"children":[
       box("Flatbed",[0,0.7,0],[2.2,0.2,6],[0.3,0.3,0.32,1]),
       {"name":"Load","position":[0,0.8,0],"scale":scale,"components":[{"type":"MeshFilter","shape":"Model","model":model},{"type":"MeshRenderer","material":{"color":[1,1,1,1]}}]}]}
hitch={"name":"Hitch","position":[0,0,-3.4],"children":[trailer,towed("Bus","bus",[0.55,0.55,0.55]),towed("Car","car",[0.8,0.8,0.8]),
  # The way to the new town: the arrow model (1.6 m long, unlit so it reads in any light) 1 m over the
  # cab roof and a little ahead of it, clear of the chase camera's view of the road.
  {"name":"TownArrow","active":False,"position":[0,3.7,4.4],"children":[
     {"name":"Pointer","components":[{"type":"lookAtScript"}],"children":[
        {"name":"Shaft","components":[{"type":"MeshFilter","shape":"Model","model":"arrow"},
                                      {"type":"MeshRenderer","material":{"color":[1,1,1,1],"unlit":True}}]},
        {"name":"Tip","position":[0,0,0.8]}]}]}]}
json.dump(hitch,open(R+'/delivery/Hitch.json','w'),indent=1)

# Per level content.
def figure(name,pos,col):
    return grp(name,[box("Body",[0,0.9,0],[0.5,1.2,0.35],col),box("Head",[0,1.75,0],[0.35,0.35,0.35],[0.95,0.8,0.65,1],"Sphere")],pos=pos)
def cutscene(name,pos,goodscol,label):
    # A farmhand carrying the load to (or from) the trailer while the tractor waits.
    return grp(name,[figure("Farmhand",[2.5,0,0],[0.2,0.35,0.7,1]),figure("Helper",[2.5,0,1.5],[0.7,0.2,0.2,1]),
                     box(label,[1.6,0.4,0.8],[0.8,0.8,0.8],goodscol)],pos=pos,active=False)
home=(12,24)
lv={}
lv[7]=[grp("MarketStall",[box("Counter",[0,0.5,0],[3,1,1],[0.8,0.6,0.35,1]),box("Awning",[0,2.2,0],[3.2,0.1,1.6],[0.9,0.2,0.2,1])],pos=[112,0,82])]
lv[14]=[grp("MarketStall",[box("Counter",[0,0.5,0],[3,1,1],[0.35,0.62,0.25,1]),box("Awning",[0,2.2,0],[3.2,0.1,1.6],[0.2,0.6,0.2,1])],pos=[112,0,82])]
lv[15]=[grp("MarketStall",[box("Counter",[0,0.5,0],[3,1,1],[0.95,0.55,0.15,1]),box("Awning",[0,2.2,0],[3.2,0.1,1.6],[0.9,0.6,0.1,1])],pos=[112,0,82])]
def cuts(load_at,drop_at,col,lab):
    return [cutscene("LoadingCutscene",[load_at[0],0,load_at[1]],col,lab),cutscene("UnloadingCutscene",[drop_at[0],0,drop_at[1]],col,lab)]
lv[16]=cuts(BARN,home,[0.95,0.95,0.92,1],"Cow")
lv[17]=cuts(BARN,home,[0.85,0.87,0.9,1],"MilkCan")
lv[18]=[grp("DungPit",[box("Heap",[0,0.3,0],[4,0.6,4],[0.36,0.25,0.12,1],"Sphere")],pos=[154,0,190])]
lv[19]=cuts(BARN,home,[0.45,0.28,0.15,1],"Horse")
lv[20]=cuts(FUEL,home,[0.15,0.3,0.6,1],"Barrel")
lv[23]=cuts(BARN,home,[0.95,0.95,0.92,1],"Cow")
lv[24]=cuts(BARN,home,[0.45,0.28,0.15,1],"Horse")
lv[25]=cuts((195,15),home,[0.5,0.33,0.18,1],"Logs")
def parked(name,model,pos,rot):
    return {"name":name,"position":pos,"rotation":rot,"components":[{"type":"BoxCollider","center":[0,1.6,0],"size":[2.6,3.2,10] if model=="bus" else [1.9,1.5,4.4]}],
            "children":[{"name":"Body","components":[{"type":"MeshFilter","shape":"Model","model":model},{"type":"MeshRenderer","material":{"color":[1,1,1,1]}}]}]}
nt=(62,-106)
lv[21]=[parked("NewTownBus","bus",[54,0,-108],[0,0,0])]+cuts(nt,(110,74),[0.9,0.75,0.1,1],"Sign")
lv[22]=[parked("NewTownVehicle","car",[54,0,-106],[0,0,0])]+cuts(nt,(110,74),[0.2,0.4,0.9,1],"Sign")
# The level record of the levels with cutscenes: the farming missions own the FGLevel component, the
# deliveries play its cutscenes (and level 21 and 22 park their vehicle there).
def record(n,vehicle=None):
    r={"type":"FGLevel","Cutscne":f"/Level{n}/LoadingCutscene","CutscneonDrop":f"/Level{n}/UnloadingCutscene",
       "PlayCutscene":True,"PlayCutsceneOnlast":True}
    if vehicle: r["Vehicle"]=f"/Level{n}/{vehicle}"
    return r
records={n:record(n) for n in (16,17,19,20,23,24,25)}
records[21]=record(21,"NewTownBus")
records[22]=record(22,"NewTownVehicle")
# The delivery levels without cutscenes carry a plain record: every farm level has one.
records.update({n:{"type":"FGLevel"} for n in (7,14,15,18)})
for n,ch in lv.items():
    level={"name":f"Level{n}"}
    if n in records: level["components"]=[records[n]]
    level["children"]=ch
    json.dump(level,open(R+f'/levels/Level{n:02d}.json','w'),indent=1)
# Level things: the places the routes go to that only these levels need.
# Houses and trees are solid: a house's walls and a tree's trunk stop a vehicle.
def house(name,pos,rot=0):
    return {"name":name,"layer":"building","position":pos,"rotation":[0,rot,0],"components":[{"type":"MeshFilter","shape":"Model","model":"house"},{"type":"MeshRenderer","material":{"color":[1,1,1,1]}},
        {"type":"BoxCollider","center":[0,1.75,0],"size":[6,3.5,5]}]}
def tree(name,pos):
    return {"name":name,"position":pos,"components":[{"type":"MeshFilter","shape":"Model","model":"tree"},{"type":"MeshRenderer","material":{"color":[1,1,1,1]}},
        {"type":"BoxCollider","center":[0,1,0],"size":[0.45,2,0.45]}]}
newtown=[grp("NewTown",[house("House1",[44,0,-96],90),house("House2",[44,0,-120],90),house("House3",[80,0,-118],-90),house("House4",[80,0,-98],-90),
   box("Square",[62,0.015,-106],[30,0.02,30],[0.6,0.6,0.58,1])])]
th={21:newtown,22:newtown,
    25:[grp("ForestTown",[house("Sawmill",[206,0,20],-90),house("Cabin",[206,0,6],-90)]+[tree(f"Tree{i}",[x,0,z]) for i,(x,z) in enumerate([(180,20),(184,32),(196,36),(210,38),(176,6),(214,-4),(172,-6),(200,48)])]+
        [box("LogPile",[188,0.4,18],[3,0.8,1.2],[0.5,0.33,0.18,1])])],
    18:[grp("DumpSite",[box("Sign",[0,1.2,0],[0.2,2.4,0.2],[0.5,0.4,0.3,1]),box("Board",[0,2.2,0.1],[1.6,0.8,0.05],[0.9,0.85,0.6,1])],pos=[146,0,192])]}
for n,ch in th.items():
    json.dump({"name":f"Things{n}","children":ch},open(R+f'/levels/Things{n:02d}.json','w'),indent=1)
subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "ft_format")], check=True)  # the form CI checks
print("ok")
