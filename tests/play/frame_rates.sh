#!/usr/bin/env bash
# The same game at every frame rate: each level's play script and the demo
# finish at 30, 60, 90, 120 and 144 frames a second, and each level's last
# step comes within one frame or 2% (whichever is larger) of its game time at
# 60; so do the demo's parts, and the child's own work of Scene4 (shaping the
# clay) and Scene7 (rubbing with the tool). Prints the table it checked.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

rates=(30 60 90 120 144)
levels=()
for f in "$src"/assets/play/Scene*.play; do levels+=("$(basename "$f" .play)"); done
((${#levels[@]} > 0)) || { echo "FAIL: no level play scripts in $src/assets/play"; exit 1; }

for fps in "${rates[@]}"; do
  for level in "${levels[@]}"; do
    code=0
    kiln_run "$level-$fps" --fps "$fps" --scene "$level" --script "$src/assets/play/$level.play" \
      2>"$tmp/err" || code=$?
    ((code == 0)) || { echo "FAIL: $level at $fps frames a second: exit $code"; cat "$tmp/err"; exit 1; }
  done
  code=0
  kiln_run "demo-$fps" --fps "$fps" --demo >"$tmp/demo-$fps.out" 2>&1 || code=$?
  ((code == 0)) || { echo "FAIL: the demo at $fps frames a second: exit $code"; cat "$tmp/demo-$fps.out"; exit 1; }
done

playcheck "${rates[*]}" "${levels[*]}" <<'PY'
import re, sys
from playcheck import load, check

tmp, rates, levels = sys.argv[1], [int(r) for r in sys.argv[2].split()], sys.argv[3].split()

def close(t, t60, fps):
    return abs(t - t60) <= max(1 / fps, 0.02 * t60)

def table(title, rows):
    print(title)
    print("  %-18s" % "" + "".join("%10d" % r for r in rates))
    for name, row in rows:
        print("  %-18s" % name + "".join("%10.3f" % row[r] for r in rates))
    for name, row in rows:
        for r in rates:
            check(close(row[r], row[60], r), name, "at", r, "frames a second:", row[r], "s against", row[60], "at 60")

def last_step(run):
    return [e for e in run.trace if e["ev"] == "step"][-1]["t"]

runs = {(l, r): load(f"{l}-{r}") for l in levels for r in rates}
table("last step of each level's play script (game seconds)",
      [(l, {r: last_step(runs[l, r]) for r in rates}) for l in levels])

# The child's own work: from the snapshot before it starts to the step that ends it.
work = [("Scene4 shaping", "Scene4", "turning", "platebtntrue"),
        ("Scene7 rubbing", "Scene7", "tool-offered", "toolout")]
rows = []
for name, level, mark, step in work:
    if level not in levels:
        continue
    row = {}
    for r in rates:
        run = runs[level, r]
        start = run.t(mark)
        ends = [t for t in run.times(step) if t > start]
        check(ends, name, "never ended at", r, "frames a second")
        row[r] = ends[0] - start
    rows.append((name, row))
table("the child's own work (game seconds)", rows)

def parts(r):
    found = re.findall(r"^demo: (.+?)\s+game\s+([\d.]+) s", open(f"{tmp}/demo-{r}.out").read(), re.M)
    return {name: float(t) for name, t in found}

demo = {r: parts(r) for r in rates}
for r in rates:
    check(demo[r].keys() == demo[60].keys(), "the demo's parts at", r, sorted(demo[r]), "at 60", sorted(demo[60]))
    check(not load(f"demo-{r}").errors(), "error lines in the demo at", r)
# Printed to the hundredth: one frame or a hundredth, whichever is larger.
print("the demo's parts (game seconds)")
for name in demo[60]:
    print("  %-18s" % name + "".join("%10.2f" % demo[r][name] for r in rates))
    for r in rates:
        t, t60 = demo[r][name], demo[60][name]
        check(abs(t - t60) <= max(1 / r, 0.01, 0.02 * t60), "demo", name, "at", r, ":", t, "against", t60)
PY
