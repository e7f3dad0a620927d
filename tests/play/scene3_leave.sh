#!/usr/bin/env bash
# Leaving Scene3, and coming into it. The next button is out of sight until
# the level's end, and then leaves through the loading screen with "Scene4"
# stored, while the pour's fade is still running. The home button goes
# straight to the start scene at any point, storing nothing. Stand-in scenes
# are used there, so that only Scene3's part is tested. Then the real chain:
# Scene2's next button leads through the loading screen into Scene3, whose
# tool comes in.
set -euo pipefail
kiln=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mkdir -p "$tmp/assets/scenes"
cp "$src/assets/scenes/Scene3.json" "$tmp/assets/scenes/"
[[ -d "$src/assets/sounds" ]] && ln -s "$src/assets/sounds" "$tmp/assets/sounds"
for s in loading scene1; do echo "{\"scene\": \"$s\", \"objects\": []}" >"$tmp/assets/scenes/$s.json"; done

run() {  # name, script
    "$kiln" --headless --assets "$tmp/assets" --scene Scene3 --script - \
            --trace "$tmp/$1.trace" --dump "$tmp/$1.json" <<<"$2"
}

# next before it is there: its resting place does nothing.
run next-early 'until step objectD 5
tap 4.98 -1.3
wait 0.5
dump still-here'
run next-end "$(cat "$src/assets/play/Scene3.play")
tap @next
until scene loading"
# home while the tool comes in, and while the machine works.
run home-arriving 'wait 0.5
tap @home
until scene scene1'
run home-machine "$(sed -n '/^until step objectD/,/^tap @machine/p' "$src/assets/play/Scene3.play")
wait 1
tap @home
until scene scene1"

# The real chain, from the end of Scene2.
"$kiln" --headless --scene Scene2 --script - --trace "$tmp/chain.trace" --dump "$tmp/chain.json" <<SCRIPT
$(cat "$src/assets/play/Scene2.play")
tap @next
until scene Scene3 15
until step objectD 5
SCRIPT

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

def no_errors(name, trace):
    errors = [e for e in trace if e["ev"] == "log" and e["level"] == "error"]
    check(not errors, name, errors)

trace, snaps = load("next-early")
check(not [e for e in trace if e["ev"] == "step" and e["step"] == "next"], "next answered before it came")
check([s["scene"] for s in snaps] == ["Scene3", "Scene3"], "scene changed")

trace, snaps = load("next-end")
nexts = [i for i, e in enumerate(trace) if e["ev"] == "step" and e["step"] == "next"]
scenes = [(i, e["name"]) for i, e in enumerate(trace) if e["ev"] == "scene"]
check(len(nexts) == 1 and [s for _, s in scenes] == ["Scene3", "loading"], "next-end", nexts, scenes)
check(scenes[1][0] > nexts[0], "loading started before next")
check(trace[nexts[0]]["t"] > next(e["t"] for e in trace if e["ev"] == "step" and e["step"] == "nexteffect"),
      "next pressed before the end")
end = snaps[-1]
check(end["scene"] == "loading", end["scene"])
check(end["loading"]["SceneName"] == "Scene4" and end["loading"]["loading_bool"] is False, end["loading"])
no_errors("next-end", trace)

for name in ("home-arriving", "home-machine"):
    trace, snaps = load(name)
    scenes = [e["name"] for e in trace if e["ev"] == "scene"]
    check(scenes == ["Scene3", "scene1"], name, scenes)
    check(sum(1 for e in trace if e["ev"] == "step" and e["step"] == "homebuton") == 1, name, "homebuton")
    end = snaps[-1]
    check(end["scene"] == "scene1", name, end["scene"])
    check(end["loading"]["SceneName"] in ("", None) and end["loading"]["loading_bool"] is False, name, end["loading"])
    no_errors(name, trace)
trace, _ = load("home-machine")
check(any(e["ev"] == "step" and e["step"] == "machinebtn" for e in trace), "the machine was not running")

trace, snaps = load("chain")
scenes = [e["name"] for e in trace if e["ev"] == "scene"]
check(scenes == ["Scene2", "loading", "Scene3"], "chain", scenes)
check(snaps[-1]["scene"] == "Scene3", "chain end", snaps[-1]["scene"])
check(any(e["ev"] == "step" and e["obj"] == "Scene3" and e["step"] == "objectD" for e in trace), "Scene3 did not start")
# Started straight in Scene2, the run has no ad manager, which the loading screen reports.
no_errors("chain", [e for e in trace if e["scene"] == "Scene3"])
print("scene3 leaving: ok")
PY
