#!/usr/bin/env bash
# Leaving Scene6. The next button lies out of sight below the screen until
# the third pass is over; then it leads through the loading screen with
# "Scene7" stored. The home button goes straight to the start scene at any
# point, with no loading screen. The other scenes are stand-ins here, so that
# only Scene6's part is tested.
set -euo pipefail
kiln=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mkdir -p "$tmp/assets/scenes"
cp "$src/assets/scenes/Scene6.json" "$tmp/assets/scenes/"
[[ -d "$src/assets/sounds" ]] && ln -s "$src/assets/sounds" "$tmp/assets/sounds"
for s in loading scene1; do echo "{\"scene\": \"$s\", \"objects\": []}" >"$tmp/assets/scenes/$s.json"; done

run() {  # name, script
    "$kiln" --headless --assets "$tmp/assets" --scene Scene6 --script - \
            --trace "$tmp/$1.trace" --dump "$tmp/$1.json" <<<"$2"
}

# next, where it will stand, while the third pass has not ended.
run next-early 'until step itemDg 10
tap 6.566374 -2.328708
wait 0.5
dump still-here'
run next-end "$(cat "$src/assets/play/Scene6.play")
tap @next
until scene loading"
# home while the part rides in, and while the drill drills.
run home-arriving 'wait 0.5
tap @home
until scene scene1'
run home-drilling 'until step itemDg 10
drag @item1 -1.76 -1.54 0.8
until step objD
drag @obj -1.78 -1.6 0.6
wait 1
tap @home
until scene scene1
wait 3'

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

def errors(trace):
    return [e for e in trace if e["ev"] == "log" and e["level"] == "error"]

trace, snaps = load("next-early")
check(not [e for e in trace if e["ev"] == "step" and e["step"] == "next"], "next answered before it was in")
check([s["scene"] for s in snaps] == ["Scene6", "Scene6"], "scene changed")

trace, snaps = load("next-end")
nexts = [i for i, e in enumerate(trace) if e["ev"] == "step" and e["step"] == "next"]
scenes = [(i, e["name"]) for i, e in enumerate(trace) if e["ev"] == "scene"]
check(len(nexts) == 1, "next steps", len(nexts))
check([s for _, s in scenes] == ["Scene6", "loading"] and scenes[1][0] > nexts[0], "scenes", scenes)
end = snaps[-1]
check(end["loading"]["SceneName"] == "Scene7" and end["loading"]["loading_bool"] is False, end["loading"])
check(not errors(trace), "next-end", errors(trace))

for name in ("home-arriving", "home-drilling"):
    trace, snaps = load(name)
    order = [(e["ev"], e.get("step") or e.get("name")) for e in trace
             if (e["ev"] == "step" and e["step"] == "homebuton") or e["ev"] == "scene"]
    check(order == [("scene", "Scene6"), ("step", "homebuton"), ("scene", "scene1")], name, order)
    end = snaps[-1]
    check(end["scene"] == "scene1", name, end["scene"])
    check(end["loading"]["SceneName"] in ("", None) and end["loading"]["loading_bool"] is False, name, end["loading"])
    check(not errors(trace), name, errors(trace))
    # The drill's pending stop dies with the scene: nothing of Scene6 runs later.
    t_home = next(e["t"] for e in trace if e["ev"] == "step" and e["step"] == "homebuton")
    late = [e for e in trace if e["ev"] == "step" and e["t"] > t_home and e["obj"] == "Scene6"]
    check(not late, name, "steps after leaving", late)
print("scene6 leaving: ok")
PY
