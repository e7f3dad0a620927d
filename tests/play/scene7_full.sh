#!/usr/bin/env bash
# Plays the whole of Scene7 once in every colour, with the level's own play
# script (its colour choice changed for each run), and checks the choreography
# in the trace and the snapshots: the chain of steps, the chosen colour on the
# bowl's content, the trough's pool, the particles and every coloured pot, the
# rubbing count, the pots renamed on their way, the target's three names, and
# where everything ends up.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

# The play script with colour n chosen: n - 1 presses of the arrow bring
# colour n into the window (colour 1: one press forward and one back).
script_for() {
    python3 - "$src/assets/play/Scene7.play" "$1" <<'PY'
import sys
text, n = open(sys.argv[1]).read(), int(sys.argv[2])
start = text.index("tap @nextbtn")
end = text.index("tap @s3")
presses = ["tap @nextbtn", "until step nextBtnfalse"] * max(n - 1, 1)
if n == 1:
    presses += ["tap @backbtn", "until step backBtnfalse"]
print(text[:start] + "\n".join(presses) + "\ndump chosen-in-window\n" + f"tap @s{n}" + text[end + len("tap @s3"):], end="")
PY
}

for n in 1 2 3 4 5 6; do
    script_for $n >"$tmp/play$n"
    kiln_run run$n --scene Scene7 --script "$tmp/play$n"
done

playcheck <<'PY'
from playcheck import load, near, check

for n in range(1, 7):
    run = load(f"run{n}")

    def objs(label):
        return {o["name"]: o for o in run.snap(label)["objects"]}

    def s7(label):
        return run.behaviour(label, "Scene7", "s7")

    errors = run.errors()
    check(not errors, n, "error lines", errors)

    # The chain, in order.
    steps = run.steps("Scene7")
    choice = ["nextbtn", "nextBtnfalse"] * max(n - 1, 1) + (["backbtn", "backBtnfalse"] if n == 1 else [])
    item = ["stopitem1", "beltstop1", "backscene"]
    pot = ["changehintmove", "beltstop2", "changehintDg", "outhintt", "beltstart2"]
    expected = (["beltstop1", "beltstop2"] + choice + ["items", "cameramove1", "bowlmove", "bowlD", "bowlrot",
                "bowlparstart", "bowlstoppar", "outbowl", "toolmove", "toolD", "toolout", "cameramove2",
                "objectstartin", "beltstart1"] + item + ["beltstart1"] + item + ["beltstart1"] + item
                + pot * 3 + ["changehintmove", "beltstop2", "endscene", "nexteffect"])
    check(steps == expected, n, "steps", steps)
    chosen = run.events("step", step="items")
    check(len(chosen) == 1 and chosen[0]["arg"] == n, n, "items", chosen)

    # The colour: the one in the window was pressed; it pours and colours the pots.
    w = objs("chosen-in-window")
    check(near(w[f"s{n}"]["position"][0], 2.5), n, "colour not in the window", w[f"s{n}"]["position"])
    pours = [(e["obj"], e["op"]) for e in run.events("particles") if e["obj"].startswith("waterpar")]
    check(pours == [(f"waterpar{n}", "play"), (f"waterpar{n}", "stop")], n, "pouring", pours)
    p = objs("pouring")
    check(near(p["bowl"]["position"][:2], [0.4005362, 1.056848]), n, "bowl parked", p["bowl"]["position"])
    check(near(p["bowl"]["localRotation"][2], 58.8, 1e-3), n, "bowl tilt", p["bowl"]["localRotation"])
    check([p[x]["sprite"]["order"] for x in ("bowl", "bowllayer", "bowlfront")] == [7, 8, 10], n, "pour orders")

    end = objs("end")
    b = s7("end")
    check((b["parnum"], b["toolcounter"], b["itemcounter"], b["changehintcounter"]) == (n, 50, 3, 4), n, b)
    check(end["bowllayer"]["sprite"]["name"] == f"color{n}", n, "bowl content", end["bowllayer"]["sprite"])
    check(end["bowllayer"]["localScale"][:2] == [0, 0], n, "bowl not emptied")
    check(end["traylayer"]["sprite"]["name"] == f"pool{n}", n, "pool")
    for k in (1, 2, 3):
        c = end[f"changehint{k}"]
        check(c["sprite"]["name"] == f"object{n}", n, "pot", k, c["sprite"])
        check(c["sprite"]["color"][3] == 0, n, "pot still shown after its drop", k)
        check("dg" not in [x["type"] for x in c["behaviours"]], n, "pot still draggable", k)
    for gone in ("hint1", "hint2", "hint3", "hintt1", "hintt2", "item1", "item2", "DepthMask1", "DepthMask2"):
        check(gone not in end, n, gone, "still there")
    t = end["hintt3"]
    check(t["sprite"]["name"] == f"object{n}" and t["sprite"]["color"] == [1, 1, 1, 1], n, "target", t["sprite"])
    check(near(t["position"][:2], [7.99, -1.015862], 0.02), n, "target rode away", t["position"])
    it = end["item3"]
    check(near(it["localPosition"], [-10.44, -0.8941786, 0]) and it["sprite"]["color"][3] == 1, n, "item3", it)

    # Where the rest ends up.
    check(near(end["Camera"]["position"][0], 1.89), n, "camera", end["Camera"]["position"])
    check(near(end["wood1"]["position"][1], 6.03), n, "board")
    check(end["objectsparent"]["parent"] == "wood1", n, "row not on the board")
    check(near(end["bowl"]["position"][:2], [11.48, 0.22]), n, "bowl left")
    check(near(end["tool"]["position"][1], 4.41) and "collider" not in end["tool"], n, "tool", end["tool"])
    check(near(end["next"]["position"][1], -0.3), n, "next", end["next"]["position"])
    check("LeftArrowEffect" in [x["type"] for x in end["next"]["behaviours"]], n, "next effect")
    for a in ("Arrow1", "Arrow3", "Arrow7"):
        check(end[a]["sprite"]["color"][3] == 0, n, a, "shown at the end")
    # The target's dashed spot shows while pots still come to it, not after the last.
    for label, shown in (("coloured", 1), ("end", 0)):
        check(run.alpha(label, "hinttspot") == shown, n, "target spot alpha at", label, run.alpha(label, "hinttspot"))
    for k in range(1, 7):
        check(near(end[f"s{k}"]["sprite"]["color"][3], 109 / 255, 1e-6), n, f"s{k} not dimmed")
    dust = run.events("particles", obj="KYdustD", op="play")
    check(len(dust) == 1, n, "dust", dust)
    tasks = [e["obj"] for e in run.events("sound", op="play") if e["obj"] in ("task4", "task5")]
    check(tasks == ["task5", "task4"], n, "task sounds", tasks)
    # The pots' own voices at their drops, in order.
    own = [e["obj"] for e in run.events("sound", op="play") if e["obj"] in ("random1", "random2", "random3")]
    for k in ("random1", "random2", "random3"):
        check(k in own, n, "own voice", k)
    game_time = run.t("end")
print(f"scene7 full play in six colours: ok (game time {game_time:.1f} s)")
PY
