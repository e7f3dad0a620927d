#!/usr/bin/env bash
# What the game says back to a child, and that it never changes the play:
# every level's play script runs the steps its recording ran, at the same
# times, with the end-of-level confetti once; a press on Scene3's machine
# button before its turn nudges the button and plays the soft sound, at
# most once a second, and leaves every field of the level as it was; the
# shaping's and the rubbing's meters fill to the end and go; the pot on the
# wheel and the glaze in the trough change at every tick of the work up to
# the last one; the loading screen shows the coming level's picture.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

for n in 2 3 4 5 6 7 8; do
  kiln_run "Scene$n" --scene "Scene$n" --script "$src/assets/play/Scene$n.play"
done

# The machine button is off until the stone is cracked: two taps 0.5 s
# apart, and a third 1.2 s after the first; the other run taps where
# nothing is, at the same moments.
kiln_run tapped --scene Scene3 --script - <<'SCRIPT'
until step objectD 5
tap @machine
wait 0.5
tap @machine
wait 0.7
tap @machine
wait 1
dump after
SCRIPT
kiln_run untouched --scene Scene3 --script - <<'SCRIPT'
until step objectD 5
tap 8.4 -0.5
wait 0.5
tap 8.4 -0.5
wait 0.7
tap 8.4 -0.5
wait 1
dump after
SCRIPT

kiln_run loading --scene Scene2 --script - <<SCRIPT
$(cat "$src/assets/play/Scene2.play")
wait 1.5
tap @next
until scene loading 3
wait 0.5
dump loading
SCRIPT

# Half way through the wiggling, and at its end.
kiln_run shaping --scene Scene4 --script - <<SCRIPT
$(sed -n '1,/^dump turning/p' "$src/assets/play/Scene4.play")
press @colorbox
$(for i in 1 2 3 4; do echo "move 5.08 0.2 1"; echo "move 5.08 1.0 1"; done)
dump half
$(for i in 1 2 3 4 5; do echo "move 5.08 0.2 1"; echo "move 5.08 1.0 1"; done)
release
dump shaped
SCRIPT

# The work itself, a snapshot after every movement of the handle and of the
# tool (two frames each at 60 a second: one tick of the work).
kiln_run worked4 --scene Scene4 --script - <<SCRIPT
$(sed -n '1,/^dump turning/p' "$src/assets/play/Scene4.play")
press @colorbox
dump w0
$(for i in $(seq 1 270); do echo "move 5.08 0.2 0.034"; echo "dump w$((2 * i - 1))"; echo "move 5.08 1.0 0.034"; echo "dump w$((2 * i))"; done)
release
SCRIPT
kiln_run worked7 --scene Scene7 --script - <<SCRIPT
$(sed -n '1,/^dump tool-offered/p' "$src/assets/play/Scene7.play")
press @tool
dump r0
$(for i in $(seq 1 30); do echo "move 0.0 -0.9 0.034"; echo "dump r$((2 * i - 1))"; echo "move -1.3 -0.9 0.034"; echo "dump r$((2 * i))"; done)
release
SCRIPT

playcheck "$src" <<'PY'
import lzma, os, sys
from playcheck import load, check, near, FPS
folder, src = sys.argv[1], sys.argv[2]

def step_lines(lines):
    return [l for l in lines if '"ev":"step"' in l or '"ev":"unanswered"' in l]

for n in range(2, 9):
    scene = f"Scene{n}"
    run = load(scene)
    with lzma.open(os.path.join(src, "tests", "golden", scene + ".trace.xz"), "rt") as f:
        recorded = f.read().splitlines()
    with open(os.path.join(folder, scene + ".trace")) as f:
        now = f.read().splitlines()
    # The recordings are made at 60 frames a second.
    if FPS == 60:
        check(step_lines(now) == step_lines(recorded), scene, "runs other steps than its recording")
    check(run.count("particles", obj="feedbackcheer1", op="play") == 1, scene, "confetti plays once")
    check(run.count("sound", obj="feedbacksound", op="play") >= 1, scene, "the cheer is heard")
    check(not any(e.get("ev") == "step" and str(e.get("obj", "")).startswith("feedback") for e in run.trace),
          scene, "a feedback object ran a step")

# The meters filled as the work went on, and went with it.
for scene in ("Scene4", "Scene7"):
    run = load(scene)
    check(not run.obj("end", "feedbackmeter")["active"], scene, "the meter is gone at the end")

