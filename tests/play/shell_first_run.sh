#!/usr/bin/env bash
# From a fresh store: the logo plays, the privacy panel is up and no ad client
# operation runs until the player taps OK; then the banner shows, and play goes
# through the loading screen (no interstitial) into Scene2. A second start
# with the same store logs "2nd Time Play", stores ConsentSet and initialises
# before the banner. The back key asks before quitting.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

kiln_run first --prefs "$tmp/prefs" --script - <<'SCRIPT'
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

kiln_run second --prefs "$tmp/prefs" --script - <<'SCRIPT'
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

playcheck <<'PY'
from playcheck import load

r = load("first")
s, obj, logs = r.snaps, r.obj, r.logs
panel = s["panel"]
assert obj("panel", "PrivacyPopup")["active"], "the panel is up on the first start"
assert panel["prefs"] == {}, panel["prefs"]
assert panel["ads"]["initialized"] is False and panel["ads"]["banners"] == []
tap = r.events("step", step="PrivacyOkay")[0]
before = [e for e in r.events("ad") if e["frame"] <= tap["frame"] and e["t"] < tap["t"]]
assert not before, ("ad client used before consent", before[:3])
assert "1st Time Play" in logs() and "2nd Time Play" not in logs()
conf = s["confirmed"]
assert not obj("confirmed", "PrivacyPopup")["active"]
assert conf["prefs"] == {"FirstTimeGamePlay": 1}, conf["prefs"]
drawn = [b for b in conf["ads"]["banners"] if b["loaded"] and b["visible"]]
assert [b["size"] for b in drawn] == ["banner", "mediumRectangle"], drawn
assert s["loading"]["loading"]["SceneName"] == "Scene2"
assert s["end"]["scene"] == "Scene2"
assert "Ads Play" not in logs(), "the pass from the menu shows no interstitial"
assert s["end"]["ads"]["showing"] is None

r = load("second")
s, obj = r.snaps, r.obj
l = r.logs()
assert "2nd Time Play" in l and "1st Time Play" not in l
assert s["end"]["prefs"].get("ConsentSet") == 1, s["end"]["prefs"]
ops = r.events("ad")
assert ops and ops[0]["op"] == "initialize", ops[:2]
assert l.count("Exit Button Pressed") == 2, l
assert obj("asking", "ExitPopBg")["active"] and not obj("asking", "play")["active"]
assert not obj("stayed", "ExitPopBg")["active"] and obj("stayed", "play")["active"]
# No banner over the dimmed dialog; they come back when it closes.
def shown(label):
    return [b["size"] for b in s[label]["ads"]["banners"] if b["loaded"] and b["visible"]]
assert shown("asking") == [], shown("asking")
assert shown("stayed") == ["banner", "mediumRectangle"], shown("stayed")
assert r.events("quit"), "yes quits"
PY
