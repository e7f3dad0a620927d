#!/usr/bin/env bash
# Plays the whole of Scene2 with the level's own play script (three loads and
# the truck's departure) and checks the choreography in the trace and the
# snapshots: the chain of steps, the four level endings, the pile and the
# load heights, the scoop's kept tilt, the homes, and the departure, where
# the bowl sinks instead of going home and the camera stays at the truck.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

kiln_run run --scene Scene2 --script "$src/assets/play/Scene2.play"

playcheck <<'PY'
from playcheck import load, near, check
run = load("run")
snaps, obj = run.snaps, run.obj

def s2(label):
    return run.behaviour(label, "Scene2", "s2")

errors = run.errors()
check(not errors, "error lines", errors)

# The chain, in order.
steps = run.steps("Scene2")
scoop = ["moveitem", "objmove1", "objmove2", "objmove3", "objmove4"]
tip = ["movebowl", "endscene", "bowlmove1", "bowlrot", "bowlback"]
one_load = ["objD"] + scoop + ["objD"] + scoop + ["cameramove", "bowlD"] + tip
expected = (["truckmovein", "truckstop", "itemsmove"] + one_load * 3 + ["truckout", "truckstop2", "endscene"])
check(steps == expected, "steps", steps)

# Four endings: dust and the task sounds each time, task5 before task4.
check(run.count("particles", obj="KYdustD", op="play") == 4, "KYdustD plays")
task_plays = [e["obj"] for e in run.events("sound", op="play") if e["obj"] in ("task4", "task5")]
check(task_plays == ["task5", "task4"] * 4, "task sounds", task_plays)

# The next button: inactive until the first bowl drop, then active for good.
check(not obj("load1-bowl", "next")["active"], "next active before the first drop")
for label in ["load1-done", "load2-bowl", "load3-bowl", "truck-gone", "end"]:
    check(obj(label, "next")["active"], "next inactive at", label)
check(obj("arrived", "home")["active"], "home button")

home_obj, home_bowl = [-1.33174, -0.8011487], [-1.08, -2.57487]
for n in (1, 2, 3):
    first, full = f"load{n}-scoop1", f"load{n}-bowl"
    # The pile: absolute targets 0.9, 0.8, ... whatever the scene's scale.
    check(near(obj(first, "rock")["localScale"][1], 1 - 0.1 * (2 * n - 1)), "pile after first scoop", n)
    check(near(obj(full, "rock")["localScale"][1], 1 - 0.1 * 2 * n), "pile after second scoop", n)
    # The load in the bowl: 0.12 then 0.24; x 0.3; z 0 once bowlrot has reset it.
    layer1, layer2 = obj(first, "layer")["localScale"], obj(full, "layer")["localScale"]
    z = 1 if n == 1 else 0
    check(near(layer1, [0.3, 0.12, z]), "layer after first scoop", n, layer1)
    check(near(layer2, [0.3, 0.24, z]), "layer after second scoop", n, layer2)
    # The scoop waits at home, keeping its tilt.
    for label in (first, full):
        o = obj(label, "obj")
        check(near(o["localPosition"][:2], home_obj), "scoop home", label, o["localPosition"])
        check(near(o["localRotation"][2], 53.56, 1e-3), "scoop tilt", label, o["localRotation"])
    # The camera: at the pile while scooping, at the truck when the bowl is offered.
    check(near(obj(first, "Camera")["localPosition"][0], -3.24), "camera at the pile", n)
    check(near(obj(full, "Camera")["localPosition"][0], 1.85), "camera at the truck", n)
    check(s2(first)["bowlcounter"] == 1 and s2(full)["bowlcounter"] == 2, "bowlcounter", n)

check(near(obj("arrived", "obj")["localRotation"][2], 0), "scoop untilted before its first scoop")
check(near(obj("arrived", "obj")["localPosition"][:2], home_obj), "scoop came home")
check(near(obj("arrived", "bowl")["localPosition"][:2], home_bowl), "bowl came home")
check(near(obj("arrived", "truck")["localPosition"][0], 5.23), "truck stopped")

# After loads 1 and 2 the bowl is home, with the scale its drop gave it.
for label in ("load1-done", "load2-done"):
    b = obj(label, "bowl")
    check(near(b["localPosition"][:2], home_bowl), "bowl home", label, b["localPosition"])
    check(near(b["localScale"], [0.9, 0.9, 0]), "bowl scale", label, b["localScale"])
    check(near(b["localRotation"][2], 0), "bowl upright", label)
    check(near(obj(label, "layer")["localScale"], [0.3, 0, 0]), "layer emptied", label)
    check(s2(label)["y1value"] == 0 and s2(label)["bowlcounter"] == 0, "counters reset", label)

# The departure: the bowl sinks from where it tipped, the camera stays.
end = "end"
b = obj(end, "bowl")
# The return that bowlback asked for is replaced as soon as it begins; it may
# have moved the bowl by one frame (1/60 of the way home) before that.
check(near(b["localPosition"][1], -4.35) and near(b["localPosition"][0], 2.026952, 0.06),
      "bowl sank", b["localPosition"])
check(near(obj(end, "Camera")["localPosition"][0], 1.85), "camera stayed at the truck")
check(near(obj(end, "truck")["localPosition"][0], 14.35), "truck left")
check(near(obj(end, "obj")["localPosition"][0], -12.29), "scoop left")
for w in ("t1", "t2", "t3"):
    check(obj(end, w)["tweens"] == 0, "wheel still turning", w)
check(not obj(end, "trucksound")["audio"]["playing"], "engine still running")
t_out = run.times("truckout")[0]
late_camera = [e for e in run.events("tween", obj="Camera", op="begin") if e["t"] >= t_out]
check(not late_camera, "camera moved after truckout", late_camera)
for label in ("arrived", "load1-bowl", "load3-bowl", end):
    for arrow in ("Arrow1", "Arrow2"):
        check(obj(label, arrow)["sprite"]["color"][3] == 0, arrow, "shown at", label)
check(near(s2(end)["yvalue"], 0.4) and s2(end)["endcounter"] == 3, "final counters", s2(end))
check(snaps[end]["loading"]["SceneName"] in ("", None), "SceneName written", snaps[end]["loading"])
print("scene2 full play: ok")
PY
