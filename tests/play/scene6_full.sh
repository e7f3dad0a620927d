#!/usr/bin/env bash
# Plays the whole of Scene6 with the level's own play script (three passes and
# the next button) and checks the choreography in the trace and the
# snapshots: the chain of steps, the drill's 3 s, the places of the part, the
# piece, the drill, the delivered copy and the camera at each stage, the
# reset between passes with the part tilted again, and the end, where the
# pieces are reset but the camera stays and the next button bounces in.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

kiln_run run --scene Scene6 --script "$src/assets/play/Scene6.play"

playcheck <<'PY'
from playcheck import load, near, check
run = load("run")
obj, alpha, has, cam, times = run.obj, run.alpha, run.has, run.cam, run.times

def s6(label):
    return run.behaviour(label, "Scene6", "s6")

errors = run.errors()
check(not errors, "error lines", errors)
check(not run.events("unanswered"), "unanswered steps")

# The chain, in order: three passes, the first two ending in a pan back.
steps = run.steps("Scene6")
one_pass = ["itemmove", "beltstart2", "secondmove", "itemDg", "beltstop2", "backscene", "objD", "drill",
            "stopdril", "hintD", "clonegone", "changeorder", "camerabackmove"]
expected = one_pass + ["resetscene"] + one_pass + ["resetscene"] + one_pass + ["endscene", "nexteffect"]
check(steps == expected, "steps", steps)

# stopdril comes 3 s after each drill; the drill's whir plays just that long.
for d, s in zip(times("drill"), times("stopdril")):
    check(near(s - d, 3.0, 1e-6), "stopdril after drill", d, s)
drill_sound = [(e["t"], e["op"]) for e in run.events("sound", obj="drillsound")]
check([op for _, op in drill_sound] == ["play", "stop"] * 3, "drill sound", drill_sound)

# Pass 1, arrived: the part at the top of the belt, upright, offered; the belt stopped.
a = "pass1-arrived"
check(near(obj(a, "item1")["position"][:2], [-7.4, 0.5940666]), "part's resting place", obj(a, "item1")["position"])
check(near(obj(a, "item1")["localRotation"][2], 0), "part upright")
check(has(a, "item1", "dg") and has(a, "item1", "jellyeffect"), "part offered")
check(near(cam(a), -4.75), "camera at the belt", cam(a))
for hidden in ("hint1", "hintfront", "hintclone1", "Arrow1", "Arrow2"):
    check(alpha(a, hidden) == 0, hidden, "shown at the start")

# Placed: the part gone, the piece in the holder, the drill come in and offered.
p = "pass1-placed"
check(alpha(p, "item1") == 0 and alpha(p, "hint1") == 1 and alpha(p, "hintfront") == 1, "placed piece")
check(not has(p, "item1", "dg") and "collider" not in obj(p, "item1"), "part still draggable")
check(near(obj(p, "obj")["position"][:2], [-4.752728, -1.590975]), "drill in", obj(p, "obj")["position"])
check(has(p, "obj", "dg") and has(p, "obj", "jellyeffect") and alpha(p, "Arrow1") == 0, "drill offered")

# Drilling: the drill parked on the piece, in front of it and behind the holder's front.
d = "pass1-drilling"
check(near(obj(d, "obj")["localPosition"], [-1.786718, -1.837685, 0]), "drill parked", obj(d, "obj")["localPosition"])
check(obj(d, "obj")["sprite"]["order"] == 7 and not has(d, "obj", "dg"), "drill order and controller")
check(obj(d, "drillsound")["audio"]["playing"], "drill silent")
# The piece has landed back where it was.
check(near(obj(d, "hint1")["localPosition"], [-1.763218, -1.540445, 0]), "piece landed", obj(d, "hint1")["localPosition"])

# Drilled: upright, still; rising and the camera on its way.
r = "pass1-drilled"
check(near(obj(r, "obj")["localRotation"], [0, 0, 0]), "drill upright", obj(r, "obj")["localRotation"])
check(not obj(r, "drillsound")["audio"]["playing"], "drill still whirring")

# Delivery: the drill up out of the way, the camera at the delivery side, the piece offered.
v = "pass1-delivery"
check(near(obj(v, "obj")["position"][:2], [-1.786718, 4.57]), "drill risen", obj(v, "obj")["position"])
check(near(cam(v), 1.97), "camera at delivery", cam(v))
check(has(v, "hint1", "dg") and has(v, "hint1", "jellyeffect"), "piece offered")

