#!/usr/bin/env bash
# From a fresh store: the logo plays, the privacy panel is up and no ad client
# operation runs until the player taps OK; then the banner shows, and play goes
# through the loading screen (no interstitial) into Scene2. A second start
# with the same store logs "2nd Time Play", stores ConsentSet and initialises
# before the banner. The back key asks before quitting.
set -euo pipefail
kiln=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$kiln" --headless --prefs "$tmp/prefs" --script - --dump "$tmp/first.json" --trace "$tmp/first.trace" <<'SCRIPT'
wait 4.5
dump panel
tap @PrivacyOk
wait 1
dump confirmed
tap @play
until scene loading 2
dump loading
until scene Scene2 6
SCRIPT

"$kiln" --headless --prefs "$tmp/prefs" --script - --dump "$tmp/second.json" --trace "$tmp/second.trace" <<'SCRIPT'
wait 4
key back 0.3
dump asking
tap @ExitNo
wait 0.3                # the press completes once the button has scaled back
dump stayed
key back
wait 0.3
tap @ExitYes
wait 1
SCRIPT

python3 - "$tmp" <<'PY'
import json, sys
tmp = sys.argv[1]
def load(n):
    snaps = {s["label"]: s for s in json.load(open(f"{tmp}/{n}.json"))}
    trace = [json.loads(l) for l in open(f"{tmp}/{n}.trace")]
    return snaps, trace
def obj(snap, name):
    for o in snap["objects"]:
        if o["name"] == name:
            return o
    raise AssertionError(name + " missing in " + snap["label"])
def logs(trace):
    return [e["msg"] for e in trace if e["ev"] == "log"]

s, t = load("first")
panel = s["panel"]
assert obj(panel, "PrivacyPopup")["active"], "the panel is up on the first start"
assert panel["prefs"] == {}, panel["prefs"]
assert panel["ads"]["initialized"] is False and panel["ads"]["banners"] == []
tap = next(e for e in t if e["ev"] == "step" and e.get("step") == "PrivacyOkay")
before = [e for e in t if e["ev"] == "ad" and e["frame"] <= tap["frame"] and e["t"] < tap["t"]]
assert not before, ("ad client used before consent", before[:3])
assert "1st Time Play" in logs(t) and "2nd Time Play" not in logs(t)
conf = s["confirmed"]
assert not obj(conf, "PrivacyPopup")["active"]
assert conf["prefs"] == {"FirstTimeGamePlay": 1}, conf["prefs"]
drawn = [b for b in conf["ads"]["banners"] if b["loaded"] and b["visible"]]
assert [b["size"] for b in drawn] == ["banner", "mediumRectangle"], drawn
assert s["loading"]["loading"]["SceneName"] == "Scene2"
assert s["end"]["scene"] == "Scene2"
assert "Ads Play" not in logs(t), "the pass from the menu shows no interstitial"
assert s["end"]["ads"]["showing"] is None

s, t = load("second")
l = logs(t)
assert "2nd Time Play" in l and "1st Time Play" not in l
assert s["end"]["prefs"].get("ConsentSet") == 1, s["end"]["prefs"]
ops = [e for e in t if e["ev"] == "ad"]
assert ops and ops[0]["op"] == "initialize", ops[:2]
assert l.count("Exit Button Pressed") == 2, l
assert obj(s["asking"], "ExitPopBg")["active"] and not obj(s["asking"], "play")["active"]
assert not obj(s["stayed"], "ExitPopBg")["active"] and obj(s["stayed"], "play")["active"]
assert any(e["ev"] == "quit" for e in t), "yes quits"
PY
