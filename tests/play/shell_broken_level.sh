#!/usr/bin/env bash
# A level whose scene file is broken: the loading screen that leads to it
# sends the child back to the start menu, the error line naming the file is
# in the trace, and the run goes on and exits normally.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

mkdir -p "$tmp/assets/scenes"
for d in "$src"/assets/*/; do
  name=$(basename "$d")
  [[ $name == scenes ]] || ln -s "$d" "$tmp/assets/$name"
done
cp -r "$src"/assets/scenes/. "$tmp/assets/scenes/"
printf '{"scene": "Scene3", "objects": [\n' >"$tmp/assets/scenes/Scene3.json"

{
  cat "$src/assets/play/Scene2.play"
  printf 'tap @next\nuntil scene loading 5\nuntil scene scene1 20\nwait 1\n'
} >"$tmp/s.play"

kiln_run run --assets "$tmp/assets" --scene Scene2 --script "$tmp/s.play"

playcheck <<'PY'
from playcheck import load
run = load("run")
scenes = run.scenes()
assert scenes[-2:] == ["loading", "scene1"], scenes
errors = run.logs("error")
assert any("Scene3" in m and "Scene3.json" in m for m in errors), errors
PY
