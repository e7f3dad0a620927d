#!/usr/bin/env bash
# Every level played by a child who looks a while before each move: its own
# play script with a pause of 2 s before every drag, press and tap. Waiting
# objects wobble, turn and swing meanwhile; a press on what is shown must
# still take it, so each level still plays to its end with no error line.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

for n in 2 3 4 5 6 7 8; do
    sed -E 's/^(drag|press|tap) /wait 2\n&/' "$src/assets/play/Scene$n.play" >"$tmp/Scene$n.play"
    kiln_run Scene$n --scene Scene$n --script "$tmp/Scene$n.play" || { echo "FAIL: Scene$n stopped (exit $?)"; exit 1; }
done

playcheck <<'PY'
from playcheck import load, check
last = {2: "truckstop2", 3: "nexteffect", 4: "nexteffect", 5: "nexteffect", 6: "nexteffect",
        7: "nexteffect", 8: "endscene"}
for n, step in last.items():
    run = load(f"Scene{n}")
    check(not run.errors(), f"Scene{n}", run.errors())
    check(step in run.steps(f"Scene{n}"), f"Scene{n} did not reach", step)
PY
