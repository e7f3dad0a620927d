#!/usr/bin/env bash
# A designer's loop, headless: kiln --watch on a copy of the assets plays
# Scene2 on the wall clock while this test saves its scene file. Moving the
# pile (saved by writing a new file and renaming it over the old one, as many
# editors do) reloads the scene: the script plays again from its start and its
# snapshot shows the pile in its new place, the camera where it was. A broken
# file (an unknown behaviour) is refused with the file and the field named,
# while the old scene runs on. A burst of three saves of a good file reloads
# once. Ctrl-C ends the run, which writes its trace and dump.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

mkdir -p "$tmp/assets/scenes"
for d in "$src"/assets/*/; do
  name=$(basename "$d")
  [[ $name == scenes ]] || ln -s "$d" "$tmp/assets/$name"
done
cp "$src"/assets/scenes/*.json "$tmp/assets/scenes/"
level=$tmp/assets/scenes/Scene2.json
cp "$level" "$tmp/original.json"
printf 'dump opening\n' >"$tmp/opening.play"

# Saves the level with the pile ("rock") at X Y, or with the level's
# behaviour misspelt (broken): by a rename over the old file, in place, or in
# place three times over at once (a burst).
save_level() {
  python3 - "$tmp/original.json" "$level" "$@" <<'PY'
import json, os, sys
src, level, how, what = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
scene = json.load(open(src))
for o in scene["objects"]:
    if what[0] == "broken" and o["name"] == "Scene2":
        o["behaviours"][0]["type"] = "s2_typo"
    if what[0] != "broken" and o["name"] == "rock":
        o["position"] = [float(what[0]), float(what[1]), 0]
text = json.dumps(scene, indent=1)
if how == "rename":
    open(level + ".new", "w").write(text)
    os.rename(level + ".new", level)
else:
    for _ in range(3 if how == "burst" else 1):
        with open(level, "w") as f:
            f.write(text)
PY
}

# Waits (at most 60 s) until the run's terminal lines hold N lines containing TEXT.
wait_for() {
  local text=$1 n=$2 i c
  for ((i = 0; i < 600; i++)); do
    c=$(grep -c -- "$text" "$tmp/run.err") || c=0
    if ((c >= n)); then return 0; fi
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  echo "FAIL: no $n lines with \"$text\"" >&2
  cat "$tmp/run.err" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
}

: >"$tmp/run.err"
"$kiln" --headless "${rate[@]}" --watch --assets "$tmp/assets" --scene Scene2 --script "$tmp/opening.play" \
  --trace "$tmp/run.trace" --dump "$tmp/run.json" 2>"$tmp/run.err" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$tmp"' EXIT
wait_for "watching" 1
sleep 4  # the truck stops (at 2.5 s) and the camera pans towards the pile (from 3 s)

save_level rename -4 -3
wait_for "reloaded Scene2.json" 1

save_level inplace broken
wait_for "reload failed" 1
sleep 4  # the old scene runs on

save_level burst -3 -2.5
wait_for "reloaded Scene2.json" 2
sleep 0.5
kill -INT "$pid"
code=0
wait "$pid" || code=$?
[[ $code == 0 ]] || { echo "FAIL: the run ended with $code" >&2; cat "$tmp/run.err" >&2; exit 1; }

playcheck <<'PY'
import json, sys
from playcheck import load, near, check
run = load("run")
snaps = run.snapshots
labels = [s["label"] for s in snaps]
# The script played once at the start and again after each good reload; the burst reloaded once.
check(labels == ["opening", "opening", "opening", "end"], "snapshots", labels)

def obj(snap, name):
    return next(o for o in snap["objects"] if o["name"] == name)

rock = [obj(s, "rock")["position"] for s in snaps]
check(near(rock[0], [-5.77, -3.4, 0]) and near(rock[1], [-4, -3, 0]) and near(rock[2], [-3, -2.5, 0]),
      "the pile in each playing", rock)
check(near(rock[3], [-3, -2.5, 0]), "the pile at the end", rock[3])
# The camera stays where the running scene had it, not where the file starts it.
cams = [obj(s, "Camera")["position"][0] for s in snaps]
check(near(cams[0], 1.85) and not near(cams[1], 1.85, 0.01), "the camera kept", cams)

logs = run.events("log")
reloaded = [e for e in logs if e["msg"].startswith("reloaded")]
failed = [e for e in logs if e["msg"].startswith("reload failed")]
check(len(reloaded) == 2 and len(failed) == 1, "reload lines", [e["msg"] for e in reloaded + failed])
msg = failed[0]["msg"]
check("Scene2.json" in msg and "behaviours[0].type" in msg and "s2_typo" in msg, "the error names file and field", msg)
check(failed[0]["level"] == "error", "a failed reload is an error line", failed[0])
for e in reloaded:
    ms = int(e["msg"].split(" in ")[1].split(" ms")[0])
    check(0 <= ms < 1000, "save to new frame under a second", e["msg"])

# Between the refused file and the next good one the old scene ran on: the
# next scene to start is the good reload's, well after, and the old scene
# played on until then.
i_fail = run.trace.index(failed[0])
i_fix = run.trace.index(reloaded[1])
started = [i for i in range(i_fail, i_fix) if run.trace[i]["ev"] == "scene"]
check(len(started) == 1, "one scene started between the failure and the good reload", started)
i_new = started[0]
check(run.trace[i_new]["t"] - failed[0]["t"] > 2, "game time went on", failed[0]["t"], run.trace[i_new]["t"])
# (Scene2 has no quiet stretch longer than 2.4 s.)
check(any(e["ev"] != "log" and e["scene"] == "Scene2" for e in run.trace[i_fail:i_new]),
      "the old scene ran on")
# Game time keeps to the wall clock: a few seconds, not a run racing ahead.
check(2 < snaps[-1]["t"] < 120, "paced by the wall clock", snaps[-1]["t"])
PY
