#!/usr/bin/env bash
# Play by keys alone. Each level Scene2..Scene8 played by its key script
# (assets/play/keys/SceneN.play: key, until and wait, never a finger) runs
# its controller through exactly the steps its own touch script does (the
# keys' carries go along the drag controller's own path, so every rule,
# trigger and step fires as for a finger), then its next button (Scene8's
# retry) leads into the loading screen. Pressing only Return, with waits,
# plays Scene2 through to Scene8's end. And in Scene2: keys that mean nothing
# do nothing, Escape puts the held scoop back, the ring shows only once a key
# is used and goes when a finger comes.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

for n in 2 3 4 5 6 7 8; do
    kiln_run "keys$n" --scene "Scene$n" --script "$src/assets/play/keys/Scene$n.play"
    kiln_run "touch$n" --scene "Scene$n" --script "$src/assets/play/Scene$n.play"
done

for _ in $(seq 500); do printf 'key return\nwait 1\n'; done >"$tmp/return.play"
kiln_run return --scene Scene2 --script "$tmp/return.play"

kiln_run escape --scene Scene2 --script - <<'EOF'
until step objD 15
dump untouched
key escape
key up
key shift+tab
wait 0.1
dump idle
key return
wait 0.3
dump held
key left
key escape
wait 0.3
dump put-back
key space
wait 0.1
key return
until step moveitem 3
until step objD
tap -7 3
dump touched
EOF

playcheck "$src" <<'PY'
import re, sys
from playcheck import load, check, near
src = sys.argv[2]
NO_ADS = "LoadingScene: no ad manager (MobAdsNetwork) alive"  # started without the menu

def errors(run):
    return [e for e in run.errors() if e["msg"] != NO_ADS]

def level_steps(run, n):
    return [(e["step"], e.get("arg")) for e in run.events("step", obj=f"Scene{n}", scene=f"Scene{n}")]

for n in range(2, 9):
    script = open(f"{src}/assets/play/keys/Scene{n}.play").read()
    commands = {line.split()[0] for line in script.splitlines() if line.strip() and not line.startswith("#")}
    check(commands <= {"key", "until", "wait", "dump"}, f"Scene{n}: the key script uses", commands)
    keys, touch = load(f"keys{n}"), load(f"touch{n}")
    check(not errors(keys), f"Scene{n} by keys: error lines", errors(keys))
    check(keys.scenes() == [f"Scene{n}", "loading"], f"Scene{n} by keys: scenes", keys.scenes())
    check(keys.events("focus"), f"Scene{n} by keys: no focus line")
    check(not touch.events("focus"), f"Scene{n} by touch: focus lines", touch.events("focus"))
    by_touch, by_keys = level_steps(touch, n), level_steps(keys, n)
    last = "retry" if n == 8 else "next"
    check(by_keys == by_touch + [(last, None)], f"Scene{n}: the keys' steps differ from the touch script's",
          [(i, a, b) for i, (a, b) in enumerate(zip(by_touch, by_keys)) if a != b][:3], len(by_touch), len(by_keys))

# Only Return: every level in turn, to Scene8's end.
run = load("return")
check(not errors(run), "Return only: error lines", errors(run))
levels = [s for s in run.scenes() if s.startswith("Scene")]
check(levels[:7] == [f"Scene{n}" for n in range(2, 9)], "Return only: levels", levels)
check(run.events("step", obj="Scene8", step="endscene"), "Return only: Scene8 never ended")

# Keys that mean nothing, Escape, and the ring.
run = load("escape")
check(not run.errors(), "escape: error lines", run.errors())
check(run.alpha("untouched", "focusring") == 0, "the ring shows before any key")
check(run.alpha("idle", "focusring") == 1, "the ring does not show after a key")
focus = [(f["obj"], f.get("target")) for f in run.events("focus")]
# Escape with nothing held, up and shift-Tab with one thing to choose: the
# ring comes, on the scoop, and nothing else happens.
check(focus[0] == ("obj", None), "first focus", focus)
home = run.obj("idle", "obj")["localPosition"]
check(run.obj("held", "obj")["position"][2] == -1, "Return did not pick the scoop up")
check(focus[1][0] == "obj" and focus[1][1] is not None, "the focus did not go to the scoop's zone", focus)
check(run.obj("put-back", "obj")["localPosition"] == home, "Escape did not put the scoop back",
      run.obj("put-back", "obj")["localPosition"], home)
check(focus[2] == ("obj", None), "after Escape the focus is not back on the scoop", focus)
check("moveitem" not in run.steps_before("put-back", "Scene2"), "the scoop scooped before Space")
check(run.events("step", step="moveitem"), "Space and Return did not scoop")
check(run.alpha("touched", "focusring") == 0, "the ring stays after a touch")
PY
