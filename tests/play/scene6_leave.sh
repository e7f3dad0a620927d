#!/usr/bin/env bash
# Leaving Scene6. The next button lies out of sight below the screen until
# the third pass is over; then it leads through the loading screen with
# "Scene7" stored. The home button goes straight to the start scene at any
# point, with no loading screen. The other scenes are stand-ins here, so that
# only Scene6's part is tested.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"
standin_assets Scene6

# next, where it will stand, while the third pass has not ended: that place
# lies beyond the screen's edge then, so no finger reaches it, and a script
# that taps there is stopped at that line.
set +e
standin_run next-early 'until step itemDg 10
tap 6.566374 -2.328708
wait 0.5
dump still-here' 2>"$tmp/next-early.err"
code=$?
set -e
if [[ $code != 2 ]] || ! grep -qx "kiln: <stdin>:2: tap 6.56637 -2.32871 is outside the screen" "$tmp/next-early.err"; then
  echo "a tap beyond the screen's edge was not refused ($code):"; cat "$tmp/next-early.err"; exit 1
fi
standin_run next-end "$(cat "$src/assets/play/Scene6.play")
tap @next
until scene loading"
# home while the part rides in, and while the drill drills.
standin_run home-arriving 'wait 0.5
tap @home
until scene scene1'
standin_run home-drilling 'until step itemDg 10
drag @item1 -1.76 -1.54 0.8
until step objD
drag @obj -1.78 -1.6 0.6
wait 1
tap @home
until scene scene1
wait 3'

playcheck <<'PY'
from playcheck import load, check

run = load("next-early")
check(not run.events("step", step="next"), "next answered before it was in")
check([s["scene"] for s in run.snapshots] == ["Scene6"], "scene changed")

run = load("next-end")
nexts = run.where("step", step="next")
scenes = [(i, run.trace[i]["name"]) for i in run.where("scene")]
check(len(nexts) == 1, "next steps", len(nexts))
check([s for _, s in scenes] == ["Scene6", "loading"] and scenes[1][0] > nexts[0], "scenes", scenes)
end = run.snapshots[-1]
check(end["loading"]["SceneName"] == "Scene7" and end["loading"]["loading_bool"] is False, end["loading"])
check(not run.errors(), "next-end", run.errors())

for name in ("home-arriving", "home-drilling"):
    run = load(name)
    order = [(e["ev"], e.get("step") or e.get("name")) for e in run.trace
             if (e["ev"] == "step" and e["step"] == "homebuton") or e["ev"] == "scene"]
    check(order == [("scene", "Scene6"), ("step", "homebuton"), ("scene", "scene1")], name, order)
    end = run.snapshots[-1]
    check(end["scene"] == "scene1", name, end["scene"])
    check(end["loading"]["SceneName"] in ("", None) and end["loading"]["loading_bool"] is False, name, end["loading"])
    check(not run.errors(), name, run.errors())
    # The drill's pending stop dies with the scene: nothing of Scene6 runs later.
    t_home = run.times("homebuton")[0]
    late = [e for e in run.events("step", obj="Scene6") if e["t"] > t_home]
    check(not late, name, "steps after leaving", late)
    # Every sound of Scene6 still sounding ends with it; the drill's loop too.
    left = run.where("scene", name="scene1")[0]
    last = {}
    for e in run.trace[:left]:
        if e["ev"] == "sound" and e["op"] in ("play", "stop"):
            last[e["obj"]] = e["op"]
    check(name != "home-drilling" or last.get("drillsound") == "stop", name, "the drill sounds on", last)
    if name == "home-drilling":
        check(run.trace[run.where("sound", obj="drillsound", op="stop")[-1]]["scene"] == "Scene6",
              name, "the drill stopped outside its scene")
print("scene6 leaving: ok")
PY
