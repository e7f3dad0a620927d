#!/usr/bin/env bash
# Leaving Scene8. Retry, on the final screen, goes through the loading screen
# (with its interstitial, since loading_bool stays false) to "Scene2"; home
# goes straight to the start scene, which it asks for as "Scene1"; the home
# button during play does the same as "scene1". When Scene7 is in the game,
# its next button leads into Scene8 through the loading screen.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

run() {  # name, first scene, script
    kiln_run "$1" --scene "$2" --script - <<<"$3"
}
play=$(cat "$src/assets/play/Scene8.play")

run retry Scene8 "$play
tap @retry
until scene loading
dump loading
until scene Scene2 20"
run home Scene8 "$play
tap @home
until scene scene1"
run homebutton Scene8 'until step machinebtntrue 15
tap @machine
until step objDg
tap @homebutton
until scene scene1'
chain=0
if [[ -f "$src/assets/play/Scene7.play" && -f "$src/assets/scenes/Scene7.json" ]]; then
    chain=1
    run chain Scene7 "$(cat "$src/assets/play/Scene7.play")
dump scene7-end
tap @next
until scene Scene8 20
until step machinebtntrue 15
dump arrived"
fi

playcheck "$chain" <<'PY'
import sys
from playcheck import load, check
chain = sys.argv[2] == "1"

run = load("retry")
snaps, scenes, errors = run.snaps, run.scenes, run.errors
check(scenes() == ["Scene8", "loading", "Scene2"], "retry scenes", scenes())
check([e["step"] for e in run.events("step", obj="Scene8", step="retry")] == ["retry"], "retry step")
check(snaps["loading"]["loading"] == {"SceneName": "Scene2", "loading_bool": False}, snaps["loading"]["loading"])
# Half way, the loading screen asks for the interstitial. Started in Scene8
# the run has no ad manager (the start scene makes it), which the loading
# screen reports.
check("Ads Play" in run.logs(), "no interstitial asked for")
check(all(e["msg"] == "LoadingScene: no ad manager (MobAdsNetwork) alive" for e in errors()), "retry", errors())

for name, step in (("home", "home"), ("homebutton", "homebuton")):
    run = load(name)
    snaps, scenes, errors = run.snaps, run.scenes, run.errors
    check(scenes() == ["Scene8", "scene1"], name, "scenes", scenes())
    check(run.events("step", obj="Scene8", step=step), name, "step")
    end = snaps["end"]
    check(end["loading"]["SceneName"] in ("", None) and end["loading"]["loading_bool"] is False, name, end["loading"])
    check(not errors(), name, errors())

if chain:
    run = load("chain")
    snaps, scenes, errors = run.snaps, run.scenes, run.errors
    check(scenes()[-2:] == ["loading", "Scene8"], "chain scenes", scenes())
    # Started in Scene7, there is no ad manager for the loading screen to ask.
    check(all(e["msg"] == "LoadingScene: no ad manager (MobAdsNetwork) alive" for e in errors()), "chain", errors())
    # The pots show the colour chosen in Scene7.
    s7 = next((b for o in snaps["scene7-end"]["objects"] for b in o.get("behaviours", []) if b["type"] == "s7"), {})
    chosen = s7.get("parnum")
    pot = next(o for o in snaps["arrived"]["objects"] if o["name"] == "object1")["sprite"]["name"]
    check(chosen is None or pot == "object%d" % chosen, "colour carried", chosen, pot)
    print("scene8 leaving: ok (Scene7 leads into Scene8)")
else:
    print("scene8 leaving: ok (Scene7 not in the game yet: the chain into Scene8 is not checked)")
PY
