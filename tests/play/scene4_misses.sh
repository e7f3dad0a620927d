#!/usr/bin/env bash
# Drops that miss in Scene4, and presses that come too early. The empty
# scoop released just past the heap's right and top edges, the full scoop
# carried into the heap (which takes only an empty one) and released short of
# the wheel: each goes home at once, the load back at order 6 and both arrows
# hidden. The wheel pressed before it is offered, and again while the clay is
# being shaped, does nothing. A resting finger on the handle shapes nothing;
# a finger moving only sideways finishes the shaping.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

kiln_run run --scene Scene4 --script - <<'SCRIPT'
until step objD 15
press @obj
move 0.95 0.7 0.3
move 0.95 -2.0 0.5           # down along the heap's right edge at x 0.93
release
wait 0.1
dump miss-right
drag @obj -1.4 -0.99 0.5     # above its top edge at y -1.03
wait 0.1
dump miss-top
drag @obj -1.4 -2.0 0.6      # a real scoop
until step objD
press @obj
move -1.4 -2.0 0.6           # the full scoop in the middle of the heap
dump full-in-heap
release
wait 0.1
dump full-home
press @obj
move 2.9 -1.2 0.6            # short of the wheel
dump full-held
release
wait 0.1
dump full-short
tap @plate                   # the wheel is not offered yet
wait 0.5
dump plate-early
drag @obj 5.3 -1.2 0.8
until step objD 15
drag @obj -1.4 -2.0 0.6
until step objD
drag @obj 5.3 -1.2 0.8
until step objD 15
drag @obj -1.4 -2.0 0.6
until step objD
drag @obj 5.3 -1.2 0.8
until step platebtntrue 15
tap @plate
until step platebtn
press @colorbox
wait 0.1
dump rest-start
wait 1
dump rest-end
release
tap @plate                   # pressed while the clay is being shaped
wait 0.5
dump plate-shaping
press @colorbox
move 7.0 0.9 1
dump sideways
move 7.0 0.9 1
move 3.5 0.9 1
move 7.0 0.9 1
move 3.5 0.9 1
move 7.0 0.9 1
move 3.5 0.9 1
move 7.0 0.9 1
move 3.5 0.9 1
move 7.0 0.9 1
move 3.5 0.9 1
move 7.0 0.9 1
move 3.5 0.9 1
move 7.0 0.9 1
move 3.5 0.9 1
move 7.0 0.9 1
move 3.5 0.9 1
move 7.0 0.9 1
move 3.5 0.9 1
move 7.0 0.9 1
release
dump shaped
tap @plate
until step nexteffect
SCRIPT

playcheck <<'PY'
from playcheck import load, near, check
run = load("run")
snaps, obj, alpha, steps_before = run.snaps, run.find, run.alpha, run.steps_before

errors = run.errors()
check(not errors, "error lines", errors)

home = [0.5370672, 0.7067036]
for label, full in (("miss-right", False), ("miss-top", False), ("full-home", True), ("full-short", True)):
    o = obj(label, "obj")
    check(near(o["position"][:2], home), "scoop not home after", label, o["position"])
    check(o["sprite"]["order"] == 5 and obj(label, "objfront")["sprite"]["order"] == 6, "orders after", label)
    check(alpha(label, "Arrow1") == 0 and alpha(label, "Arrow2") == 0, "arrows shown after", label)
    check(run.draggable(label, "obj"), "scoop no longer draggable after", label)
    check(snaps[label]["gameManager"]["a1"] is full, "a1 after", label)
    check(alpha(label, "objfront") == (1 if full else 0), "load after", label)
check(steps_before("full-short").count("movebowl") == 1, "the heap took a miss or a full scoop")
check(obj("full-short", "stone")["localScale"][0] == 0.9, "heap shrank on a miss")
check("objectmove" not in steps_before("full-short"), "a scoop short of the wheel counted")

held = obj("full-held", "obj")
check(held["sprite"]["order"] == 50 and obj("full-held", "objfront")["sprite"]["order"] == 51, "held orders")
check(alpha("full-held", "Arrow2") == 1 and obj("full-held", "Arrow2")["localScale"][0] == 1, "Arrow2 not shown")
check(obj("full-in-heap", "Arrow1")["localScale"][0] == 0, "Arrow1 seen while the scoop is full")

check("platebtn" not in steps_before("plate-early"), "the wheel answered before it was offered")
check(steps_before("plate-shaping").count("platebtn") == 1, "second press while shaping")
check(alpha("rest-start", "firstani") == alpha("rest-end", "firstani"), "a resting finger shaped",
      alpha("rest-start", "firstani"), alpha("rest-end", "firstani"))
sw = obj("sideways", "colorbox")
check(near(sw["position"], [5.08, 0.9, 0]), "the handle moved sideways", sw["position"])
check(alpha("sideways", "firstani") < alpha("rest-end", "firstani") - 0.2, "sideways did not shape")
check(obj("shaped", "colorbox") is None, "sideways movement did not finish the shaping")
check(steps_before("shaped").count("platebtntrue") == 2, "platebtntrue after the shaping")
print("scene4 misses: ok")
PY
