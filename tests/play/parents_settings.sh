#!/usr/bin/env bash
# The parents' corner, reached through the parental gate: each sound switch
# silences its own channel alone, and the language picks the voice lines'
# recordings, and the hints switch turns the idle hint hand off, the scanning
# switch turns scanning on; all are
# kept in the store, so a second start (a headless run
# with the same --prefs) plays the menu's music, Scene2's sound effects and
# its voice lines accordingly. A muted sound still plays, with "muted": true
# in the trace; a voice line in another language names its clip.
set -euo pipefail
kiln=$1
here=$(dirname "$0")
python3 - "$kiln" "$here" <<'PY'
import atexit, os, re, shutil, sys, tempfile
sys.path.insert(0, sys.argv[2])
from parents_support import *
kiln = sys.argv[1]
tmp = tempfile.mkdtemp()
atexit.register(shutil.rmtree, tmp, ignore_errors=True)
prefs = os.path.join(tmp, "prefs")
# The second start: the menu's music, then Scene2 until the first scoop is back.
# Then 7 s without a touch, in which a hint shows unless it is switched off.
play = MENU + "tap @play\nuntil scene Scene2 8\nuntil step objD 15\ndrag @obj -5.6 -2.2 0.6\nuntil step objD\nwait 7\n"

def kind(e):
    if e["obj"] == "bgsound":
        return "music"
    return "voice" if re.fullmatch(r"random\d+", e["obj"]) else "effects"

for switch, key, channel in [("MusicSwitch", "MusicOn", "music"), ("SoundSwitch", "SoundOn", "effects"),
                             ("VoiceSwitch", "VoiceOn", "voice"), ("LangDe", "Language", None),
                             ("HintsSwitch", "HintsOn", "hints")]:
    open(prefs, "w").write(CONSENTED)
    target, r = through_gate(kiln, prefs, "parents", f"dump corner\ntap @{switch}\nwait 0.5\ndump chosen\n")
    assert target == "ParentsCorner.open", target
    assert r.obj("corner", "ParentsCorner")["active"], "the right answer opens the corner"
    want = 1 if channel is None else 0
    assert r.snaps["chosen"]["prefs"].get(key) == want, (key, r.snaps["chosen"]["prefs"])
    assert f"{key}={want}" in open(prefs).read().split(), "kept in the store's file"

    second = run(kiln, play, prefs)
    sounds = [e for e in second.trace if e["ev"] == "sound" and e["op"] in ("play", "oneshot")]
    for k in ("music", "effects", "voice"):
        heard = [e for e in sounds if kind(e) == k]
        assert heard, (switch, k, "nothing of it played")
        muted = {bool(e.get("muted")) for e in heard}
        assert muted == {k == channel}, (switch, k, muted)
    voices = [e for e in sounds if kind(e) == "voice"]
    clips = {e.get("clip", "")[:3] for e in voices}
    assert clips == ({"de/"} if channel is None else {""}), (switch, clips)
    hints = [e for e in second.trace if e["ev"] == "hint"]
    assert bool(hints) == (channel != "hints"), (switch, "hints", hints)

# Scanning is off until a parent switches it on; the store keeps it (what it
# does in a level: scan_switch.sh).
open(prefs, "w").write(CONSENTED)
target, r = through_gate(kiln, prefs, "parents", "dump corner\ntap @ScanSwitch\nwait 0.5\ndump chosen\n")
assert r.obj("corner", "ScanSwitch")["sprite"]["name"] == "switch_off", r.obj("corner", "ScanSwitch")
assert r.obj("chosen", "ScanSwitch")["sprite"]["name"] == "switch_on", r.obj("chosen", "ScanSwitch")
assert r.snaps["chosen"]["prefs"].get("ScanOn") == 1, r.snaps["chosen"]["prefs"]
assert "ScanOn=1" in open(prefs).read().split(), "kept in the store's file"
PY
