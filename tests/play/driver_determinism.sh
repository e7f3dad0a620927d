#!/usr/bin/env bash
# Same options, seed and script give byte-identical trace and dump; another
# seed changes what the random moves do.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"
scene=$src/assets/scenes/test/driver_drag.json

cat >"$tmp/play" <<'SCRIPT'
press @block
move 2 1 0.2
dump held
release
tap @button
until step itemmove2 2
tween button shake x=5 y=5 time=0.5
wait 0.3
dump after
SCRIPT

run() {  # seed, output prefix
  kiln_run "$2" --scene-file "$scene" --script "$tmp/play" --seconds 1 --seed "$1"
}
run 7 a
run 7 b
run 8 c
cmp "$tmp/a.trace" "$tmp/b.trace"
cmp "$tmp/a.json" "$tmp/b.json"
if cmp -s "$tmp/a.json" "$tmp/c.json"; then
  echo "a different seed gave the same dump" >&2
  exit 1
fi

# Every trace line is one JSON object that starts with t, frame, scene, ev;
# frames and times never go backwards.
python3 - "$tmp/a.trace" <<'PY'
import json, sys
last = (-1, -1)
lines = open(sys.argv[1]).read().splitlines()
assert lines, "empty trace"
for n, line in enumerate(lines, 1):
    ev = json.loads(line)
    assert list(ev)[:4] == ["t", "frame", "scene", "ev"], (n, line)
    assert (ev["frame"], ev["t"]) >= last, (n, line)
    last = (ev["frame"], ev["t"])
evs = {json.loads(l)["ev"] for l in lines}
for want in ("scene", "step", "unanswered", "log", "sound", "tween"):
    assert want in evs, "no %s event in the trace" % want
PY
