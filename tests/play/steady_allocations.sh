#!/usr/bin/env bash
# Steady frames allocate nothing: kiln_allocs (the game with every heap
# allocation counted, built beside kiln) plays each level by its play script,
# and the start menu on a first start (the privacy panel up) and on a later
# one (the menu, its banners shown), and reports the allocations in the frames
# after each scene's first second. A run fails (exit 7) on any; the check also
# makes sure that the counter counted at all (the scene's load allocates) and
# that the frames were many.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"
allocs=$(dirname "$kiln")/kiln_allocs
[[ -x $allocs ]] || { echo "SKIP: no kiln_allocs beside $kiln"; exit 77; }

# check LABEL SCENE SCRIPT [ARGS...]: SCENE played by SCRIPT allocates nothing once steady.
check() {
  local label=$1 scene=$2 script=$3
  shift 3
  set +e
  out=$("$allocs" --headless "${rate[@]}" --scene "$scene" --script "$script" --allocations "$@" 2>&1)
  rc=$?
  set -e
  [[ $rc -eq 0 ]] || { echo "FAIL: $label: exit $rc"; echo "$out"; exit 1; }
  python3 - "$label" "$scene" "$out" <<'PY'
import re, sys
label, scene = sys.argv[1], sys.argv[2]
line = next((l for l in sys.argv[3].splitlines() if l.startswith(f"allocations: {scene} ")), None)
if not line:
    sys.exit(f"FAIL: no line for {label}")
frames, allocs, settling = (int(re.search(p, line).group(1)) for p in
                            (r"steady frames +(\d+)", r"allocations +(\d+) +\(", r"first second and loads (\d+)"))
if allocs:
    sys.exit(f"FAIL: {allocs} allocations in the steady frames of {label}")
if frames < 600:
    sys.exit(f"FAIL: only {frames} steady frames of {label} were watched")
if not settling:
    sys.exit(f"FAIL: {label}'s load allocated nothing: the counter is not counting")
print(f"ok: {frames} steady frames of {label}, no allocation; its load made {settling}")
PY
}

for level in Scene2 Scene3 Scene4 Scene5 Scene6 Scene7 Scene8; do
  check "$level" "$level" "$src/assets/play/$level.play"
done

# The start menu. A first start waits on the privacy panel; its OK (which
# writes the store and starts the ad client) is played to make the store of
# a later start, which shows the menu with its banners.
printf 'wait 25\n' >"$tmp/idle.play"
check "the start menu, first start" scene1 "$tmp/idle.play" --prefs "$tmp/first.prefs"
printf 'wait 5\ntap @PrivacyOk\nwait 1\n' >"$tmp/ok.play"
"$kiln" --headless --scene scene1 --script "$tmp/ok.play" --prefs "$tmp/later.prefs" >/dev/null
check "the start menu, a later start" scene1 "$tmp/idle.play" --prefs "$tmp/later.prefs"
