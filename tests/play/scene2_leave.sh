#!/usr/bin/env bash
# Leaving Scene2. The next button is inactive until the first bowl drop, and
# from then on leaves at any point through the loading screen with "Scene3"
# stored. The home button goes straight to the start scene, writing
# "load scene1" after the load was asked for and before the scene changes.
# The other scenes are stand-ins here, so that only Scene2's part is tested.
set -euo pipefail
kiln=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mkdir -p "$tmp/assets/scenes"
cp "$src/assets/scenes/Scene2.json" "$tmp/assets/scenes/"
[[ -d "$src/assets/sounds" ]] && ln -s "$src/assets/sounds" "$tmp/assets/sounds"
for s in loading scene1; do echo "{\"scene\": \"$s\", \"objects\": []}" >"$tmp/assets/scenes/$s.json"; done

# The first load up to the bowl drop, used by several runs.
first_load='until step objD 15
drag @obj -5.6 -2.2 0.6
until step objD
drag @obj -5.6 -2.2 0.6
until step bowlD
drag @bowl 4.0 -0.2 0.8'

run() {  # name, script
    "$kiln" --headless --assets "$tmp/assets" --scene Scene2 --script - \
            --trace "$tmp/$1.trace" --dump "$tmp/$1.json" <<<"$2"
}

# next, before it is there: its place does nothing while the camera is at the pile.
run next-early 'until step objD 15
tap 4.36 -3.6
wait 0.5
dump still-here'
# next, right after the first drop while the bowl tips; in the middle of the
# second load's scoop; and after the truck has gone.
run next-tipping "$first_load
until step bowlmove1
tap @next
until scene loading"
run next-scooping "$first_load
until step objD 15
drag @obj -5.6 -2.2 0.6
until step objmove2
tap @next
until scene loading"
run next-end "$(cat "$src/assets/play/Scene2.play")
tap @next
until scene loading"
# home, while the truck drives in and after the first load.
run home-arriving 'wait 1
tap @home
until scene scene1'
run home-later "$first_load
until step objD 15
tap @home
until scene scene1"

python3 - "$tmp" <<'PY'
import json, sys, os
d = sys.argv[1]

def load(name):
    trace = [json.loads(l) for l in open(os.path.join(d, name + ".trace"))]
    snaps = json.load(open(os.path.join(d, name + ".json")))
    return trace, snaps

def check(cond, *what):
    if not cond:
        raise SystemExit("FAIL: " + " ".join(str(w) for w in what))

trace, snaps = load("next-early")
check(not [e for e in trace if e["ev"] == "step" and e["step"] == "next"], "next answered before it was shown")
check([s["scene"] for s in snaps] == ["Scene2", "Scene2"], "scene changed")

for name in ("next-tipping", "next-scooping", "next-end"):
    trace, snaps = load(name)
    nexts = [i for i, e in enumerate(trace) if e["ev"] == "step" and e["step"] == "next"]
    scenes = [(i, e["name"]) for i, e in enumerate(trace) if e["ev"] == "scene"]
    check(len(nexts) == 1, name, "next steps", len(nexts))
    check([s for _, s in scenes] == ["Scene2", "loading"], name, "scenes", scenes)
    check(scenes[1][0] > nexts[0], name, "loading started before next")
    end = snaps[-1]
    check(end["scene"] == "loading", name, end["scene"])
    check(end["loading"]["SceneName"] == "Scene3" and end["loading"]["loading_bool"] is False, name, end["loading"])
    errors = [e for e in trace if e["ev"] == "log" and e["level"] == "error"]
    check(not errors, name, errors)

for name in ("home-arriving", "home-later"):
    trace, snaps = load(name)
    order = [(e["ev"], e.get("step") or e.get("msg") or e.get("name")) for e in trace
             if (e["ev"] == "step" and e["step"] == "homebuton") or e["ev"] == "scene"
             or (e["ev"] == "log" and e["msg"] == "load scene1")]
    check(order == [("scene", "Scene2"), ("step", "homebuton"), ("log", "load scene1"), ("scene", "scene1")],
          name, order)
    step = next(e for e in trace if e["ev"] == "step" and e["step"] == "homebuton")
    line = next(e for e in trace if e["ev"] == "log" and e["msg"] == "load scene1")
    check(line["frame"] == step["frame"] and line["level"] == "info", name, "log line", line)
    end = snaps[-1]
    check(end["scene"] == "scene1", name, end["scene"])
    check(end["loading"]["SceneName"] in ("", None) and end["loading"]["loading_bool"] is False, name, end["loading"])
print("scene2 leaving: ok")
PY
