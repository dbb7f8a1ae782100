#!/usr/bin/env python3
"""Plays random input into every scene of a pack and checks what must always hold.

    tools/monkey.py [--binary build/asan/fieldtown] [--pack farm] [--rounds 3] [--steps 200] [--seed N]

Each round starts the game headless in every scene of the pack in turn, with one data folder for the
whole run, and plays a script of random taps, keys, axes, wheel turns and frames. After each run the
store must hold no negative cash and no fewer unlocked levels than before, and when the random input
ended in a menu (any scene but the play scenes) the time scale there must be back to 1 two seconds
later. A crash, a sanitizer report, a script that fails or a broken invariant ends the run with
status 1 and the seed that reproduces it.
"""
import argparse
import json
import os
import random
import sqlite3
import subprocess
import sys
import tempfile

KEYS = ["Escape", "Space", "Return", "W", "A", "S", "D", "Up", "Down", "Left", "Right", "1", "2"]
AXES = ["Horizontal", "Vertical"]


def random_script(rng, steps, width, height):
    lines = []
    for _ in range(steps):
        r = rng.random()
        if r < 0.45:
            lines.append(f"tap {rng.randrange(width)} {rng.randrange(height)}")
        elif r < 0.65:
            lines.append(f"key {rng.choice(KEYS)} {rng.choice(['tap', 'down', 'up'])}")
        elif r < 0.80:
            lines.append(f"axis {rng.choice(AXES)} {rng.uniform(-1, 1):.2f}")
        elif r < 0.85:
            lines.append(f"scroll {rng.randint(-3, 3)}")
        else:
            lines.append(f"frames {rng.randint(1, 30)}")
    return lines


def store_ints(store_file):
    if not os.path.exists(store_file):
        return {}
    db = sqlite3.connect(f"file:{store_file}?mode=ro", uri=True)
    try:
        return {k: v for k, v in db.execute("SELECT key, value FROM kv WHERE type = 1")}
    finally:
        db.close()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--binary", default=os.path.join(root, "build", "asan", "fieldtown"))
    ap.add_argument("--pack", default="farm")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--steps", type=int, default=200)
    ap.add_argument("--seed", type=int, default=random.randrange(1 << 30))
    ap.add_argument("--play-scenes", default="gameplay", help="comma-separated scenes where the game may pause")
    args = ap.parse_args()

    with open(os.path.join(root, "content", args.pack, "project.json")) as f:
        scenes = json.load(f)["scenes"]
    names = [s["name"] if isinstance(s, dict) else os.path.splitext(os.path.basename(s))[0] for s in scenes]
    rng = random.Random(args.seed)
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0:abort_on_error=1", UBSAN_OPTIONS="halt_on_error=1")
    print(f"monkey: seed {args.seed}, {args.rounds} rounds of {len(names)} scenes, {args.steps} steps each")

    with tempfile.TemporaryDirectory(prefix="ft-monkey-") as data:
        store_file = os.path.join(data, args.pack, "store.sqlite")
        unlocked = 0
        for round_ in range(args.rounds):
            for scene in names:
                lines = random_script(rng, args.steps, 1280, 720)
                lines += ["frames 120", "print scene", "print timescale"]
                script = os.path.join(data, "monkey.ft")
                with open(script, "w") as f:
                    f.write("\n".join(lines) + "\n")
                cmd = [args.binary, "--headless", "--pack", args.pack, "--data-dir", data, "--scene", scene,
                       "--script", script]
                run = subprocess.run(cmd, env=env, capture_output=True, text=True)
                where = f"round {round_ + 1}, scene {scene}, seed {args.seed}"
                if run.returncode != 0:
                    sys.stderr.write(run.stdout[-4000:] + run.stderr[-4000:])
                    print(f"monkey: FAILED ({where}): exit {run.returncode}; script kept in monkey-failed.ft")
                    with open("monkey-failed.ft", "w") as f:
                        f.write("\n".join(lines) + "\n")
                    return 1
                ended = dict(line.split(" = ", 1) for line in run.stdout.splitlines()
                             if line.startswith(("scene = ", "timescale = ")))
                ended_in = ended.get("scene", "").split('"')[1] if '"' in ended.get("scene", "") else ""
                if ended_in and ended_in not in args.play_scenes.split(","):
                    if float(ended.get("timescale", "1")) != 1.0:
                        print(f"monkey: FAILED ({where}): the time scale in {ended_in} is {ended['timescale']}")
                        with open("monkey-failed.ft", "w") as f:
                            f.write("\n".join(lines) + "\n")
                        return 1
                ints = store_ints(store_file)
                cash, levels = ints.get("CASH", 0), ints.get("OPENLEVELS", 0)
                if cash < 0:
                    print(f"monkey: FAILED ({where}): cash is {cash}")
                    return 1
                if levels < unlocked:
                    print(f"monkey: FAILED ({where}): unlocked levels fell from {unlocked} to {levels}")
                    return 1
                unlocked = levels
    print("monkey: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
