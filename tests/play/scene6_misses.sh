#!/usr/bin/env bash
# Drops that miss in Scene6, each just beside what the child sees: the part
# released beside the holder, the drill beside the piece (past the right and
# the lower edge of its zone), the piece released short of the delivery spot.
# Each goes back home at once and counts for nothing; the arrow shows only
# while the object is held. A proper drop still works afterwards.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

kiln_run run --scene Scene6 --script - <<'SCRIPT'
until step itemDg 10
press @item1
move -1.76 -0.98 0.5        # above the holder: the box around the piece ends 0.5 up, at -1.04
dump item-held
release
wait 0.1
dump item-miss-above
drag @item1 -2.3 -1.54 0.5  # left of the box's edge at x -2.263
wait 0.1
dump item-miss-left
drag @item1 -1.76 -1.54 0.8
until step objD
press @obj
move -4.75 0 0.2            # round the zone, over its top
move -0.97 0 0.3
move -0.97 -1.6 0.3         # right of the zone's edge at x -0.99
dump obj-held
release
wait 0.1
dump obj-miss-right
press @obj
move -4.75 -2.6 0.2         # round the zone, under its bottom
move -1.78 -2.6 0.3
move -1.5 -2.53 0.2         # below the piece, under the zone's edge at y -2.51
release
wait 0.1
dump obj-miss-below
drag @obj -1.78 -1.6 0.6
until step hintD 10
press @hint1
move -1.76 0.3 0.2          # round the spot, over it
move 3.75 0.3 0.3
move 3.75 -0.2 0.3          # just above the spot: its box ends at -0.237
dump hint-held
release
wait 0.1
dump hint-miss
drag @hint1 3.75 -0.74 0.8
until step changeorder 5
dump delivered
SCRIPT

playcheck <<'PY'
from playcheck import load, near, check
run = load("run")
obj, alpha, steps_before, draggable = run.obj, run.alpha, run.steps_before, run.draggable

errors = run.errors()
check(not errors, "error lines", errors)

misses = [("item-held", "item1", "Arrow1", "item-miss-above item-miss-left", [-7.4, 0.5940666], 6, "backscene"),
          ("obj-held", "obj", "Arrow1", "obj-miss-right obj-miss-below", [-4.752728, -1.590975], 7, "drill"),
          ("hint-held", "hint1", "Arrow2", "hint-miss", [-1.763218, -1.540445], 6, "clonegone")]
for held, name, arrow, after, home, order, step in misses:
    h = obj(held, name)
    check(h["sprite"]["order"] == 50 and alpha(held, arrow) == 1, name, "held: order and arrow", h["sprite"])
    check(h["position"][2] == -1, name, "not held at depth -1")
    for label in after.split():
        o = obj(label, name)
        check(near(o["position"][:2], home), name, "not home after", label, o["position"])
        check(o["sprite"]["order"] == order, name, "order after", label, o["sprite"]["order"])
        check(alpha(label, arrow) == 0, arrow, "still shown after", label)
        check(draggable(label, name), name, "no longer draggable after", label)
        check(step not in steps_before(label), "a miss counted", label)
    check(steps_before(after.split()[-1]).count("backscene") == (0 if name == "item1" else 1), "drops", name)

check(alpha("item-miss-left", "hint1") == 0 and alpha("item-miss-left", "item1") == 1, "the part stays the part")
d = "delivered"
check(alpha(d, "hintclone1") == 1 and alpha(d, "hint1") == 0, "piece not delivered")
check(steps_before(d).count("clonegone") == 1, "clonegone runs once")
print("scene6 misses: ok")
PY
