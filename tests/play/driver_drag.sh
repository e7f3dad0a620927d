#!/usr/bin/env bash
# Drags the block with the scripted finger and checks the snapshots: it follows
# the finger while held (at the held depth, raised to order 50) and goes home
# when released. The script comes on standard input, the dump on standard output.
set -euo pipefail
kiln=$1 src=$2
scene=$src/assets/scenes/test/driver_drag.json
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$kiln" --headless --scene-file "$scene" --script - --dump - --trace "$tmp/trace" >"$tmp/dump.json" <<'SCRIPT'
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

python3 - "$tmp/dump.json" "$tmp/trace" <<'PY'
import json, sys
snaps = {s["label"]: s for s in json.load(open(sys.argv[1]))}
assert list(snaps) == ["start", "held", "over", "released", "end"], list(snaps)

def obj(label, name):
    found = [o for o in snaps[label]["objects"] if o["name"] == name]
    assert len(found) == 1, (label, name, found)
    return found[0]

def near(a, b):
    return all(abs(x - y) < 1e-4 for x, y in zip(a, b))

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
trace = [json.loads(l) for l in open(sys.argv[2])]
downs = [e for e in trace if e["ev"] == "sound" and e["obj"] == "btndownsound"]
assert len(downs) == 2, downs
PY
