#!/usr/bin/env bash
# Leaving Scene4. The next button waits out of sight until the end, so its
# place does nothing before; once it has bounced in it leads through the
# loading screen with "Scene5" stored. The home button goes straight to the
# start scene, while scooping and while shaping, leaving the loading screen's
# slots alone. Other scenes are stand-ins here, so that only Scene4's part is
# tested. Last, where Scene3 and its play script exist, Scene3's next button
# leads through the real loading screen into Scene4.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"
standin_assets Scene4

standin_run next-early 'until step objD 15
tap 1.17 -0.54
wait 0.5
dump still-here'
standin_run next-end "$(cat "$src/assets/play/Scene4.play")
tap @next
until scene loading"
standin_run home-scooping 'until step objD 15
drag @obj -1.4 -2.0 0.6
until step objD
tap @home
until scene scene1'
standin_run home-shaping "$(sed -n '1,/^tap @plate/p' "$src/assets/play/Scene4.play")
until step platebtn
press @colorbox
move 5.08 0.3 0.5
release
tap @home
until scene scene1"

playcheck <<'PY'
from playcheck import load, check

def no_errors(name, run):
    errors = run.errors()
    check(not errors, name, errors)

run = load("next-early")
check(not run.events("step", step="next"), "next answered before it was shown")
check([s["scene"] for s in run.snapshots] == ["Scene4", "Scene4"], "scene changed")

run = load("next-end")
snaps = run.snapshots
no_errors("next-end", run)
nexts = run.where("step", step="next")
scenes = [(i, run.trace[i]["name"]) for i in run.where("scene")]
check(len(nexts) == 1, "next steps", len(nexts))
check([s for _, s in scenes] == ["Scene4", "loading"] and scenes[1][0] > nexts[0], "scenes", scenes)
check(snaps[-1]["loading"]["SceneName"] == "Scene5" and snaps[-1]["loading"]["loading_bool"] is False,
      "slots", snaps[-1]["loading"])

for name in ("home-scooping", "home-shaping"):
    run = load(name)
    snaps = run.snapshots
    no_errors(name, run)
    order = [e.get("step") or e.get("name") for e in run.trace
             if (e["ev"] == "step" and e["step"] == "homebuton") or e["ev"] == "scene"]
    check(order == ["Scene4", "homebuton", "scene1"], name, order)
    check(snaps[-1]["loading"]["SceneName"] in ("", None), name, snaps[-1]["loading"])
print("scene4 leaving: ok")
PY

# The chain from Scene3, once that level is there.
if [[ -f "$src/assets/scenes/Scene3.json" && -f "$src/assets/play/Scene3.play" ]]; then
    kiln_run chain --assets "$src/assets" --scene Scene3 --script - <<EOF2
$(cat "$src/assets/play/Scene3.play")
tap @next
until scene loading 10
until scene Scene4 10
until step objD 15
EOF2
    playcheck <<'PY'
from playcheck import load
scenes = load("chain").scenes()
if scenes != ["Scene3", "loading", "Scene4"]:
    raise SystemExit("FAIL: chain " + str(scenes))
print("scene3 -> loading -> scene4: ok")
PY
else
    echo "scene3 -> scene4: Scene3 is not there yet; chain not checked"
fi
