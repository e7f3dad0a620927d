#!/usr/bin/env bash
# Scanning ("ScanOn" in the store): one switch plays.
#   - Scene2 played with the space bar alone, pressed as the level offers each
#     action (the keys' own play script with every key a space), goes through
#     its three loads into the loading screen.
#   - In Scene7 a press on the bare floor is the switch: it presses the one
#     button open. Then, with the colours awake, the focus steps by itself
#     every 1.5 s of game time; a press on another button touches nothing
#     there, but acts on what the focus is on.
#   - Without "ScanOn" a press on the floor does nothing, and the focus stays.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

scan() { printf 'kiln-prefs 1\nFirstTimeGamePlay=1\nScanOn=1\n' >"$tmp/$1.prefs"; }
scan s2
sed 's/^key return/key space/' "$src/assets/play/keys/Scene2.play" >"$tmp/s2.play"
kiln_run s2 --prefs "$tmp/s2.prefs" --scene Scene2 --script "$tmp/s2.play"

s7='wait 0.5
tap 5 -3
until step nextBtnfalse
wait 5
dump pressed
tap @backbtn
wait 1
dump after'
scan s7
kiln_run s7 --prefs "$tmp/s7.prefs" --scene Scene7 --script - <<<"$s7"
printf 'kiln-prefs 1\nFirstTimeGamePlay=1\n' >"$tmp/off.prefs"
kiln_run off --prefs "$tmp/off.prefs" --scene Scene7 --script - <<<"wait 0.5
tap 5 -3
wait 5
dump after"

playcheck <<'PY'
from playcheck import load, check, FPS
s2 = load("s2")
check(not s2.errors(), "Scene2: error lines", s2.errors())
check("loading" in s2.scenes(), "Scene2 played with the space bar alone never reached the loading screen", s2.scenes())
check(s2.count("focus") > 0, "Scene2: the focus never showed")

s7 = load("s7")
check(not s7.errors(), "Scene7: error lines", s7.errors())
level = [e["step"] for e in s7.events("step", obj="Scene7", behaviour="s7") if e["step"] not in ("beltstop1", "beltstop2")]
check(level[:2] == ["nextbtn", "nextBtnfalse"], "the press on the floor pressed the one open button", level)
woke = s7.times("nextBtnfalse")[0]
pressed = s7.t("pressed")
steps = [e for e in s7.events("focus") if woke < e["t"] <= pressed]
check(len(steps) >= 3, "the focus stepped by itself", steps)
gaps = [b["t"] - a["t"] for a, b in zip(steps, steps[1:])]
check(all(abs(g - 1.5) <= 1.5 / FPS for g in gaps), "a step every 1.5 s", gaps)
on = steps[-1]["obj"]
check(on != "backbtn", "the script presses beside the focus", on)
# What the focus was on is pressed, not the button under the press.
want = "items" if on.startswith("s") else on
after = [e for e in s7.events("step", obj="Scene7", behaviour="s7") if e["t"] > pressed]
check(after and after[0]["step"] == want, f"the press acted on {on}", after[:2])
if on.startswith("s"):
    check(after[0].get("arg") == int(on[1:]), f"colour {on[1:]} chosen", after[0])

off = load("off")
check(not off.errors(), "without scanning: error lines", off.errors())
check("nextbtn" not in off.steps("Scene7"), "without scanning a press on the floor pressed a button")
check(off.count("focus") == 0, "without scanning the focus showed by itself", off.events("focus"))
PY
