#!/usr/bin/env bash
# Drops that miss in Scene5: the garbage released just outside each edge of
# the bin's mouth, the part just outside its outline's box (2 to the side,
# 0.5 above or below), and the hammer released beside the test spot. Each
# goes back home at once and counts for nothing; the arrow shows only while
# the object is held. Every path stays outside the zone, which is tested on
# every frame of the drag. Proper drops still work afterwards.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

kiln_run run --scene Scene5 --script - <<'SCRIPT'
until step garbageDg 10
press @item4
move -3.19 -0.5 0.3         # under the bin, then up along the right of its edge at x -3.21
move -3.19 1.2 0.3
dump garbage-held
release
wait 0.1
dump miss-right
press @item4
move -5.02 -0.5 0.3         # up along the left of x -5
move -5.02 1.2 0.3
release
wait 0.1
dump miss-left
press @item4
move -6.0 2.01 0.3          # across above y 1.99
move -4.05 2.01 0.3
release
wait 0.1
dump miss-top
drag @item4 -4.05 0.46 0.4  # below y 0.48
wait 0.1
dump miss-bottom
drag @item4 -4.05 1.2 0.6
until step itemD1 10
press @item1
move 3.58 0.5 0.4           # over the outline, then down 2.02 right of it at x 1.555
move 3.58 -0.95 0.3
dump part-held
release
wait 0.1
dump part-miss-side
drag @item1 1.56 -0.42 0.4  # 0.525 above the outline at y -0.945
wait 0.1
dump part-miss-top
press @item1
move -1.0 -1.47 0.3         # 0.525 below it, coming along from the left
move 1.56 -1.47 0.3
release
wait 0.1
dump part-miss-bottom
drag @item1 3.5 -0.6 0.6    # inside, near the corner
until step stophammer 10
dump hammer-waiting
press @hammer
move -0.5 -1.3 0.4          # beside the test spot
dump hammer-held
release
wait 0.1
dump hammer-miss
drag @hammer 1.0 0.7 0.6
until step firstcheck 5
dump hammer-hit
SCRIPT

playcheck <<'PY'
from playcheck import load, near, check
run = load("run")
obj, alpha, steps_before, draggable = run.obj, run.alpha, run.steps_before, run.draggable

errors = run.errors()
check(not errors, "error lines", errors)

held = obj("garbage-held", "item4")
check(held["sprite"]["order"] == 50 and alpha("garbage-held", "Arrow4") == 1, "garbage held, bin marked")
for label in ("miss-right", "miss-left", "miss-top", "miss-bottom"):
    o = obj(label, "item4")
    check(near(o["localPosition"], [-6.3, -0.9, 0]), "garbage not home after", label, o["localPosition"])
    check(o["sprite"]["order"] == 12 and alpha(label, "Arrow4") == 0, "order or arrow after", label)
    check(draggable(label, "item4"), "garbage no longer draggable after", label)
    check("garbageout" not in steps_before(label), "a miss counted", label)

check(alpha("part-held", "Arrow2") == 1, "outline not marked while the part is held")
for label in ("part-miss-side", "part-miss-top", "part-miss-bottom"):
    o = obj(label, "item1")
    check(near(o["localPosition"], [-8.2, 0.14, 0]), "part not home after", label, o["localPosition"])
    check(alpha(label, "item1") == 1 and alpha(label, "hint1") == 0, "part placed after", label)
    check(alpha(label, "Arrow2") == 0 and draggable(label, "item1"), "arrow or drag after", label)
    check("backscene" not in steps_before(label), "a part miss counted", label)
check(steps_before("hammer-waiting").count("backscene") == 1, "the corner drop did not count")

home = obj("hammer-waiting", "hammer")["localPosition"]
check(alpha("hammer-held", "Arrow6") == 1, "test spot not marked while the hammer is held")
m = obj("hammer-miss", "hammer")
check(near(m["localPosition"], home), "hammer not home", m["localPosition"], home)
check(alpha("hammer-miss", "Arrow6") == 0 and draggable("hammer-miss", "hammer"), "hammer after the miss")
check("checkobject" not in steps_before("hammer-miss"), "the hammer miss counted")
hit = obj("hammer-hit", "hammer")
check(near(hit["localPosition"], [0.4832938, 0.7499241, 0]) and not draggable("hammer-hit", "hammer"),
      "hammer on the test spot", hit["localPosition"])
check(alpha("hammer-hit", "Arrow6") == 0 and not hit["collider"]["enabled"], "after the contact")
print("scene5 misses: ok")
PY
