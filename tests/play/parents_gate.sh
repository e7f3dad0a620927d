#!/usr/bin/env bash
# The rate link of the start menu goes through the parental gate: a short tap
# only says to hold the button, a wrong answer and leaving the gate open
# nothing, and the right answer opens the store's web page. The gate's
# opening and its answer are in the trace, and no banner shows while it is up.
set -euo pipefail
kiln=$1
here=$(dirname "$0")
python3 - "$kiln" "$here" <<'PY'
import atexit, os, shutil, sys, tempfile
sys.path.insert(0, sys.argv[2])
from parents_support import *
kiln = sys.argv[1]
tmp = tempfile.mkdtemp()
atexit.register(shutil.rmtree, tmp, ignore_errors=True)
prefs = os.path.join(tmp, "prefs")
store = "https://store.example/store/apps/details?id=org.kiln.game"

open(prefs, "w").write(CONSENTED)
r = run(kiln, MENU + "wait 1\npress @rateus\nwait 0.5\nrelease\nwait 0.3\ndump tapped\n", prefs)
assert "Parental gate: hold the button for 2 seconds; nothing opened" in r.logs(), r.logs()
assert r.obj("tapped", "HoldHint")["active"], "a short tap says how the button works"
assert not any(m.startswith("Parental gate: opened") for m in r.logs()) and r.urls() == []

for case, offset, after, line in [
        ("wrong", 1, "wait 0.5\n", "Parental gate: wrong answer; nothing opened"),
        ("leave", None, "tap @GateClose\nwait 0.5\n", "Parental gate: left; nothing opened"),
        ("right", 0, "wait 0.5\n", "Parental gate: right answer; MainMenu.btnRateUsClicked")]:
    open(prefs, "w").write(CONSENTED)
    if offset is None:
        target, answer = question(run(kiln, MENU + hold("rateus"), prefs))
        r = run(kiln, MENU + hold("rateus") + "dump asked\n" + after, prefs)
    else:
        target, r = through_gate(kiln, prefs, "rateus", after, offset)
    assert target == "MainMenu.btnRateUsClicked", target
    assert line in r.logs(), (case, r.logs())
    assert r.urls() == ([store] if case == "right" else []), (case, r.urls())
    assert not r.obj("end", "ParentalGate")["active"], case
    if case == "right":
        at = {e["ev"] + ":" + e.get("msg", e.get("url", "")): i for i, e in enumerate(r.trace)}
        opened = next(i for i, e in enumerate(r.trace) if e.get("msg", "").startswith("Parental gate: opened"))
        right = at["log:" + line]
        assert opened < right < at["url:" + store], "the gate opens, is answered, then the link opens"
    if case == "leave":
        drawn = [b for b in r.snaps["asked"]["ads"]["banners"] if b["loaded"] and b["visible"]]
        assert drawn == [], ("no banner over the gate", drawn)
        assert r.obj("asked", "ParentalGate")["active"]
        end = [b for b in r.snaps["end"]["ads"]["banners"] if b["loaded"] and b["visible"]]
        assert len(end) == 2, ("the banners come back", end)
PY
