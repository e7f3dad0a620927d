#!/usr/bin/env bash
# What does not count in Scene3: the tool carried into the empty sky and past
# a plant already used, the machine button pressed before it is offered and
# during a stage, the hammer released just left of the stone and below it,
# and the bowl released just right of it. Each goes back home and counts for
# nothing, with its markers hidden again. A drop on the stone is taken while
# the finger is still down; lifting it afterwards changes nothing.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

kiln_run run --scene Scene3 --script - <<'SCRIPT'
until step objectD 5
tap @machine               # not offered yet
press @object
move 5 1 0.4               # the empty sky right of the stone
dump tool-held
release
wait 0.1
dump tool-missed
drag @object @plant1
until step objectD 5
press @object
move 2.26 -1.4 0.4         # where plant1 stood; it has sunk
move @plant1 0.3           # and where it is now
dump past-used-plant
release
wait 0.1
drag @object @plant3
until step objectD 5
drag @object @plant2
until step item1D 5
press @item1
move -1.64 -1.2 0.4        # just left of the stone's edge at x -1.63
dump hammer-held
release
wait 0.1
dump hammer-missed-left
press @item1
move -4.02 -2.77 0.2        # down, then along under the stone's bottom at y -2.75
move 0.4 -2.77 0.4
release
wait 0.1
dump hammer-missed-below
press @item1
move 0.4 -1.3 0.4
wait 0.2
dump hammer-dropped-held
release
wait 0.1
dump hammer-dropped-released
until step machinebtntrue 20
tap @machine
wait 1
tap @machine               # during the first stage
wait 0.5
dump during-stage
until step machinebtntrue 10
tap @machine
until step bowlD 20
press @bowl
move 2.6 -1 0.4            # just right of the stone's edge at x 2.58
dump bowl-held
release
wait 0.1
dump bowl-missed
drag @bowl @stone
until step dropwater 5
dump bowl-dropped
SCRIPT

playcheck <<'PY'
from playcheck import load, near, check
run = load("run")
obj, alpha, draggable = run.obj, run.alpha, run.draggable

def steps_before(label):
    return run.steps_before(label, "Scene3")

errors = run.errors()
check(not errors, "error lines", errors)

# The tool: markers while held, home and unchanged after a miss.
check(all(alpha("tool-held", d) == 1 for d in ("dr1", "dr2", "dr3")), "markers while the tool is held")
check(obj("tool-held", "object")["sprite"]["order"] == 50, "tool order while held")
t = obj("tool-missed", "object")
check(near(t["position"][:2], [0.5727654, 1.05354]) and t["sprite"]["order"] == 6, "tool not home", t)
check(all(alpha("tool-missed", d) == 0 for d in ("dr1", "dr2", "dr3")), "markers after the miss")
check(draggable("tool-missed", "object") and steps_before("tool-missed").count("objectmove") == 1, "a miss counted")
# Past a used plant: nothing.
check(steps_before("past-used-plant").count("objectmove") == 2, "a used plant answered")
check(draggable("past-used-plant", "object"), "the drag ended at a used plant")

# The machine button before it is offered: nothing.
check("machinebtn" not in steps_before("hammer-held"), "machine pressed before it was offered")

# The hammer: Arrow1 while held; home after each miss.
check(alpha("hammer-held", "Arrow1") == 1, "Arrow1 while the hammer is held")
home = [-4.024458, -2.070638]
for label in ("hammer-missed-left", "hammer-missed-below"):
    h = obj(label, "item1")
    check(near(h["position"][:2], home), "hammer not home after", label, h["position"])
    check(alpha(label, "Arrow1") == 0 and draggable(label, "item1"), "hammer after", label)
    check("moveitem" not in steps_before(label), "a hammer miss counted", label)
# Dropped while the finger is down; the release afterwards changes nothing.
for label in ("hammer-dropped-held", "hammer-dropped-released"):
    h = obj(label, "item1")
    check(near(h["localPosition"], [-2.177165, -0.9215099, 0]), "hammer not placed at", label, h["localPosition"])
    check(alpha(label, "Arrow1") == 0 and not draggable(label, "item1"), "hammer state at", label)
check(steps_before("hammer-dropped-held").count("moveitem") == 1, "drop not taken while held")

# During the first stage the button rests: one press only.
check(steps_before("during-stage").count("machinebtn") == 1, "a press during the stage counted")
check(alpha("during-stage", "Arrow2") == 0, "Arrow2 during the stage")

# The bowl: markers and orders while held, all back after the miss.
check(alpha("bowl-held", "Arrow1") == 1 and alpha("bowl-held", "Arrow3") == 0, "arrows while the bowl is held")
check(obj("bowl-held", "water")["sprite"]["order"] == 65 and obj("bowl-held", "bowlfront")["sprite"]["order"] == 66,
      "bowl's children not raised")
b = obj("bowl-missed", "bowl")
check(near(b["localPosition"], [-1.117659, -1.862973, 0]) and b["sprite"]["order"] == 14, "bowl not home", b)
check(alpha("bowl-missed", "Arrow1") == 0 and alpha("bowl-missed", "Arrow3") == 1, "arrows after the bowl miss")
check(obj("bowl-missed", "water")["sprite"]["order"] == 15 and obj("bowl-missed", "bowlfront")["sprite"]["order"] == 16,
      "bowl's children not lowered")
check("movebowl" not in steps_before("bowl-missed"), "the bowl miss counted")
check(steps_before("bowl-dropped").count("movebowl") == 1, "the real drop")
print("scene3 misses: ok")
PY
