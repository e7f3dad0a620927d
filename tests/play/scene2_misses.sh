#!/usr/bin/env bash
# Drops that miss in Scene2: the scoop released just outside the pile (past
# its right edge, above its top edge, below its bottom edge) and the bowl
# released just short of the truck's bed. Each goes back home at once and
# counts for nothing; the arrows show only while the object is held, and the
# bowl's front and load drop back to their orders. A proper drop still works
# afterwards.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

kiln_run run --scene Scene2 --script - <<'SCRIPT'
until step objD 15
press @obj
move -3.6 -2.2 0.4         # right of the pile's edge at x -3.62
dump obj-held
release
wait 0.1
dump miss-right
drag @obj -5.6 -1.09 0.4   # above the top edge at y -1.11
wait 0.1
dump miss-top
press @obj
move -3.0 -3.19 0.3        # below the pile, then along under its bottom edge at y -3.17
move -5.6 -3.19 0.3
release
wait 0.1
dump miss-bottom
drag @obj -5.6 -2.2 0.6    # a real scoop
until step objD
drag @obj -5.6 -2.2 0.6
until step bowlD
press @bowl
move 2.32 0 0.5            # left of the bed's edge at x 2.34
dump bowl-held
release
wait 0.1
dump bowl-miss
drag @bowl 4.0 -0.2 0.8
until step bowlmove1
dump bowl-tipping
SCRIPT

playcheck <<'PY'
from playcheck import load, near, check
run = load("run")
obj, alpha, steps_before = run.obj, run.alpha, run.steps_before

home = [-1.33174, -0.8011487]
held = obj("obj-held", "obj")
check(near(held["position"], [-3.6, -2.2, -1], 1e-3), "scoop under the finger", held["position"])
check(held["sprite"]["order"] == 50 and alpha("obj-held", "Arrow1") == 1, "scoop held, arrow shown")
for label in ("miss-right", "miss-top", "miss-bottom"):
    o = obj(label, "obj")
    check(near(o["localPosition"], home + [0]), "scoop not home after", label, o["localPosition"])
    check(o["sprite"]["order"] == 9, "scoop order after", label, o["sprite"]["order"])
    check(alpha(label, "Arrow1") == 0, "arrow still shown after", label)
    check(run.has(label, "obj", "dg"), "scoop no longer draggable after", label)
    check("moveitem" not in steps_before(label), "a miss counted", label)
    check(obj(label, "rock")["localScale"][1] == 1, "pile shrank on a miss", label)
check(steps_before("bowl-held").count("moveitem") == 2, "the real scoops did not count")

bh = obj("bowl-held", "bowl")
check(alpha("bowl-held", "Arrow2") == 1 and bh["sprite"]["order"] == 50, "bowl held, arrow shown")
check(obj("bowl-held", "layer")["sprite"]["order"] == 55 and obj("bowl-held", "bowlfront")["sprite"]["order"] == 57,
      "bowl's children raised")
bm = obj("bowl-miss", "bowl")
check(near(bm["localPosition"][:2], [-1.08, -2.57487]), "bowl not home", bm["localPosition"])
check(alpha("bowl-miss", "Arrow2") == 0, "Arrow2 still shown")
check(bm["sprite"]["order"] == 4 and obj("bowl-miss", "layer")["sprite"]["order"] == 5
      and obj("bowl-miss", "bowlfront")["sprite"]["order"] == 7, "bowl's orders not restored")
check("movebowl" not in steps_before("bowl-miss"), "the bowl miss counted")
tip = obj("bowl-tipping", "bowl")
check(near(tip["localPosition"][:2], [2.026952, 1.222963]), "bowl not placed over the bed", tip["localPosition"])
check(steps_before("bowl-tipping").count("movebowl") == 1, "movebowl runs")
print("scene2 misses: ok")
PY
