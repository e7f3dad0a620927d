#!/usr/bin/env bash
# What the game says back to a child, and that it never changes the play:
# every level's play script runs the steps its recording ran, at the same
# times, with the end-of-level confetti once; a press on Scene3's machine
# button before its turn nudges the button and plays the soft sound, at
# most once a second, and leaves every field of the level as it was; the
# shaping's and the rubbing's meters fill to the end and go; the loading
# screen shows the coming level's picture.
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
PY
