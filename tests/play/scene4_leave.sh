#!/usr/bin/env bash
# Leaving Scene4. The next button waits out of sight until the end, so its
# place does nothing before; once it has bounced in it leads through the
# loading screen with "Scene5" stored. The home button goes straight to the
# start scene, while scooping and while shaping, leaving the loading screen's
# slots alone. Other scenes are stand-ins here, so that only Scene4's part is
# tested. Last, where Scene3 and its play script exist, Scene3's next button
# leads through the real loading screen into Scene4.
set -euo pipefail
kiln=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mkdir -p "$tmp/assets/scenes"
cp "$src/assets/scenes/Scene4.json" "$tmp/assets/scenes/"
[[ -d "$src/assets/sounds" ]] && ln -s "$src/assets/sounds" "$tmp/assets/sounds"
for s in loading scene1; do echo "{\"scene\": \"$s\", \"objects\": []}" >"$tmp/assets/scenes/$s.json"; done

run() {  # name, script
    "$kiln" --headless --assets "$tmp/assets" --scene Scene4 --script - \
            --trace "$tmp/$1.trace" --dump "$tmp/$1.json" <<<"$2"
}

run next-early 'until step objD 15
tap 1.17 -0.54
wait 0.5
dump still-here'
run next-end "$(cat "$src/assets/play/Scene4.play")
tap @next
until scene loading"
run home-scooping 'until step objD 15
drag @obj -1.4 -2.0 0.6
until step objD
tap @home
until scene scene1'
run home-shaping "$(sed -n '1,/^tap @plate/p' "$src/assets/play/Scene4.play")
until step platebtn
press @colorbox
move 5.08 0.3 0.5
release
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

def no_errors(name, trace):
    errors = [e for e in trace if e["ev"] == "log" and e["level"] == "error"]
    check(not errors, name, errors)

trace, snaps = load("next-early")
check(not [e for e in trace if e["ev"] == "step" and e["step"] == "next"], "next answered before it was shown")
check([s["scene"] for s in snaps] == ["Scene4", "Scene4"], "scene changed")

trace, snaps = load("next-end")
no_errors("next-end", trace)
nexts = [i for i, e in enumerate(trace) if e["ev"] == "step" and e["step"] == "next"]
scenes = [(i, e["name"]) for i, e in enumerate(trace) if e["ev"] == "scene"]
check(len(nexts) == 1, "next steps", len(nexts))
check([s for _, s in scenes] == ["Scene4", "loading"] and scenes[1][0] > nexts[0], "scenes", scenes)
check(snaps[-1]["loading"]["SceneName"] == "Scene5" and snaps[-1]["loading"]["loading_bool"] is False,
      "slots", snaps[-1]["loading"])

for name in ("home-scooping", "home-shaping"):
    trace, snaps = load(name)
    no_errors(name, trace)
    order = [e.get("step") or e.get("name") for e in trace
             if (e["ev"] == "step" and e["step"] == "homebuton") or e["ev"] == "scene"]
    check(order == ["Scene4", "homebuton", "scene1"], name, order)
    check(snaps[-1]["loading"]["SceneName"] in ("", None), name, snaps[-1]["loading"])
print("scene4 leaving: ok")
PY

# The chain from Scene3, once that level is there.
if [[ -f "$src/assets/scenes/Scene3.json" && -f "$src/assets/play/Scene3.play" ]]; then
    "$kiln" --headless --assets "$src/assets" --scene Scene3 --script - --trace "$tmp/chain.trace" <<EOF2
$(cat "$src/assets/play/Scene3.play")
tap @next
until scene loading 10
until scene Scene4 10
until step objD 15
EOF2
    python3 - "$tmp/chain.trace" <<'PY'
import json, sys
trace = [json.loads(l) for l in open(sys.argv[1])]
scenes = [e["name"] for e in trace if e["ev"] == "scene"]
if scenes != ["Scene3", "loading", "Scene4"]:
    raise SystemExit("FAIL: chain " + str(scenes))
print("scene3 -> loading -> scene4: ok")
PY
else
    echo "scene3 -> scene4: Scene3 is not there yet; chain not checked"
fi