# Departing: the copy at the crate, a third of its size, drawn behind the crate's front.
g = "pass1-departing"
c = obj(g, "hintclone1")
check(near(c["position"][:2], [6.436472, -0.5672473]) and near(c["localScale"][:2], [0.3, 0.3]), "copy", c)
check(c["sprite"]["order"] == 4 and c["sprite"]["color"][3] == 1, "copy order", c["sprite"])
check(alpha(g, "hint1") == 0 and alpha(g, "hintfront") == 0 and alpha(g, "Arrow2") == 0, "piece left the holder")
check(near(cam(g), 4.61), "camera followed the copy", cam(g))

# The start of passes 2 and 3: every piece reset, the part tilted at the foot of the belt.
for n, label in ((1, "pass2-start"), (2, "pass3-start")):
    check(s6(label)["endcounter"] == n, "endcounter", label, s6(label))
    i = obj(label, "item1")
    check(near(i["localPosition"], [-10.71539, -0.2059516, 0]) and near(i["localRotation"][2], 18.42, 1e-3),
          "part back and tilted", label, i)
    check(i["sprite"]["color"][3] == 1 and near(i["localScale"], [1, 1, 0]), "part shown", label)
    check(i["sprite"]["order"] == 50, "part keeps the grab's order", label)
    h = obj(label, "hint1")
    check(near(h["localPosition"], [-1.763218, -1.540445, 0]) and h["sprite"]["color"][3] == 0
          and h["sprite"]["order"] == 6 and near(h["localScale"], [1, 1, 0]), "piece reset", label, h)
    check(alpha(label, "hintfront") == 0 and obj(label, "hintfront")["sprite"]["order"] == 8, "front reset", label)
    c = obj(label, "hintclone1")
    check(near(c["localPosition"], [3.755131, -0.7365915, 0]) and c["sprite"]["color"][3] == 0
          and c["sprite"]["order"] == 8, "copy reset", label, c)
    check(near(cam(label), -4.75), "camera back at the belt", label, cam(label))
# Pass 2 arrived: straightened again, the copy's scale made whole, the old wobble resumed.
a2 = "pass2-arrived"
check(near(obj(a2, "item1")["localRotation"][2], 0) and near(obj(a2, "item1")["position"][:2], [-7.4, 0.5940666]),
      "part straightened", obj(a2, "item1"))
check(near(obj(a2, "hintclone1")["localScale"], [1, 1, 0]), "copy's scale", obj(a2, "hintclone1")["localScale"])
check(sum(1 for b in obj(a2, "item1")["behaviours"] if b["type"] == "jellyeffect") == 1, "one wobble on the part")

# The end: all reset, the camera where the copy left it, the next button in.
e = "next-shown"
check(s6(e)["endcounter"] == 3, "endcounter", s6(e))
check(near(cam(e), 4.61), "camera moved at the end", cam(e))
t_last = times("camerabackmove")[-1]
late = [x for x in run.events("tween", obj="Camera", op="begin") if x["t"] >= t_last]
check(not late, "camera moved after the last pass", late)
i = obj(e, "item1")
check(near(i["localPosition"], [-10.71539, -0.2059516, 0]) and near(i["localRotation"][2], 0), "part reset, untilted", i)
check(alpha(e, "hint1") == 0 and alpha(e, "hintclone1") == 0, "pieces hidden at the end")
# The holder's and the delivery table's dashed spots show while pieces still
# come to them, and are gone once the last has left them.
for label, shown in (("pass3-start", 1), ("ended", 0), ("next-shown", 0)):
    for spot in ("holderspot", "deliveryspot"):
        check(alpha(label, spot) == shown, spot, "alpha at", label, alpha(label, spot))
check(near(obj(e, "next")["position"][:2], [6.566374, -2.328708]), "next in place", obj(e, "next")["position"])
check(has(e, "next", "LeftArrowEffect") and has(e, "next", "TouchButton"), "next button")
check(run.count("particles", obj="KYdustD", op="play") == 1, "dust")
tasks = [x["obj"] for x in run.events("sound", op="play") if x["obj"] in ("task4", "task5")]
check(tasks == ["task5", "task4"], "task sounds", tasks)
# No voice line after the last camerabackmove: the end plays only the task sounds.
voices = [x for x in run.events("sound") if x["obj"].startswith("random") and x["t"] >= t_last]
check(not voices, "voice at the end", voices)
print("scene6 full play: ok")
PY
