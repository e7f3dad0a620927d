#!/usr/bin/env bash
# Plays the whole of Scene3 with the level's own play script, and a second
# longer, and checks the choreography in the trace and the snapshots: the
# chain of steps, the tool's resting places and the sunken plants, the hammer
# placed and gone once the cracks are complete, the two machine stages with
# the arm frozen after them, the pour, the next button, and the pour's fade
# still running at the end.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

{ cat "$src/assets/play/Scene3.play"; printf 'wait 1\ndump later\n'; } >"$tmp/play"
kiln_run run --scene Scene3 --script "$tmp/play"

playcheck <<'PY'
from playcheck import FPS, load, near, check
run = load("run")
obj, alpha, types = run.obj, run.alpha, run.types

def s3(label):
    return run.behaviour(label, "Scene3", "s3")

errors = run.errors()
check(not errors, "error lines", errors)

# The chain, in order: three plants, nine swing ends, two machine stages, the pour.
steps = run.steps("Scene3")
expected = (["objectmove", "objectD"] * 3 + ["objectmove", "itemmove", "item1D", "moveitem"]
            + ["incrasescale"] * 9
            + ["machinein", "machinebtntrue", "machinebtn", "machinebtntrue", "machinebtn",
               "cameramoveside", "rodein", "bowlD", "movebowl", "dropwater", "endwater", "backbowl",
               "outrode", "endscene", "nexteffect"])
check(steps == expected, "steps", steps)

# The tool: offered at its place, wobbling, its markers hidden until it is held.
t = obj("tool-offered", "object")
check(near(t["position"][:2], [0.5727654, 1.05354]), "tool place", t["position"])
check("dg" in types("tool-offered", "object") and "jellyeffect" in types("tool-offered", "object"), "tool offered")
check(t["collider"]["enabled"], "tool collider")
for dr in ("dr1", "dr2", "dr3"):
    check(alpha("tool-offered", dr) == 0, dr, "shown before the tool is held")
# Each plant answers once: collider gone, its twinkle put away, and it sinks.
for label, plant, n in (("plant3-done", "plant3", 2), ("plant2-done", "plant2", 3)):
    p = obj(label, plant)
    check("collider" not in p, plant, "still has its collider")
    spark = obj(label, "spark" + plant[-1])
    check(near(spark["localPosition"], [100, 100, 100]) and spark["sprite"]["color"][3] == 0, "twinkle", spark)
    check(s3(label)["objectcounter"] == n, "objectcounter", label, s3(label))
    check(obj(label, "object")["sprite"]["order"] == 3, "tool order after a plant", label)
for plant in ("plant1", "plant2", "plant3"):
    check(near(obj("machine-ready", plant)["position"][1], -3.93), plant, "not sunk")

# The hammer: placed beside the stone, then gone once the cracks are complete.
check(near(obj("hammer-offered", "object")["position"][0], -10.8), "tool did not leave")
h = obj("hammer-offered", "item1")
check(near(h["position"][:2], [-4.024458, -2.070638]), "hammer offered at", h["position"])
h = obj("hammer-swinging", "item1")
check(near(h["localPosition"], [-2.177165, -0.9215099, 0]) and near(h["localScale"], [1, 1, 0]), "hammer placed", h)
check("collider" not in h and "dg" not in types("hammer-swinging", "item1"), "hammer still draggable")
check(alpha("hammer-swinging", "Arrow1") == 0, "Arrow1 shown after the drop")
check(alpha("machine-ready", "crack1") > 1 and alpha("machine-ready", "crack2") == alpha("machine-ready", "crack1"),
      "cracks", alpha("machine-ready", "crack1"))
check(near(obj("machine-ready", "item1")["position"][1], -7), "hammer not gone")
check(s3("machine-ready")["counter"] == 9, "counter", s3("machine-ready"))
hammer = [e["op"] for e in run.events("sound", obj="hammersound")]
check(hammer.count("play") == 5, "hammer knocks", hammer)

# The machine: the press in place, the button offered; two stages; then frozen.
check(near(obj("machine-ready", "rop")["localPosition"], [-0.9400001, 4.09, 0]), "press not in place")
check(alpha("machine-ready", "Arrow2") == 1, "Arrow2 not shown")
check(alpha("stage1-done", "stone") < 0 and alpha("stage1-done", "stone1") > 1, "first stage")
# Gone: below 0 at 60 frames a second; at another rate the last step of the
# fade may leave a hundredth, too little to see.
gone = 0 if FPS == 60 else 0.01
check(alpha("stage1-done", "crack1") < gone and alpha("stage1-done", "crack2") < gone, "cracks left")
check(alpha("stage2-done", "stone1") < 0 and alpha("stage2-done", "stone2") > 1, "second stage")
check(near(obj("stage2-done", "zigzag")["position"][0], -10.26), "zigzag part not gone")
for label in ("stage1-done", "stage2-done", "bowl-offered", "next-shown", "later"):
    check(obj(label, "rop")["localPosition"] == [-0.9400001, 4.09, 0], "press moved at", label)
check(s3("later")["machinecounter"] == 2, "machinecounter")
presses = run.events("step", step="machinebtn")
check(len(presses) == 2 and all(e["obj"] == "Scene3" for e in presses), "presses", presses)

# The water: the view pans, the cart brings the bowl, it pours and goes back.
check(near(obj("bowl-offered", "Camera")["position"][0], 1.77), "camera")
check(near(obj("bowl-offered", "rode")["position"][0], 6.03), "cart")
check("dg" in types("bowl-offered", "bowl") and alpha("bowl-offered", "Arrow3") == 1, "bowl offered")
b = obj("pouring", "bowl")
check(near(b["localPosition"], [-3.937092, -0.4960716, 0]) and near(b["localRotation"][2], 60.3, 1e-3), "bowl tilted", b)
check(b["sprite"]["order"] == 50 and obj("pouring", "water")["sprite"]["order"] == 65
      and obj("pouring", "bowlfront")["sprite"]["order"] == 66, "bowl orders")
check(alpha("pouring", "Arrow1") == 0 and alpha("pouring", "Arrow3") == 0, "arrows while pouring")
check(obj("pouring", "waterpar")["particles"]["playing"] and obj("pouring", "watersound")["audio"]["playing"], "pour")
check(near(obj("poured", "water")["localScale"][:2], [0, 0]), "water left")
check(not obj("poured", "waterpar")["particles"]["playing"] and not obj("poured", "watersound")["audio"]["playing"],
      "pour stopped")

# The end: the bowl home on the cart, the cart gone, the next button in.
b = obj("next-shown", "bowl")
check(near(b["localPosition"], [-1.117659, -1.862973, 0]) and near(b["localRotation"][2], 0), "bowl home", b)
check(near(obj("next-shown", "rode")["localPosition"][:2], [9.3, 0.86]), "cart gone")
n = obj("next-shown", "next")
check(near(n["position"][:2], [4.98, -1.3]) and "LeftArrowEffect" in types("next-shown", "next"), "next", n)
check(run.count("particles", obj="KYdustD", op="play") == 1, "dust")
task = [e["obj"] for e in run.events("sound", op="play") if e["obj"] in ("task4", "task5")]
check(task == ["task5", "task4"], "task sounds", task)
# The wet stone: "stone3" keeps growing, unseen, until the scene is left.
check(alpha("next-shown", "stone2") < 0 and alpha("next-shown", "stone3") > 1, "stone wet")
check(alpha("later", "stone3") > alpha("next-shown", "stone3"), "pour fade stopped")
print("scene3 full play: ok")
PY
