#!/usr/bin/env python3
"""Per-frame dispatch beside a peer engine: our update pass against Godot 3's per-frame callbacks.

Runs bench_frame_dispatch and the peer scene `godot-dispatch` (N scripted nodes whose _process adds
one to a counter) alternately, several rounds, since the machine is shared and noisy, and prints
each round and the medians of the round-by-round ratios.

    bench/dispatch_vs_peer.py [--rounds 5] [--bench build/release/bench/bench_frame_dispatch]
                              [--peers DIR] [--nodes 10000] [--frames 600]

Needs a release build of the benchmarks, python3 and the peer (apt-get install godot3-server). The
peer scenes are found in --peers, else $FT_PEERS_DIR, else in shared/peers next to the checkout or
one level further up.
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
OURS = ["InlinedLoop", "VirtualCallLoop", "EngineUpdatePass", "EngineUpdatePassMixedTypes"]
COUNT = 10000  # components in bench/frame_dispatch.cpp


def find_peers(given):
    candidates = [given, os.environ.get("FT_PEERS_DIR")]
    candidates += [str(p / "shared" / "peers") for p in (REPO.parent, REPO.parent.parent)]
    for c in candidates:
        if c and (Path(c) / "godot-dispatch" / "project.godot").is_file():
            return Path(c)
    sys.exit("no peer scenes found: pass --peers DIR (the folder that holds godot-dispatch/)")


def run_ours(bench):
    """Nanoseconds per component for each of OURS."""
    out = subprocess.run(
        [str(bench), "--benchmark_format=json", "--benchmark_filter=^(" + "|".join(OURS) + ")$"],
        check=True, capture_output=True, text=True).stdout
    result = {}
    for b in json.loads(out)["benchmarks"]:
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6}[b["time_unit"]]
        result[b["name"]] = b["real_time"] * scale / COUNT
    missing = [n for n in OURS if n not in result]
    if missing:
        sys.exit(f"{bench}: no result for {', '.join(missing)}")
    return result


def run_peer(peers, nodes, frames):
    """Nanoseconds per node of the peer's frame."""
    cmd = ["timeout", "60", "godot3-server", "--path", str(peers / "godot-dispatch"), "--",
           f"--nodes={nodes}", f"--frames={frames}"]
    proc = subprocess.run(cmd, capture_output=True, text=True)
    m = re.search(r"ns_per_node=([0-9.]+)", proc.stdout)
    if not m:
        sys.exit("the peer printed no result (exit status %d):\n%s%s" % (proc.returncode, proc.stdout,
                                                                          proc.stderr))
    return float(m.group(1))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--bench", default=str(REPO / "build/release/bench/bench_frame_dispatch"))
    ap.add_argument("--peers")
    ap.add_argument("--nodes", type=int, default=COUNT)
    ap.add_argument("--frames", type=int, default=600)
    args = ap.parse_args()
    if not Path(args.bench).is_file():
        sys.exit(f"{args.bench} not found: build the release preset first")
    peers = find_peers(args.peers)

    print("ns per component or node; ratios are ours / theirs")
    print(f"{'round':>5} {'inlined':>8} {'virtual':>8} {'engine':>8} {'mixed':>8} {'godot3':>8}"
          f" {'eng/virt':>9} {'eng/inl':>8} {'eng/godot':>10}")
    ratios = {"eng/virt": [], "eng/inl": [], "mixed/virt": [], "eng/godot": []}
    for r in range(1, args.rounds + 1):
        ours = run_ours(args.bench)
        godot = run_peer(peers, args.nodes, args.frames)
        eng, virt, inl = ours["EngineUpdatePass"], ours["VirtualCallLoop"], ours["InlinedLoop"]
        mixed = ours["EngineUpdatePassMixedTypes"]
        ratios["eng/virt"].append(eng / virt)
        ratios["eng/inl"].append(eng / inl)
        ratios["mixed/virt"].append(mixed / virt)
        ratios["eng/godot"].append(eng / godot)
        print(f"{r:>5} {inl:8.3f} {virt:8.3f} {eng:8.3f} {mixed:8.3f} {godot:8.1f}"
              f" {eng / virt:9.2f} {eng / inl:8.2f} {eng / godot:10.4f}")
    print("medians of the round-by-round ratios:")
    print(f"  engine pass / plain virtual-call loop   {statistics.median(ratios['eng/virt']):.2f}x")
    print(f"  engine pass / inlined loop              {statistics.median(ratios['eng/inl']):.2f}x")
    print(f"  mixed-type pass / virtual-call loop     {statistics.median(ratios['mixed/virt']):.2f}x")
    print(f"  engine pass / godot3 node               {statistics.median(ratios['eng/godot']):.4f}x")


if __name__ == "__main__":
    main()
