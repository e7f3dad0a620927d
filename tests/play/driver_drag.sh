#!/usr/bin/env bash
# Drags the block with the scripted finger and checks the snapshots: it follows
# the finger while held (at the held depth, raised to order 50) and goes home
# when released. The script comes on standard input, the dump on standard output.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"
scene=$src/assets/scenes/test/driver_drag.json

"$kiln" --headless --scene-file "$scene" --script - --dump - --trace "$tmp/run.trace" >"$tmp/run.json" <<'SCRIPT'
dump start
press @block            # the finger goes down on the block
move 2 1 0.25
dump held
move @button            # one frame, onto the button's place
dump over
release
wait 0.1
drag @block -1 -2 0.1   # press, move, hold a frame, release
spawn marker 1 2 3
dump released
SCRIPT

playcheck <<'PY'
from playcheck import load, near
run = load("run")
snaps, obj = run.snaps, run.obj
assert list(snaps) == ["start", "held", "over", "released", "end"], list(snaps)

b = obj("start", "block")
assert b["position"] == [-3, 0, 0] and b["sprite"]["order"] == 2, b
assert b["behaviours"][0]["type"] == "dg" and b["behaviours"][0]["enabled"] is True, b
assert b["collider"] == {"enabled": True, "trigger": False, "size": [1, 1, 0.2]}, b

held = obj("held", "block")
assert near(held["position"], [2, 1, -1]), held["position"]
assert held["sprite"]["order"] == 50, held
assert near(obj("over", "block")["position"], [4, -3, -1]), obj("over", "block")

rel = obj("released", "block")
assert rel["position"] == [-3, 0, 0] and rel["sprite"]["order"] == 2, rel
assert obj("released", "marker")["position"] == [1, 2, 3]
assert obj("start", "wobbler")["audio"] == {"playing": True}
assert snaps["end"]["scene"] == "test" and snaps["end"]["prefs"] == {}

# The grab played the button-down sound twice: once per press.
downs = run.events("sound", obj="btndownsound")
assert len(downs) == 2, downs
PY
