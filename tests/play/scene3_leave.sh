#!/usr/bin/env bash
# Leaving Scene3, and coming into it. The next button is out of sight until
# the level's end, and then leaves through the loading screen with "Scene4"
# stored, while the pour's fade is still running. The home button goes
# straight to the start scene at any point, storing nothing. Stand-in scenes
# are used there, so that only Scene3's part is tested. Then the real chain:
# Scene2's next button leads through the loading screen into Scene3, whose
# tool comes in.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"
standin_assets Scene3

# next before it is there: its resting place does nothing.
standin_run next-early 'until step objectD 5
tap 4.98 -1.3
wait 0.5
dump still-here'
standin_run next-end "$(cat "$src/assets/play/Scene3.play")
tap @next
until scene loading"
# home while the tool comes in, and while the machine works.
standin_run home-arriving 'wait 0.5
tap @home
until scene scene1'
standin_run home-machine "$(sed -n '/^until step objectD/,/^tap @machine/p' "$src/assets/play/Scene3.play")
wait 1
tap @home
until scene scene1"

# The real chain, from the end of Scene2.
kiln_run chain --scene Scene2 --script - <<SCRIPT
$(cat "$src/assets/play/Scene2.play")
tap @next
until scene Scene3 15
until step objectD 5
SCRIPT

playcheck <<'PY'
from playcheck import load, check

def no_errors(name, run):
    errors = run.errors()
    check(not errors, name, errors)

run = load("next-early")
check(not run.events("step", step="next"), "next answered before it came")
check([s["scene"] for s in run.snapshots] == ["Scene3", "Scene3"], "scene changed")

run = load("next-end")
trace = run.trace
nexts = run.where("step", step="next")
scenes = [(i, trace[i]["name"]) for i in run.where("scene")]
check(len(nexts) == 1 and [s for _, s in scenes] == ["Scene3", "loading"], "next-end", nexts, scenes)
check(scenes[1][0] > nexts[0], "loading started before next")
check(trace[nexts[0]]["t"] > run.times("nexteffect")[0], "next pressed before the end")
end = run.snapshots[-1]
check(end["scene"] == "loading", end["scene"])
check(end["loading"]["SceneName"] == "Scene4" and end["loading"]["loading_bool"] is False, end["loading"])
no_errors("next-end", run)

for name in ("home-arriving", "home-machine"):
    run = load(name)
    scenes = run.scenes()
    check(scenes == ["Scene3", "scene1"], name, scenes)
    check(run.count("step", step="homebuton") == 1, name, "homebuton")
    end = run.snapshots[-1]
    check(end["scene"] == "scene1", name, end["scene"])
    check(end["loading"]["SceneName"] in ("", None) and end["loading"]["loading_bool"] is False, name, end["loading"])
    no_errors(name, run)
run = load("home-machine")
check(run.events("step", step="machinebtn"), "the machine was not running")

run = load("chain")
scenes = run.scenes()
check(scenes == ["Scene2", "loading", "Scene3"], "chain", scenes)
check(run.snapshots[-1]["scene"] == "Scene3", "chain end", run.snapshots[-1]["scene"])
check(run.events("step", obj="Scene3", step="objectD"), "Scene3 did not start")
# Started straight in Scene2, the run has no ad manager, which the loading screen reports.
errors = run.events("log", level="error", scene="Scene3")
check(not errors, "chain", errors)
print("scene3 leaving: ok")
PY