run = load("shaping")
meter = run.obj("half", "feedbackmeter")
fill = run.obj("half", "feedbackmeterfill")
check(meter["active"], "the meter shows while the handle is worked")
check(0.3 < fill["localScale"][0] < 0.7, "the meter half full half way, not", fill["localScale"][0])
check(not run.obj("shaped", "feedbackmeter")["active"], "the meter goes when the pot is done")

tapped, untouched = load("tapped"), load("untouched")
nudges = tapped.events("tween", obj="machine", kind="rotate", op="begin")
check(len(nudges) == 2, "two nudges of the machine button in 1.2 s of three taps, got", len(nudges))
check(tapped.count("sound", obj="feedbacksound", op="play") == 2, "the soft sound with each nudge")
a, b = tapped.snaps["after"], untouched.snaps["after"]
def level(snap):
    return {o["name"]: o for o in snap["objects"] if not o["name"].startswith("feedback")}
la, lb = level(a), level(b)
check(la.keys() == lb.keys(), "the same objects with and without the taps")
for name in la:
    check(la[name] == lb[name], "the taps changed", name)

run = load("loading")
pic = run.obj("loading", "LoadingKiln")
check(pic["sprite"]["collection"] == "scene3", "the loading screen shows Scene3's art, not", pic["sprite"])

# The pot changes at every tick of the shaping, and stands finished only
# after the last one. The meter counts the ticks (its fill is the share done).
STAGES = ("firstani", "secondani", "thirdani", "fourthani", "fifthani", "sixthani")
def seen(run, label, names):
    return [min(max(run.alpha(label, n), 0), 1) for n in names]
run = load("worked4")
labels = ["turning"] + [s["label"] for s in run.snapshots if s["label"][0] == "w"]
def ticks(label):
    meter = run.obj(label, "feedbackmeter")
    if run.find(label, "colorbox") is None:
        return 513
    return round(run.obj(label, "feedbackmeterfill")["localScale"][0] * 513) if meter["active"] else 0
done = [ticks(l) for l in labels]
check(done[-1] == 513 and 513 in done[:-1], "the shaping did not end within the run", done[-10:])
last = done.index(513)
for before, now, t0, t1 in zip(labels, labels[1:last + 1], done, done[1:last + 1]):
    check(t1 >= t0, "the meter went back", before, now)
    if FPS == 60:
        check(t1 == t0 + 1, "one tick per movement:", before, t0, now, t1)
    if t1 > t0:
        check(seen(run, now, STAGES) != seen(run, before, STAGES), "the pot did not change from", before, "to", now,
              "at tick", t1, seen(run, now, STAGES))
for label in labels[:last]:
    check(max(seen(run, label, STAGES[:5])) > 0, "the pot looks finished early, at", label)
check(seen(run, labels[last], STAGES) == [0, 0, 0, 0, 0, 1], "the finished pot", seen(run, labels[last], STAGES))

# The glaze shines more with every rub, and fully at the fiftieth.
run = load("worked7")
labels = ["tool-offered"] + [s["label"] for s in run.snapshots if s["label"][0] == "r"]
rubs = [run.behaviour(l, "Scene7", "s7")["toolcounter"] for l in labels]
check(rubs[-1] == 50, "the rubbing did not end within the run", rubs[-5:])
check(not run.obj("tool-offered", "feedbackshine")["active"], "the shine before the first rub")
def shine(label):
    o = run.obj(label, "feedbackshine")
    return [o["sprite"]["color"][3], o["localScale"][0]]
for before, now, n0, n1 in zip(labels, labels[1:], rubs, rubs[1:]):
    if FPS == 60 and n0 < 50:
        check(n1 == n0 + 1, "one rub per movement:", before, n0, now, n1)
    if n1 > n0:
        check(run.obj(now, "feedbackshine")["active"], "no shine at", now)
        if n0 > 0:
            check(all(b > a for a, b in zip(shine(before), shine(now))), "the shine did not grow from", before, "to", now)
at_end = labels[rubs.index(50)]
check(near(shine(at_end), [1, run.obj(at_end, "traylayer")["localScale"][0]]), "the finished glaze's shine", shine(at_end))
check(run.obj(at_end, "feedbackshine")["sprite"]["order"] == run.obj(at_end, "traylayer")["sprite"]["order"] + 1,
      "the shine not just in front of the glaze")
PY
