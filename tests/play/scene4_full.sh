#!/usr/bin/env bash
# Plays the whole of Scene4 with the level's own play script (three loads of
# clay, the shaping, the end) and checks the choreography in the trace and
# the snapshots: the chain of steps, the heap and the shape growing by their
# single-precision steps, the camera between heap and wheel, the latch a1,
# the arrows, the scoop's places, the cross-fade to the last stage, and the
# end with the next button in place.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

kiln_run run --scene Scene4 --script "$src/assets/play/Scene4.play"

playcheck <<'PY'
import struct
from playcheck import load, near, check
run = load("run")
snaps, trace, obj, alpha = run.snaps, run.trace, run.find, run.alpha

def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]

def s4(label):
    return run.behaviour(label, "Scene4", "s4")

errors = run.errors()
check(not errors, "error lines", errors)

# The chain, in order, every step through the engine's delivery.
steps = run.steps("Scene4")
load = ["objD", "movebowl", "objD", "objectmove", "move2", "backrot", "clayhide"]
expected = (["backobject"] + load + ["backobject"] + load + ["backobject"] + load +
            ["getoutobject", "platebtntrue", "platebtn", "platebtntrue", "platebtn", "endscene", "nexteffect"])
check(steps == expected, "steps", steps)

# The heap shrinks by 0.1 per load, the shape grows by 0.33 per load: sums in single precision.
heap, shape = 1.0, 0.0
for n in (1, 2, 3):
    heap = f32(heap - f32(0.1))
    full, done = f"load{n}-full", ("scooped" if n == 3 else f"load{n}-done")
    check(near(obj(full, "stone")["localScale"][:2], [heap, heap], 1e-6), "heap", n, obj(full, "stone")["localScale"])
    check(obj(full, "Camera")["position"][0] == 3.5, "camera at the wheel", n)
    check(snaps[full]["gameManager"]["a1"] is True, "a1 while full", n)
    check(alpha(full, "objfront") == 1 and obj(full, "objfront")["sprite"]["order"] == 6, "load shown", n)
    check(obj(full, "col")["collider"]["enabled"], "col enabled for the full scoop", n)
    check(near(obj(full, "Arrow2")["localScale"], [1, 1, 0]) and near(obj(full, "Arrow1")["localScale"], [0, 0, 0]),
          "arrow scales for the full scoop", n)
    shape = f32(shape + f32(0.33))
    check(near(obj(done, "firstani")["localScale"][:2], [shape, shape], 1e-6), "shape", n, obj(done, "firstani")["localScale"])
    check(s4(done)["btncounter"] == n and s4(full)["counter"] == 2 * n, "counters", n, s4(done))
    check(alpha(done, "objfront") == 0, "load hidden after", n)
check(shape == f32(f32(f32(0.33) + f32(0.33)) + f32(0.33)), "three sums of 0.33")
for label in ("load1-done", "load2-done"):
    check(obj(label, "Camera")["position"][0] == -1.96, "camera back at the heap", label)
    check(snaps[label]["gameManager"]["a1"] is False, "a1 cleared when offered empty", label)
    check(not obj(label, "col")["collider"]["enabled"], "col enabled for the empty scoop", label)
    check(near(obj(label, "obj")["position"], [0.5370672, 0.7067036, 0]), "scoop home", label)
    check(near(obj(label, "obj")["localRotation"][2], 0), "scoop upright", label)
for label in ("arrived", "load1-done", "load2-done", "load3-full", "scooped", "turning", "end-shown"):
    # The grab shows both, the scale set when the scoop was offered hides one.
    for arrow in ("Arrow1", "Arrow2"):
        seen = alpha(label, arrow) > 0 and obj(label, arrow)["localScale"][0] != 0
        check(not seen, arrow, "seen at rest", label)

# The scooping is over: the scoop aside, the target gone, the wheel offered.
sc = snaps["scooped"]
# Put away out of sight: the whole scoop (2.6 wide) past the view's right edge.
scoop = obj("scooped", "obj")["position"]
check(near(scoop[1], 0.5410489) and scoop[0] - 1.3 > run.cam("scooped") + 8.889, "scoop left in view", scoop, run.cam("scooped"))
check(obj("scooped", "col") is None, "col still there")
check(alpha("scooped", "Arrow3") == 1, "Arrow3 not shown")
check(next(b for b in obj("scooped", "plate")["behaviours"] if b["type"] == "TouchButton")["enabled"], "plate disabled")

# The first press: the lump at scale 1, the wheel and the lump turning, the handle offered.
t = "turning"
check(obj(t, "firstani")["localScale"] == [1, 1, 0], "lump scale", obj(t, "firstani")["localScale"])
check(any(b["type"] == "dg" for b in obj(t, "colorbox")["behaviours"]), "handle not draggable")
check(alpha(t, "Arrow4") == 1 and alpha(t, "Arrow3") == 0, "arrows at the first press")
check(not next(b for b in obj(t, "plate")["behaviours"] if b["type"] == "TouchButton")["enabled"], "plate enabled while shaping")
check(s4(t)["btnfalsecounter"] == 1, "presses", s4(t))

# Shaped: the handle gone, the last stage up, the earlier ones at most half visible.
sh = "shaped"
check(obj(sh, "colorbox") is None, "handle still there")
check(alpha(sh, "fifthani") <= 0.1 and alpha(sh, "sixthani") >= 1, "stages", [alpha(sh, n) for n in
      ("firstani", "secondani", "thirdani", "fourthani", "fifthani", "sixthani")])
for n in ("firstani", "secondani", "thirdani", "fourthani"):
    check(alpha(sh, n) <= 0.5, n, "still visible")
check(alpha(sh, "Arrow4") == 0 and alpha(sh, "Arrow3") == 1, "arrows after the shaping")
# The stages stand exactly on one another.
places = {tuple(obj(sh, n)["position"]) for n in ("firstani", "secondani", "thirdani", "fourthani", "fifthani", "sixthani")}
check(len(places) == 1, "stages apart", places)

# The end: dust, task5 then task4, the next button in place with its wobble.
end = "end-shown"
check(near(obj(end, "next")["position"][:2], [1.17, -0.54]), "next", obj(end, "next")["position"])
check(any(b["type"] == "LeftArrowEffect" for b in obj(end, "next")["behaviours"]), "next without its arrow effect")
check([e["obj"] for e in run.events("particles", op="play") if not e["obj"].startswith("feedback")] == ["KYdustD"], "dust")
tasks = [e["obj"] for e in run.events("sound", op="play") if e["obj"] in ("task4", "task5")]
check(tasks == ["task5", "task4"], "task sounds", tasks)
check(s4(end)["btnfalsecounter"] == 2, "presses at the end")
check(alpha(end, "Arrow3") == 0 and alpha(end, "Arrow4") == 0, "arrows at the end")
print("scene4 full play: ok, game time %.2f s" % snaps[end]["t"])
PY
