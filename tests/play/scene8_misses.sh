#!/usr/bin/env bash
# Scene8's misses: a pot dropped beside its place goes home and the level
# waits; the machine's button does nothing while it rests between offers;
# the final buttons cannot be pressed while they spin in.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

run() {  # name, script
    kiln_run "$1" --scene Scene8 --script - <<<"$2"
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
dump held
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
# The final buttons tapped while they spin in, once they are on the screen.
run final-spinning "$(sed '/^until step finalbuttons/,$d' "$src/assets/play/Scene8.play")
until step finalbuttons 10
wait 0.5
tap @home
wait 0.1
tap @retry
until step endscene 5
wait 0.5
dump after"

playcheck <<'PY'
from playcheck import load, near, check

def steps(run, name):
    return run.events("step", obj="Scene8", step=name)

for name in ("beside-chamber", "machine-resting", "beside-belt", "final-spinning"):
    errors = load(name).errors()
    check(not errors, name, errors)

run = load("beside-chamber")
obj, alpha = run.obj, run.alpha
b = obj("beside", "object1")
check(near(b["localPosition"], [-7.150857, -1.095841, 0]) and run.draggable("beside", "object1"), "object1 not home", b)
check(alpha("beside", "object1") == 1, "object1 hidden")
check(alpha("beside", "Arrow2") == 0 and alpha("beside", "Arrow1") == 0, "an arrow left shown")
# While the pot is held, the one arrow shown points down into the open chamber
# that takes it (within 1 of "deco1" across), below the machine's button.
shown = [o for o in run.snap("held")["objects"] if o["name"].startswith("Arrow") and o["sprite"]["color"][3] > 0]
check([o["name"] for o in shown] == ["Arrow2"], "arrows shown while the pot is held", [o["name"] for o in shown])
a, chamber, button = shown[0]["position"], obj("held", "deco1")["position"], obj("held", "machine")["position"]
check(abs(a[0] - chamber[0]) < 1 and chamber[1] < a[1] < button[1], "Arrow2 not over the chamber", a)
check(alpha("beside", "deco1") == 0, "deco1 shown by a miss")
check(len(steps(run, "machinebtntrue")) == 2 and alpha("inside", "deco1") == 1, "the second drop was not taken")

run = load("machine-resting")
check(len(steps(run, "machinebtn")) == 2, "presses while resting", len(steps(run, "machinebtn")))
check(len(steps(run, "decomove")) == 1 and len(steps(run, "objDg")) == 1, "extra door moves")
check(run.snaps["rested"]["objects"] and near(run.obj("rested", "front1")["position"][0], -1.877221), "doors not closed")

run = load("beside-belt")
obj, alpha = run.obj, run.alpha
b = obj("beside", "deco1")
check(near(b["localPosition"], [-0.05, -1.452095, 0]) and run.draggable("beside", "deco1"), "deco1 not home", b)
check(alpha("beside", "Arrow7") == 0, "Arrow7 left shown")
check(alpha("beside", "hint1") == 0, "hint1 shown by a miss")
check(len(steps(run, "hintmove")) == 1 and len(steps(run, "resetscene")) == 1, "the second drop was not taken")

run = load("final-spinning")
check(not steps(run, "home") and not steps(run, "retry"), "a spinning final button answered")
check(run.scenes() == ["Scene8"], "scene changed")
check(not run.events("unanswered"), "unanswered steps")
print("scene8 misses: ok")
PY
