#!/usr/bin/env bash
# Leaving Scene7. The next button is out of sight until the level's end, and
# then leads through the loading screen with "Scene8" stored; the home button
# goes straight to the start scene at any point (here on the colour board and
# while the tool rubs). And Scene6's next button leads into Scene7 through the
# loading screen, once Scene6 is in the game.
set -euo pipefail
kiln=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

run() {  # name, first scene, script
    "$kiln" --headless --scene "$2" --script - --trace "$tmp/$1.trace" --dump "$tmp/$1.json" <<<"$3"
}
play=$(cat "$src/assets/play/Scene7.play")

# next, where it will stand, before the end: nothing there.
run next-early Scene7 'wait 0.5
tap 3.2 -0.3
wait 0.5
dump still-here'
run next-end Scene7 "$play
tap @next
until scene loading"
run home-board Scene7 'wait 0.5
tap @home
until scene scene1'
run home-rubbing Scene7 "$(sed -n '1,/^press @tool/p' "$src/assets/play/Scene7.play")
move 0.0 -0.9 0.3
release
tap @home
until scene scene1"
chain=0
if [[ -f "$src/assets/play/Scene6.play" && -f "$src/assets/scenes/Scene6.json" ]]; then
    chain=1
    run chain Scene6 "$(cat "$src/assets/play/Scene6.play")
tap @next
until scene Scene7 20
wait 0.5
dump arrived"
fi

python3 - "$tmp" "$chain" <<'PY'
import json, sys, os
d, chain = sys.argv[1], sys.argv[2] == "1"

def load(name):
    trace = [json.loads(l) for l in open(os.path.join(d, name + ".trace"))]
    snaps = json.load(open(os.path.join(d, name + ".json")))
    return trace, snaps

def check(cond, *what):
    if not cond:
        raise SystemExit("FAIL: " + " ".join(str(w) for w in what))

def scenes(trace):
    return [e["name"] for e in trace if e["ev"] == "scene"]

# Without the menu there is no ad manager for the loading screen to ask.
def errors(trace):
    return [e for e in trace if e["ev"] == "log" and e["level"] == "error"
            and e["msg"] != "LoadingScene: no ad manager (MobAdsNetwork) alive"]

trace, snaps = load("next-early")
check(not [e for e in trace if e["ev"] == "step" and e["step"] == "next"], "next answered before the end")
check(scenes(trace) == ["Scene7"], "scene changed", scenes(trace))

trace, snaps = load("next-end")
nexts = [i for i, e in enumerate(trace) if e["ev"] == "step" and e["step"] == "next"]
check(len(nexts) == 1 and scenes(trace) == ["Scene7", "loading"], "next-end", scenes(trace), nexts)
end = snaps[-1]
check(end["loading"]["SceneName"] == "Scene8" and end["loading"]["loading_bool"] is False, end["loading"])
check(not errors(trace), "next-end", errors(trace))

for name in ("home-board", "home-rubbing"):
    trace, snaps = load(name)
    check(scenes(trace) == ["Scene7", "scene1"], name, scenes(trace))
    check([e["step"] for e in trace if e["ev"] == "step" and e["step"] in ("homebuton", "next")] == ["homebuton"], name)
    check(snaps[-1]["loading"]["SceneName"] in ("", None), name, snaps[-1]["loading"])
    check(not errors(trace), name, errors(trace))

if chain:
    trace, snaps = load("chain")
    check(scenes(trace)[-2:] == ["loading", "Scene7"], "chain scenes", scenes(trace))
    check(not errors(trace), "chain", errors(trace))
    arrived = {o["name"]: o for o in snaps[-1]["objects"]}
    check("Scene7" in arrived and arrived["Scene7"]["behaviours"][0]["type"] == "s7", "Scene7 not started")
    print("scene7 leaving: ok")
else:
    print("scene7 leaving: ok (Scene6 not in the game yet: the chain into Scene7 is not checked)")
PY
