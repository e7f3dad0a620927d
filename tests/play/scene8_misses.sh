#!/usr/bin/env bash
# Scene8's misses: a pot dropped beside its place goes home and the level
# waits; the machine's button does nothing while it rests between offers;
# the final buttons cannot be pressed while they spin in.
set -euo pipefail
kiln=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

run() {  # name, script
    "$kiln" --headless --scene Scene8 --script - --trace "$tmp/$1.trace" --dump "$tmp/$1.json" <<<"$2"
}

# The plain pot carried over the chamber and dropped 1.2 beside its place,
# then in it.
run beside-chamber 'until step machinebtntrue 15
tap @machine
until step objDg
press @object1
move -7.150857 0 0.3
move -0.67 0 0.5
move -0.67 -1.452095 0.3
release
dump beside
drag @object1 @deco1 0.8
dump inside'
# The button pressed again while the doors open, and again while the pot rides.
run machine-resting 'until step machinebtntrue 15
tap @machine
wait 0.3
tap @machine
until step objDg
drag @object1 @deco1 0.8
tap @machine
until step changedeco
tap @machine
until step machinebtntrue
dump rested'
# The decorated pot carried over the belt and dropped 0.7 beside its place,
# then on it.
pass1_to_unloading='until step machinebtntrue 15
tap @machine
until step objDg
drag @object1 @deco1 0.8
tap @machine
until step machinebtntrue
tap @machine
until step decoDg'
run beside-belt "$pass1_to_unloading
press @deco1
move -0.05 0.8 0.3
move 5.150421 0.8 0.5
move 5.150421 -0.96 0.3
release
dump beside
drag @deco1 @hint1 0.8
until step resetscene 10"
# The final buttons tapped while they spin in.
run final-spinning "$(sed '/^until step finalbuttons/,$d' "$src/assets/play/Scene8.play")
until step finalbuttons 10
wait 0.3
tap @home
wait 0.2
tap @retry
until step endscene 5
wait 0.5
dump after"

python3 - "$tmp" <<'PY'
import json, sys, os
d = sys.argv[1]

def load(name):
    trace = [json.loads(l) for l in open(os.path.join(d, name + ".trace"))]
    snaps = {s["label"]: s for s in json.load(open(os.path.join(d, name + ".json")))}
    return trace, snaps

def obj(snaps, label, name):
    return next(o for o in snaps[label]["objects"] if o["name"] == name)

def has_dg(snaps, label, name):
    return any(b["type"] == "dg" for b in obj(snaps, label, name).get("behaviours", []))

def steps(trace, name):
    return [e for e in trace if e["ev"] == "step" and e["obj"] == "Scene8" and e["step"] == name]

def near(a, b, tol=1e-4):
    return all(abs(x - y) <= tol for x, y in zip(a, b))

def check(cond, *what):
    if not cond:
        raise SystemExit("FAIL: " + " ".join(str(w) for w in what))

for name in ("beside-chamber", "machine-resting", "beside-belt", "final-spinning"):
    trace, _ = load(name)
    errors = [e for e in trace if e["ev"] == "log" and e["level"] == "error"]
    check(not errors, name, errors)

trace, snaps = load("beside-chamber")
b = obj(snaps, "beside", "object1")
check(near(b["localPosition"], [-7.150857, -1.095841, 0]) and has_dg(snaps, "beside", "object1"), "object1 not home", b)
check(obj(snaps, "beside", "object1")["sprite"]["color"][3] == 1, "object1 hidden")
check(obj(snaps, "beside", "Arrow1")["sprite"]["color"][3] == 0, "Arrow1 left shown")
check(obj(snaps, "beside", "deco1")["sprite"]["color"][3] == 0, "deco1 shown by a miss")
check(len(steps(trace, "machinebtntrue")) == 2 and obj(snaps, "inside", "deco1")["sprite"]["color"][3] == 1,
      "the second drop was not taken")

trace, snaps = load("machine-resting")
check(len(steps(trace, "machinebtn")) == 2, "presses while resting", len(steps(trace, "machinebtn")))
check(len(steps(trace, "decomove")) == 1 and len(steps(trace, "objDg")) == 1, "extra door moves")
check(snaps["rested"]["objects"] and near(obj(snaps, "rested", "front1")["position"], [-1.877221]), "doors not closed")

trace, snaps = load("beside-belt")
b = obj(snaps, "beside", "deco1")
check(near(b["localPosition"], [-0.05, -1.452095, 0]) and has_dg(snaps, "beside", "deco1"), "deco1 not home", b)
check(obj(snaps, "beside", "Arrow7")["sprite"]["color"][3] == 0, "Arrow7 left shown")
check(obj(snaps, "beside", "hint1")["sprite"]["color"][3] == 0, "hint1 shown by a miss")
check(len(steps(trace, "hintmove")) == 1 and len(steps(trace, "resetscene")) == 1, "the second drop was not taken")

trace, snaps = load("final-spinning")
check(not steps(trace, "home") and not steps(trace, "retry"), "a spinning final button answered")
check([e["name"] for e in trace if e["ev"] == "scene"] == ["Scene8"], "scene changed")
check(not [e for e in trace if e["ev"] == "unanswered"], "unanswered steps")
print("scene8 misses: ok")
PY
