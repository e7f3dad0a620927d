#!/usr/bin/env bash
# Plays the whole of Scene8 with the level's own play script (three pots
# through the machine, then the final buttons) and checks the choreography in
# the trace and the snapshots: the chain of steps, the machine's button at
# rest between offers, the doors, the look changed during the ride, the
# display spots filled in order, the camera, and the final screen.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

kiln_run run --scene Scene8 --script "$src/assets/play/Scene8.play"

playcheck <<'PY'
from playcheck import load, near, check
run = load("run")
trace, obj, alpha = run.trace, run.obj, run.alpha

def has(label, name):
    return bool(run.objs(label, name))

def s8(label):
    return run.behaviour(label, "Scene8", "s8")

def behaviour(label, name, kind):
    return next((b for b in obj(label, name).get("behaviours", []) if b["type"] == kind), None)

def shown(label, name):
    return alpha(label, name) == 1

errors = run.errors()
check(not errors, "error lines", errors)

# The chain, in order: three passes, then the final buttons.
steps = run.steps("Scene8")
arrival = ["itemmove", "beltstart1", "cameramove1", "beltstop1", "machinebtntrue", "beltstop1"]
one_pass = (arrival + ["machinebtn", "objDg", "machinebtntrue", "beltstop1",
                       "machinebtn", "decomove", "changedeco", "machinebtntrue", "beltstop1",
                       "machinebtn", "objDg", "decoDg", "hintmove", "beltstart2", "resetscene", "beltstop2"])
expected = ["beltstop2"] + one_pass * 3 + ["finalbuttons", "stopbtn", "endscene"]
check(steps == expected, "steps", steps)

def t_of(step, n=0):
    return [e["t"] for e in run.events("step", obj="Scene8", step=step)][n]

# The look changes 0.8 s into the 2 s ride through the machine, while it moves.
for n in range(3):
    check(near(t_of("changedeco", n) - t_of("decomove", n), 0.8, 0.02), "changedeco timing", n)
d = obj("pass1-decorating", "deco1")
check(d["sprite"]["name"] == "deco1" and -1.87 < d["position"][0] < -0.05, "deco1 mid-ride", d["position"], d["sprite"])
check(d["tweens"] == 1, "deco1 still riding")
check(near(obj("pass1-decorated", "deco1")["position"][0], -0.05), "deco1 at the exit")
check(obj("pass1-loaded", "deco1")["sprite"]["name"] == "object1", "deco1 plain when loaded")

# The unloading press: objDg runs (voice only) 1 s before decoDg offers "deco1".
for n in range(3):
    objdg = t_of("objDg", 2 * n + 1)
    check(near(t_of("decoDg", n) - objdg, 1.0, 0.02), "decoDg after objDg", n)
u = "pass1-unloading"
check(behaviour(u, "object1", "dg") is None and behaviour(u, "object1", "jellyeffect") is None, "object1 offered at unloading")
check(behaviour(u, "deco1", "dg") is not None and behaviour(u, "deco1", "jellyeffect") is not None, "deco1 not offered")
check(near(obj(u, "Camera")["position"][0], 3.68), "camera at the exit")
check(not s8(u)["a1"], "a1 still set after decoDg")

# The machine's button: offered with its arrow, then at rest from each press.
o = "pass1-offered"
check(behaviour(o, "machine", "TouchButton")["enabled"] and obj(o, "machine")["collider"]["enabled"], "machine offered")
check(shown(o, "Arrow1"), "Arrow1 marks the machine")
check(near(obj(o, "Camera")["position"][0], -3.14), "camera at the machine")
check(near(obj(o, "object1")["position"][0], -7.150857), "object1 arrived")
for label in ("pass1-open", "pass1-decorating", "pass1-unloading"):
    check(not behaviour(label, "machine", "TouchButton")["enabled"], "machine button on at", label)
    check(not obj(label, "machine")["collider"]["enabled"], "machine collider on at", label)
    check(not shown(label, "Arrow1"), "Arrow1 shown at", label)
check(near(obj("pass1-open", "front1")["position"][0], -3.44) and near(obj("pass1-open", "front2")["position"][0], 1.45),
      "doors open")
check(near(obj("pass1-decorated", "front1")["position"][0], -1.877221)
      and near(obj("pass1-decorated", "front2")["position"][0], -0.03941619), "doors closed")
