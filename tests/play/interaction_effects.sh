#!/usr/bin/env bash
# A scene of interaction pieces and effects placed from a scene file: a touch
# button pressed to completion and one lifted off, a misconfigured button, a
# draggable block with its wobble, the scrolling background's log line and
# particles, and a blinking arrow.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"
scene=$src/assets/scenes/test/interaction_effects.json

"$kiln" --headless --scene-file "$scene" --script - --dump - --trace "$tmp/run.trace" >"$tmp/run.json" <<'SCRIPT'
dump start
tap @btn                # a completed press: the up step goes to the zigzag
wait 0.5
press @btn              # pressed, then lifted away: no up step
move 0 -3 0.2
release
wait 0.5
drag @block 2 1 0.2     # away from any target: home again
wait 0.2
dump end_of_script
SCRIPT

playcheck <<'PY'
import re
from playcheck import load
run = load("run")
snaps, obj = run.snaps, run.obj

# The press sent the up step once; the lifted-off press sent nothing.
ups = run.events("step", step="itemmove")
assert len(ups) == 1 and ups[0]["obj"] == "wobbler" and ups[0]["behaviour"] == "zigzag", ups
clicks = run.events("sound", obj="btn", op="oneshot")
assert len(clicks) == 2, clicks

# The button got a collider of depth 0.2 and an audio source at start.
assert "collider" not in obj("start", "btn")
b = obj("end_of_script", "btn")
assert b["collider"]["size"][2] == 0.2 and "audio" in b, b
assert b["localScale"] == [1, 1, 1], b

# One clear configuration error for the button without a target.
errors = run.errors()
assert len(errors) == 1 and "broken" in errors[0]["msg"] and "targetObject" in errors[0]["msg"], errors

# The block went home and wobbles on.
blk = obj("end_of_script", "block")
assert blk["position"] == [-3, 0, 0] and blk["sprite"]["order"] == 2, blk
assert blk["tweens"] >= 1 and blk["collider"]["enabled"], blk

# The background logs its offset every frame in the platform's decimal form.
x1 = [e for e in run.events("log") if e["msg"].startswith("X1 :")]
assert len(x1) > 60, len(x1)
for e in x1:
    assert re.fullmatch(r"X1 :(0|0\.\d+|\d(\.\d+)?E-\d\d)", e["msg"]), e["msg"]
    v = float(e["msg"][4:])
    want = (e["t"] * 0.5) % 1.0
    assert abs(v - want) < 1e-3 or abs(abs(v - want) - 1) < 1e-3, (e, want)
assert obj("end_of_script", "collision")["particles"]["playing"] is True

# The blinking arrow is only ever fully shown or fully hidden.
alphas = {obj(l, "blinker")["sprite"]["color"][3] for l in snaps}
assert alphas <= {0, 1}, alphas
PY
