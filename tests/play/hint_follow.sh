#!/usr/bin/env bash
# The idle hint shows the way: every level's own play script, with a 6 s
# wait (no touch) before each of its actions, shows in each of those waits a
# hint naming the object that action then uses (the one it drags, presses or
# taps), and the level still plays to its end with no error line. The hand
# takes no touch: each action lands as it does without the waits.
# Scene7 is played as a child copying the hand: its script scrolls the row of
# colours twice to pick the yellow, but once the colours are awake the hand
# shows the colour in the board's window (the orange, after one scroll), not
# the arrow that scrolls on, so the copy presses the orange.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

awk '/^tap @nextbtn/ && ++n == 2 { skip = 2 } skip { skip--; next } { sub(/^tap @s3/, "tap @s2"); print }' \
    "$src/assets/play/Scene7.play" >"$tmp/Scene7.copy"
for n in 2 3 4 5 6 7 8; do
    script=$src/assets/play/Scene$n.play
    ((n == 7)) && script=$tmp/Scene7.copy
    # Each action line gets "wait 6" and a snapshot "before-K" ahead of it.
    awk '/^(drag|tap|press) @/ { k++; print "wait 6"; print "dump before-" k } { print }' \
        "$script" >"$tmp/Scene$n.play"
    kiln_run "s$n" --scene "Scene$n" --script "$tmp/Scene$n.play"
done

playcheck "$src" <<'PY'
import re, sys
from playcheck import load, check
tmp = sys.argv[1]
for n in range(2, 9):
    run = load(f"s{n}")
    check(not run.errors(), f"Scene{n}: error lines", run.errors())
    script = open(f"{tmp}/Scene{n}.play").read().splitlines()
    acts = [m.group(2) for line in script if (m := re.match(r"^(drag|tap|press) @(\S+)", line))]
    check(acts, f"Scene{n}: no actions in its script")
    # The level plays on to the last step its script waits for.
    last = [m.group(1) for line in script if (m := re.match(r"^until step (\S+)", line))][-1]
    check(run.times(last), f"Scene{n}: never reached {last}")
    hints = run.events("hint")
    for k, obj in enumerate(acts, 1):
        t = run.t(f"before-{k}")
        shown = [h["obj"] for h in hints if t - 6 < h["t"] <= t + 1e-9]
        check(obj in shown, f"Scene{n} action {k} ({obj}): hints in its wait", shown)
PY
