#!/usr/bin/env python3
"""The peer physics scene, ours beside the peer engine's, in the same time window.

Runs bench_physics_step (our copy of the scene) and the peer's copy alternately, ROUNDS times for
each of the three mixes (500 boxes + 100 cars, boxes only, cars only), and prints the median of the
pair-by-pair ratios of wall time per step (ours / peer's): below 1 means ours is faster. The
machine is shared and noisy, so only ratios of runs made side by side are compared.

  bench/peer_physics.py [--rounds 5] [--bench build/release/bench/bench_physics_step]
                        [--peer /work/shared/peers/godot-physics]

Needs godot3-server (a Debian package). Each peer run is wrapped in `timeout 60`: a script error
makes it spin forever.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys

MIXES = [(500, 100), (500, 0), (0, 100)]
STEPS = 600


def ours(bench, boxes, cars):
    out = subprocess.run(
        [bench, f"--benchmark_filter=PeerPhysics/boxes:{boxes}/cars:{cars}/", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    if len(runs) != 1:
        sys.exit(f"bench_physics_step: expected one run for boxes={boxes} cars={cars}, got {len(runs)}")
    r = runs[0]
    return r["us_per_step"], r.get("car_mps", 0.0), r.get("boxes_on_ground", 0.0)


def peer(path, boxes, cars):
    cmd = ["timeout", "60", "godot3-server", "--fixed-fps", "50", "--path", ".", "--",
           f"--boxes={boxes}", f"--cars={cars}", f"--steps={STEPS}"]
    p = subprocess.run(cmd, cwd=path, capture_output=True, text=True)
    m = re.search(r"wall_us_per_step=([0-9.]+)", p.stdout)
    if not m:
        sys.exit(f"peer run failed (exit {p.returncode}): {' '.join(cmd)}\n{p.stdout[-2000:]}{p.stderr[-2000:]}")
    check = re.search(r"mean_speed=([0-9.]+).*on_ground=([0-9]+)", p.stdout)
    return float(m.group(1)), float(check.group(1)) if check else 0.0, float(check.group(2)) if check else 0.0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--bench", default=os.path.join(here, "..", "build", "release", "bench", "bench_physics_step"))
    ap.add_argument("--peer", default="/work/shared/peers/godot-physics")
    a = ap.parse_args()
    if a.rounds < 3:
        sys.exit("--rounds: three rounds or more, the medians need them")
    results = {}
    for r in range(a.rounds):
        for boxes, cars in MIXES:
            # Alternate which side goes first, so that neither always meets a warmer machine.
            if r % 2 == 0:
                o = ours(a.bench, boxes, cars)
                g = peer(a.peer, boxes, cars)
            else:
                g = peer(a.peer, boxes, cars)
                o = ours(a.bench, boxes, cars)
            results.setdefault((boxes, cars), []).append((o, g))
            print(f"round {r + 1} boxes={boxes:3d} cars={cars:3d}: ours {o[0]:8.1f} us/step, "
                  f"peer {g[0]:8.1f} us/step, ratio {o[0] / g[0]:.2f}", flush=True)
    print()
    print("mix                 ours us/step  peer us/step  median ratio (ours/peer)  cars m/s ours/peer  "
          "boxes down ours/peer")
    for (boxes, cars), pairs in results.items():
        ratios = [o[0] / g[0] for o, g in pairs]
        print(f"boxes={boxes:3d} cars={cars:3d}   {statistics.median(o[0] for o, _ in pairs):12.1f}  "
              f"{statistics.median(g[0] for _, g in pairs):12.1f}  {statistics.median(ratios):24.2f}  "
              f"{pairs[-1][0][1]:8.1f} / {pairs[-1][1][1]:<8.1f}  {pairs[-1][0][2]:6.0f} / {pairs[-1][1][2]:<6.0f}")


if __name__ == "__main__":
    main()
