#!/usr/bin/env bash
# Random play: a few thousand random events from the start menu and from each
# level there is, on two seeds each. Any engine error line, a stalled loading
# screen, a crash or a sanitizer report fails the run, naming the seed and the
# event. The same seed replays the same run.
set -uo pipefail
. "$(dirname "$0")/lib.bash" "$@"
fail=0

starts=(scene1)
for f in "$src"/assets/scenes/Scene*.json; do starts+=("$(basename "$f" .json)"); done
for scene in "${starts[@]}"; do
  for seed in 1 2; do
    if ! out=$("$kiln" --headless --monkey 1500 --seed "$seed" --scene "$scene" 2>&1); then
      echo "FAIL: --scene $scene --seed $seed" >&2
      echo "$out" >&2
      fail=1
    fi
  done
done

# A fault is caught: a button whose step nobody answers.
cat >"$tmp/faulty.json" <<'JSON'
{"scene": "Faulty", "objects": [
  {"name": "Camera", "position": [0, 0, -10], "camera": {"halfHeight": 5}},
  {"name": "target"},
  {"name": "button", "collider": {"size": [3, 3, 0.2]},
   "behaviours": [{"type": "TouchButton", "fields": {"targetObject": "target", "TouchUp": "nosuchstep", "targetScale": 1}}]}
]}
JSON
out=$("$kiln" --headless --monkey 1000 --seed 3 --scene-file "$tmp/faulty.json" 2>&1)
code=$?
if [[ $code != 6 ]] || ! grep -qE 'FAILED at event [0-9]+ \(replay: --monkey [0-9]+ --seed 3\): engine error: .*nosuchstep' <<<"$out"; then
  echo "FAIL: the monkey missed a step nobody answers (exit $code): $out" >&2
  fail=1
fi

# No finger reaches beyond the screen's edges, and the monkey's never does:
# a button parked just outside (its collider, grown to a finger's 1.39, wholly
# beyond the right edge at x 8.89) beside one that stands on the edge is never
# pressed.
cat >"$tmp/parked.json" <<'JSON'
{"scene": "Parked", "objects": [
  {"name": "Camera", "position": [0, 0, -10], "camera": {"halfHeight": 5}},
  {"name": "target"},
  {"name": "edge", "position": [8.85, 0, 0], "collider": {"size": [0.1, 0.1, 0.2]}},
  {"name": "parked", "position": [9.8, 0, 0], "collider": {"size": [0.1, 3, 0.2]},
   "behaviours": [{"type": "TouchButton", "fields": {"targetObject": "target", "TouchUp": "nosuchstep", "targetScale": 1}}]}
]}
JSON
if ! out=$("$kiln" --headless --monkey 2000 --seed 4 --scene-file "$tmp/parked.json" 2>&1); then
  echo "FAIL: the monkey pressed a button beyond the screen's edge: $out" >&2
  fail=1
fi

# The same seed, the same run.
"$kiln" --headless --monkey 500 --seed 7 --trace "$tmp/a" >/dev/null
"$kiln" --headless --monkey 500 --seed 7 --trace "$tmp/b" >/dev/null
cmp -s "$tmp/a" "$tmp/b" || { echo "FAIL: seed 7 did not replay the same" >&2; fail=1; }
exit $fail
