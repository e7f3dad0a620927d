#!/usr/bin/env bash
# Leaving Scene5. The next button waits above the view until the broken bowl
# is in the bin; then it bounces in and leads through the loading screen with
# "Scene6" stored. The home button goes straight to the start scene at any
# point, here while the line slides in and in the middle of a hammer test.
# The other scenes are stand-ins, so that only Scene5's part is tested.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"
standin_assets Scene5

# next, where it will stand, before it is there; and at the end.
standin_run next-early 'until step garbageDg 10
tap -1.38 -0.27
wait 0.5
dump still-here'
standin_run next-end "$(cat "$src/assets/play/Scene5.play")
tap @next
until scene loading"
# home, while the line slides in and while the hammer strikes.
standin_run home-sliding 'wait 1
tap @home
until scene scene1'
standin_run home-striking 'until step garbageDg 10
drag @item4 -4.05 1.2 0.8
until step itemD1 10
drag @item1 1.56 -0.95 0.8
until step stophammer 10
drag @hammer 1.0 0.7 0.6
until step firstcheck 5
tap @home
until scene scene1'

playcheck <<'PY'
from playcheck import load, check

run = load("next-early")
check(not run.events("step", step="next"), "next answered before it was shown")
check([s["scene"] for s in run.snapshots] == ["Scene5", "Scene5"], "scene changed")

run = load("next-end")
nexts = run.where("step", step="next")
scenes = [(i, run.trace[i]["name"]) for i in run.where("scene")]
check(len(nexts) == 1, "next steps", len(nexts))
check([s for _, s in scenes] == ["Scene5", "loading"] and scenes[1][0] > nexts[0], "scenes", scenes)
end = run.snapshots[-1]
check(end["scene"] == "loading" and end["loading"]["SceneName"] == "Scene6" and end["loading"]["loading_bool"] is False,
      end["scene"], end["loading"])
check(not run.errors(), "errors")

for name in ("home-sliding", "home-striking"):
    run = load(name)
    order = [(e["ev"], e.get("step") or e.get("name")) for e in run.trace
             if (e["ev"] == "step" and e["step"] == "homebuton") or e["ev"] == "scene"]
    check(order == [("scene", "Scene5"), ("step", "homebuton"), ("scene", "scene1")], name, order)
    end = run.snapshots[-1]
    check(end["scene"] == "scene1", name, end["scene"])
    check(end["loading"]["SceneName"] in ("", None) and end["loading"]["loading_bool"] is False, name, end["loading"])
print("scene5 leaving: ok")
PY
