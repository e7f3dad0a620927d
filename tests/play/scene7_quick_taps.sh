#!/usr/bin/env bash
# Scene7's colour board under quick fingers: a colour tapped while the row is
# still scrolling after an arrow. The scroll's completion comes after the
# choice and must wake nothing: once a colour is chosen, every button on the
# board stays locked, a second colour changes nothing, and the level plays on
# to its end once, with the colour first chosen.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

rest=$(sed -n '/^drag @bowl/,$p' "$src/assets/play/Scene7.play")
kiln_run run --scene Scene7 --script - <<SCRIPT
wait 0.5
tap @nextbtn
until step nextbtn
tap @s1
until step items
until step nextBtnfalse
wait 0.1
dump chosen
tap @nextbtn
wait 0.2
tap @s3
wait 0.4
tap @backbtn
until step bowlD 10
dump bowl-offered
$rest
SCRIPT

playcheck <<'PY'
from playcheck import load, check
run = load("run")
check(not run.errors(), "error lines", run.errors())
steps = run.steps("Scene7")
check(steps.count("items") == 1, "one colour chosen", steps[:12])
check(run.times("items")[0] < run.times("nextBtnfalse")[0], "the colour came before the scroll's end")
for label in ("chosen", "bowl-offered"):
    for name in ["nextbtn", "backbtn"] + [f"s{n}" for n in range(1, 7)]:
        b = run.behaviour(label, name, "TouchButton")
        check(not b["enabled"], label, name, "is still pressable")
check(run.behaviour("end", "Scene7", "s7")["parnum"] == 1, "the first colour holds")
for step in ("bowlrot", "bowlparstart", "toolD", "toolout", "endscene"):
    check(steps.count(step) == 1, step, "ran", steps.count(step), "times")
check(run.count("scene") == 1, "the level started again")
PY
