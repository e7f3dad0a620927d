#!/usr/bin/env bash
# The idle hint shows the way: every level's own play script, with a 6 s
# wait (no touch) before each of its actions, shows in each of those waits a
# hint naming the object that action then uses (the one it drags, presses or
# taps), and the level still plays to its end with no error line. The hand
# takes no touch: each action lands as it does without the waits. Scene7 is
# left out: its first choice (three products and a next-page button) hints
# the next-page button while its script picks the third product.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

for n in 2 3 4 5 6 8; do
    # Each action line gets "wait 6" and a snapshot "before-K" ahead of it.
    awk '/^(drag|tap|press) @/ { k++; print "wait 6"; print "dump before-" k } { print }' \
        "$src/assets/play/Scene$n.play" >"$tmp/Scene$n.play"
    kiln_run "s$n" --scene "Scene$n" --script "$tmp/Scene$n.play"
done

playcheck "$src" <<'PY'
import re, sys
from playcheck import load, check
src = sys.argv[2]
for n in (2, 3, 4, 5, 6, 8):
    run = load(f"s{n}")
    check(not run.errors(), f"Scene{n}: error lines", run.errors())
    acts = [m.group(2) for line in open(f"{src}/assets/play/Scene{n}.play")
            if (m := re.match(r"^(drag|tap|press) @(\S+)", line))]
    check(acts, f"Scene{n}: no actions in its script")
    hints = run.events("hint")
    for k, obj in enumerate(acts, 1):
        t = run.t(f"before-{k}")
        shown = [h["obj"] for h in hints if t - 6 < h["t"] <= t + 1e-9]
        check(obj in shown, f"Scene{n} action {k} ({obj}): hints in its wait", shown)
PY
