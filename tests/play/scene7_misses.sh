#!/usr/bin/env bash
# Misses in Scene7: a colour pressed before the arrow, the bowl released just
# outside the trough (left of it and above it), the tool rubbed at the far
# left where nothing counts, a pot held over the wrong place, and a coloured
# pot released just beside the target. Each object goes home at once and
# counts for nothing; the arrows show only while something is held. The
# proper moves still work afterwards.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

kiln_run run --scene Scene7 --script - <<'SCRIPT'
wait 0.3
tap @s1                     # the colours sleep until the arrow is pressed
wait 0.5
dump colour-asleep
tap @nextbtn
until step nextBtnfalse
tap @s2
until step bowlD 10
press @bowl
move 2.8 1.5 0.3            # up, over the trough and down just left of its edge at x -3.46
move -3.47 1.5 0.4
move -3.47 -1.0 0.3
dump bowl-held
release
wait 0.1
dump bowl-miss-left
press @bowl
move 2.0 0.49 0.3           # above the trough's top edge at y 0.48, then along it
move -1.45 0.49 0.4
release
wait 0.1
dump bowl-miss-top
drag @bowl -1.45 -0.9 0.8
until step toolD 10
press @tool
move -2.0 -0.9 0.3          # over to the left of the trough, where the sponge moves but counts nothing
dump tool-at-left
move -2.4 -0.9 0.3
move -2.0 -0.9 0.3
move -2.4 -1.2 0.3
dump tool-rubbed-left
release
wait 0.1
dump tool-left
press @tool
move 0.0 -0.9 0.45
move -1.3 -0.9 0.45
move 0.0 -0.9 0.45
move -1.3 -0.9 0.45
release
until step stopitem1 15
press @item1
move -7.3 1.5 0.3           # up, over to the second place (not passing the first), and down onto it
move -1.45 1.5 0.6
move @hint2 0.3
dump item-held
release
wait 0.1
dump item-miss
drag @item1 @hint1 0.8
until step stopitem1 10
drag @item2 @hint2 0.8
until step stopitem1 10
drag @item3 @hint3 0.8
until step changehintDg 20
press @changehint1
move 5.9 1.5 0.6            # over and down beside the target: 0.81 right of it, just outside its 0.8
move 5.9 -1.015862 0.3
dump pot-held
release
wait 0.1
dump pot-miss
drag @changehint1 @hintt1 1.0
until step changehintmove 10
dump pot-placed
SCRIPT

playcheck <<'PY'
from playcheck import load, near, check
run = load("run")
obj, alpha = run.obj, run.alpha

def steps_before(label):
    return run.steps_before(label, "Scene7")

def s7(label):
    return run.behaviour(label, "Scene7", "s7")

errors = run.errors()
check(not errors, "error lines", errors)
check("items" not in steps_before("colour-asleep") and s7("colour-asleep")["parnum"] == 0, "a sleeping colour answered")

home = [2.828532, -1.610293]
held = obj("bowl-held", "bowl")
check(held["sprite"]["order"] == 50 and alpha("bowl-held", "Arrow1") == 1, "bowl held, arrow shown")
check([obj("bowl-held", c)["sprite"]["order"] for c in ("bowllayer", "bowlfront")] == [71, 72], "bowl's children raised")
for label in ("bowl-miss-left", "bowl-miss-top"):
    b = obj(label, "bowl")
    check(near(b["localPosition"][:2], home), "bowl not home after", label, b["localPosition"])
    check(b["sprite"]["order"] == 20 and [obj(label, c)["sprite"]["order"] for c in ("bowllayer", "bowlfront")] == [21, 22],
          "bowl's orders after", label)
    check(alpha(label, "Arrow1") == 0, "Arrow1 shown after", label)
    check("bowlrot" not in steps_before(label), "a bowl miss counted", label)

# Rubbing at the far left counts nothing; the count carries over the release.
at_left = s7("tool-at-left")["toolcounter"]
check(s7("tool-rubbed-left")["toolcounter"] == at_left == s7("tool-left")["toolcounter"], "rubbing at the left counted",
      at_left, s7("tool-rubbed-left")["toolcounter"])
check(near(obj("tool-rubbed-left", "tool")["position"], [-2.4, -1.2, -1]), "tool not at the finger")
check(near(obj("tool-left", "tool")["localPosition"][:2], [-1.334049, -1.18012]), "tool not home")
check("toolout" in steps_before("item-held"), "the tool never went")

# The first pot's arrow stands over its own place, the only one that takes it.
check(alpha("item-held", "Arrow4") == 1 and alpha("item-held", "Arrow1") == 0, "the arrow is not over the first place")
check(near(obj("item-held", "Arrow4")["position"][0], obj("item-held", "hint1")["position"][0]), "Arrow4 beside hint1")
im = obj("item-miss", "item1")
check(near(im["localPosition"][:2], [-7.297981, -0.8941786]), "pot not home", im["localPosition"])
check(alpha("item-miss", "Arrow4") == 0 and alpha("item-miss", "hint2") == 0, "the wrong place took the pot")
check("backscene" not in steps_before("item-miss"), "the pot counted on the wrong place")

check(alpha("pot-held", "Arrow7") == 1, "Arrow7 not shown while the coloured pot is held")
pm = obj("pot-miss", "changehint1")
check(near(pm["position"][:2], [-2.65, 0.34]), "coloured pot not home", pm["position"])
check(alpha("pot-miss", "Arrow7") == 0 and alpha("pot-miss", "hintt1") == 0, "the target took a miss")
check("outhintt" not in steps_before("pot-miss"), "the miss counted")
check(steps_before("pot-placed").count("outhintt") == 1 and alpha("pot-placed", "changehint1") == 0, "the proper drop")
print("scene7 misses: ok")
PY
