#!/usr/bin/env bash
# Leaving Scene2. The next button is inactive until the first bowl drop, and
# from then on leaves at any point through the loading screen with "Scene3"
# stored. The home button goes straight to the start scene, writing
# "load scene1" after the load was asked for and before the scene changes.
# The other scenes are stand-ins here, so that only Scene2's part is tested.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"
standin_assets Scene2

# The first load up to the bowl drop, used by several runs.
first_load='until step objD 15
drag @obj -5.6 -2.2 0.6
until step objD
drag @obj -5.6 -2.2 0.6
until step bowlD
drag @bowl 4.0 -0.2 0.8'

# next, before it is there: its place does nothing while the camera is at the pile.
standin_run next-early 'until step objD 15
tap 4.36 -3.6
wait 0.5
dump still-here'
# next, right after the first drop while the bowl tips; in the middle of the
# second load's scoop; and after the truck has gone.
standin_run next-tipping "$first_load
until step bowlmove1
tap @next
until scene loading"
standin_run next-scooping "$first_load
until step objD 15
drag @obj -5.6 -2.2 0.6
until step objmove2
tap @next
until scene loading"
standin_run next-end "$(cat "$src/assets/play/Scene2.play")
tap @next
until scene loading"
# home, while the truck drives in and after the first load.
standin_run home-arriving 'wait 1
tap @home
until scene scene1'
standin_run home-later "$first_load
until step objD 15
tap @home
until scene scene1"

playcheck <<'PY'
from playcheck import load, check

run = load("next-early")
check(not run.events("step", step="next"), "next answered before it was shown")
check([s["scene"] for s in run.snapshots] == ["Scene2", "Scene2"], "scene changed")

for name in ("next-tipping", "next-scooping", "next-end"):
    run = load(name)
    nexts = run.where("step", step="next")
    scenes = [(i, run.trace[i]["name"]) for i in run.where("scene")]
    check(len(nexts) == 1, name, "next steps", len(nexts))
    check([s for _, s in scenes] == ["Scene2", "loading"], name, "scenes", scenes)
    check(scenes[1][0] > nexts[0], name, "loading started before next")
    end = run.snapshots[-1]
    check(end["scene"] == "loading", name, end["scene"])
    check(end["loading"]["SceneName"] == "Scene3" and end["loading"]["loading_bool"] is False, name, end["loading"])
    errors = run.errors()
    check(not errors, name, errors)

for name in ("home-arriving", "home-later"):
    run = load(name)
    order = [(e["ev"], e.get("step") or e.get("msg") or e.get("name")) for e in run.trace
             if (e["ev"] == "step" and e["step"] == "homebuton") or e["ev"] == "scene"
             or (e["ev"] == "log" and e["msg"] == "load scene1")]
    check(order == [("scene", "Scene2"), ("step", "homebuton"), ("log", "load scene1"), ("scene", "scene1")],
          name, order)
    step = run.events("step", step="homebuton")[0]
    line = run.events("log", msg="load scene1")[0]
    check(line["frame"] == step["frame"] and line["level"] == "info", name, "log line", line)
    end = run.snapshots[-1]
    check(end["scene"] == "scene1", name, end["scene"])
    check(end["loading"]["SceneName"] in ("", None) and end["loading"]["loading_bool"] is False, name, end["loading"])
print("scene2 leaving: ok")
PY
