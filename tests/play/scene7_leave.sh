#!/usr/bin/env bash
# Leaving Scene7. The next button is out of sight until the level's end, and
# then leads through the loading screen with "Scene8" stored; the home button
# goes straight to the start scene at any point (here on the colour board and
# while the tool rubs). And Scene6's next button leads into Scene7 through the
# loading screen, once Scene6 is in the game.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

run() {  # name, first scene, script
    kiln_run "$1" --scene "$2" --script - <<<"$3"
}
play=$(cat "$src/assets/play/Scene7.play")

# next, where it will stand, before the end: nothing there.
run next-early Scene7 'wait 0.5
tap 3.2 -0.3
wait 0.5
dump still-here'
run next-end Scene7 "$play
tap @next
until scene loading"
run home-board Scene7 'wait 0.5
tap @home
until scene scene1'
run home-rubbing Scene7 "$(sed -n '1,/^press @tool/p' "$src/assets/play/Scene7.play")
move 0.0 -0.9 0.3
release
tap @home
until scene scene1"
chain=0
if [[ -f "$src/assets/play/Scene6.play" && -f "$src/assets/scenes/Scene6.json" ]]; then
    chain=1
    run chain Scene6 "$(cat "$src/assets/play/Scene6.play")
tap @next
until scene Scene7 20
wait 0.5
dump arrived"
fi

playcheck "$chain" <<'PY'
import sys
from playcheck import load, check
chain = sys.argv[2] == "1"

# Without the menu there is no ad manager for the loading screen to ask.
def errors(run):
    return [e for e in run.errors() if e["msg"] != "LoadingScene: no ad manager (MobAdsNetwork) alive"]

run = load("next-early")
check(not run.events("step", step="next"), "next answered before the end")
check(run.scenes() == ["Scene7"], "scene changed", run.scenes())

run = load("next-end")
nexts = run.where("step", step="next")
check(len(nexts) == 1 and run.scenes() == ["Scene7", "loading"], "next-end", run.scenes(), nexts)
end = run.snapshots[-1]
check(end["loading"]["SceneName"] == "Scene8" and end["loading"]["loading_bool"] is False, end["loading"])
check(not errors(run), "next-end", errors(run))

for name in ("home-board", "home-rubbing"):
    run = load(name)
    check(run.scenes() == ["Scene7", "scene1"], name, run.scenes())
    check([s for s in run.steps() if s in ("homebuton", "next")] == ["homebuton"], name)
    check(run.snapshots[-1]["loading"]["SceneName"] in ("", None), name, run.snapshots[-1]["loading"])
    check(not errors(run), name, errors(run))

if chain:
    run = load("chain")
    check(run.scenes()[-2:] == ["loading", "Scene7"], "chain scenes", run.scenes())
    check(not errors(run), "chain", errors(run))
    arrived = {o["name"]: o for o in run.snapshots[-1]["objects"]}
    check("Scene7" in arrived and arrived["Scene7"]["behaviours"][0]["type"] == "s7", "Scene7 not started")
    print("scene7 leaving: ok")
else:
    print("scene7 leaving: ok (Scene6 not in the game yet: the chain into Scene7 is not checked)")
PY