check(s8("pass1-open")["machinecounter"] == 1 and s8("pass1-decorated")["machinecounter"] == 0, "machinecounter")
check(s8("pass1-decorated")["a1"], "a1 after changedeco")
check(behaviour("pass1-open", "object1", "dg") is not None, "object1 offered when loading")

# The display spots fill in order and stay shown; the camera goes back between passes.
for label, filled in (("pass1-done", 1), ("pass2-done", 2), ("final", 3)):
    for k in (1, 2, 3):
        check(shown(label, f"FinalDeco{k}") == (k <= filled), "FinalDeco", k, "at", label)
        if k <= filled:
            check(obj(label, f"FinalDeco{k}")["sprite"]["name"] == "deco1", "FinalDeco look", k)
    check(s8(label)["endcounter"] == filled, "endcounter", label)
rides = run.events("tween", obj="hint1", op="complete")
check(len(rides) == 3, "hint1 rides", rides)
for label in ("pass1-done", "pass2-done"):
    h, dd = obj(label, "hint1"), obj(label, "deco1")
    check(not shown(label, "hint1") and near(h["localPosition"], [4.450421, -0.96, 0]), "hint1 reset", label)
    check(not shown(label, "deco1") and near(dd["localPosition"], [-1.87, -1.452095, 0])
          and dd["sprite"]["order"] == 2 and dd["sprite"]["name"] == "object1", "deco1 reset", label)
    check(obj(label, "object1")["sprite"]["order"] == 20, "object1 order", label)
check(near(obj("pass2-offered", "Camera")["position"][0], -3.14), "camera back at the machine")
# The decorated piece's ghost place on the belt shows while pieces still come
# to it, and is gone once the last has ridden off.
for label, ghost in (("pass2-done", True), ("final-spinning", False), ("final", False)):
    check(shown(label, "hintspot") == ghost and (ghost or alpha(label, "hintspot") == 0), "hintspot at", label,
          alpha(label, "hintspot"))

# The final screen.
f = "final"
check(near(obj(f, "Camera")["position"][0], 4.76), "final camera")
check(not has(f, "DepthMask"), "DepthMask still there")
check(obj(f, "FinalScreen")["active"] and not obj(f, "homebutton")["active"], "final screen shown")
check(s8(f)["finalBtns"] == ["FinalScreen"] and s8(f)["homebtn"] == "homebutton", "scene fields", s8(f))
check(not obj("pass1-offered", "FinalScreen")["active"], "final screen shown during play")
for name, place, scale in (("home", [1.22, 1.45], 0.7), ("retry", [1.22, -0.17], 0.6)):
    b = obj(f, name)
    check(near(b["localScale"][:2], [scale, scale]), name, "scale", b["localScale"])
    check(behaviour(f, name, "TouchButton")["enabled"] and b["collider"]["enabled"], name, "not usable")
    check(near(obj("final-spinning", name)["localRotation"][2], 0), name, "turned before the spin")
    check("collider" not in obj("final-spinning", name), name, "collider before stopbtn")
    check(not behaviour("final-spinning", name, "TouchButton")["enabled"], name, "button on before stopbtn")
check(near(obj(f, "home")["localPosition"][:2], [1.22, 1.45]), "home place")
check(behaviour(f, "home", "LeftArrowEffect") is not None and behaviour(f, "retry", "ButtonEffect") is not None, "effects")
check(near(obj(f, "home")["localRotation"][2], 0), "home upright")
stop_t = t_of("stopbtn")
spin_after = [e for e in run.events("tween", kind="rotate", op="begin")
              if e["obj"] in ("home", "retry") and e["t"] > stop_t]
check(not spin_after, "spinning after stopbtn", spin_after)
check(near(stop_t - t_of("finalbuttons"), 1.0, 0.02), "stopbtn a second after finalbuttons")
check([e["obj"] for e in run.events("particles", op="play") if not e["obj"].startswith("feedback")] == ["KYdustD"], "dust")
tasks = [(e["obj"], e["frame"]) for e in run.events("sound", op="play") if e["obj"] in ("task4", "task5")]
check([t[0] for t in tasks] == ["task5", "task4"] and tasks[0][1] == tasks[1][1], "task sounds", tasks)
print("scene8 full play: ok (game time %.2f s)" % trace[-1]["t"])
PY
