#!/usr/bin/env bash
# Leaving Scene5. The next button waits above the view until the broken bowl
# is in the bin; then it bounces in and leads through the loading screen with
# "Scene6" stored. The home button goes straight to the start scene at any
# point, here while the line slides in and in the middle of a hammer test.
# The other scenes are stand-ins, so that only Scene5's part is tested.
set -euo pipefail
kiln=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mkdir -p "$tmp/assets/scenes"
cp "$src/assets/scenes/Scene5.json" "$tmp/assets/scenes/"
[[ -d "$src/assets/sounds" ]] && ln -s "$src/assets/sounds" "$tmp/assets/sounds"
for s in loading scene1; do echo "{\"scene\": \"$s\", \"objects\": []}" >"$tmp/assets/scenes/$s.json"; done

run() {  # name, script
    "$kiln" --headless --assets "$tmp/assets" --scene Scene5 --script - \
            --trace "$tmp/$1.trace" --dump "$tmp/$1.json" <<<"$2"
}

# next, where it will stand, before it is there; and at the end.
run next-early 'until step garbageDg 10
tap -1.38 -0.27
wait 0.5
dump still-here'
run next-end "$(cat "$src/assets/play/Scene5.play")
tap @next
until scene loading"
# home, while the line slides in and while the hammer strikes.
run home-sliding 'wait 1
tap @home
until scene scene1'
run home-striking 'until step garbageDg 10
drag @item4 -4.05 1.2 0.8
until step itemD1 10
drag @item1 1.56 -0.95 0.8
until step stophammer 10
drag @hammer 1.0 0.7 0.6
until step firstcheck 5
tap @home
until scene scene1'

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
check([s["scene"] for s in snaps] == ["Scene5", "Scene5"], "scene changed")

trace, snaps = load("next-end")
nexts = [i for i, e in enumerate(trace) if e["ev"] == "step" and e["step"] == "next"]
scenes = [(i, e["name"]) for i, e in enumerate(trace) if e["ev"] == "scene"]
check(len(nexts) == 1, "next steps", len(nexts))
check([s for _, s in scenes] == ["Scene5", "loading"] and scenes[1][0] > nexts[0], "scenes", scenes)
end = snaps[-1]
check(end["scene"] == "loading" and end["loading"]["SceneName"] == "Scene6" and end["loading"]["loading_bool"] is False,
      end["scene"], end["loading"])
check(not [e for e in trace if e["ev"] == "log" and e["level"] == "error"], "errors")

for name in ("home-sliding", "home-striking"):
    trace, snaps = load(name)
    order = [(e["ev"], e.get("step") or e.get("name")) for e in trace
             if (e["ev"] == "step" and e["step"] == "homebuton") or e["ev"] == "scene"]
    check(order == [("scene", "Scene5"), ("step", "homebuton"), ("scene", "scene1")], name, order)
    end = snaps[-1]
    check(end["scene"] == "scene1", name, end["scene"])
    check(end["loading"]["SceneName"] in ("", None) and end["loading"]["loading_bool"] is False, name, end["loading"])
print("scene5 leaving: ok")
PY
