#!/usr/bin/env bash
# The levels' steady frames allocate nothing: kiln_allocs (the game with every
# heap allocation counted, built beside kiln) plays each level below by its
# play script and reports the allocations in the frames after the scene's
# first second. A run fails (exit 7) on any; the check also makes sure that
# the counter counted at all (the scene's load allocates) and that the frames
# were many.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"
allocs=$(dirname "$kiln")/kiln_allocs
[[ -x $allocs ]] || { echo "SKIP: no kiln_allocs beside $kiln"; exit 77; }
for level in Scene2 Scene3 Scene4 Scene5 Scene6 Scene7 Scene8; do
  set +e
  out=$("$allocs" --headless --scene "$level" --script "$src/assets/play/$level.play" --allocations 2>&1)
  rc=$?
  set -e
  [[ $rc -eq 0 ]] || { echo "FAIL: $level: exit $rc"; echo "$out"; exit 1; }
  python3 - "$level" "$out" <<'PY'
import re, sys
level = sys.argv[1]
line = next((l for l in sys.argv[2].splitlines() if l.startswith(f"allocations: {level} ")), None)
if not line:
    sys.exit(f"FAIL: no line for {level}")
frames, allocs, settling = (int(re.search(p, line).group(1)) for p in
                            (r"steady frames +(\d+)", r"allocations +(\d+) +\(", r"first second and loads (\d+)"))
if allocs:
    sys.exit(f"FAIL: {allocs} allocations in the steady frames of {level}")
if frames < 600:
    sys.exit(f"FAIL: only {frames} steady frames of {level} were watched")
if not settling:
    sys.exit(f"FAIL: {level}'s load allocated nothing: the counter is not counting")
print(f"ok: {frames} steady frames of {level}, no allocation; its load made {settling}")
PY
done
