#!/usr/bin/env bash
# Plays the whole of Scene5 with the level's own play script (the garbage,
# three products and the broken one) and checks the choreography in the trace
# and the snapshots: the chain of steps, the product's three names, the
# knock's count carried across series and passes, the fixed voice of each
# part, the belts standing and running, the break during the third product's
# second series with the camera staying put, the hammer's head coming down on
# the bowl when each series strikes and passing above it between them, what
# lies in the bin (the garbage upright, the broken bowl at its spin's angle,
# both inside the bin and behind its front), the outline and the test spot
# gone once no product will come to them, and the next button.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

kiln_run run --scene Scene5 --script "$src/assets/play/Scene5.play"
# The first product's test again, looked at when each series strikes: the
# striking end of each swing comes 0.2 s after the series begins.
kiln_run strike --scene Scene5 --script - <<'PLAY'
until step garbageDg 10
drag @item4 -4.05 1.2 0.8
until step itemD1 10
drag @item1 1.56 -0.95 0.8
until step stophammer 10
drag @hammer 1.0 0.7 0.6
until step firstcheck 5
wait 0.2
dump strike1
until step secondmove 5
wait 0.1
dump over1
wait 0.15
dump over2
wait 0.15
dump over3
until step secondcheck 5
wait 0.2
dump strike2
PLAY

playcheck <<'PY'
import math
from playcheck import load, near, check
run = load("run")
obj, objs = run.obj, run.objs

def s5(label):
    return run.behaviour(label, "Scene5", "s5")

errors = run.errors()
check(not errors, "error lines", errors)

# The chain, in order, with the knocks left out (counted below).
steps = run.events("step", obj="Scene5")
chain = [e["step"] + ("(" + e["arg"] + ")" if "arg" in e else "") for e in steps if e["step"] != "hammersoundplay1"]
test = ["backscene", "stophammer", "checkobject", "firstcheck", "secondmove", "secondcheck"]
ride = ["endcheck", "camermoveahead1", "firstitemsucces1", "beltstart2", "firstitemsucces2", "firstitemsucces3",
        "cameramoveback1", "beltstop2"]
expected = (["beltstop2", "garbageDg", "beltstop1", "garbageout(item4)", "stopgarbage", "itemD1"]
            + test + ride + ["itemD2"] + test + ride
            + ["item3moveforward", "beltstart1", "itemD3", "beltstop1"] + test
            + ["breakitem", "endcheck", "breakitemDg", "garbageout(hint3)", "stopgarbage2", "endscene", "nexteffect"])
check(chain == expected, "steps", chain)

# The knocks: one count per swing end, never reset; odd counts play, even ones stop.
knocks = [e for e in steps if e["step"] == "hammersoundplay1"]
check(s5("end")["hammersoundcounter"] == len(knocks), "hammersoundcounter", s5("end")["hammersoundcounter"], len(knocks))
sounds = run.events("sound", obj="hammersound")
for n, k in enumerate(knocks, start=1):
    at = [s["op"] for s in sounds if s["frame"] == k["frame"]]
    check(at and at[-1] == ("play" if n % 2 else "stop"), "knock", n, at)
# Each series is cut off by its timer: the first after 2 s, the second after 2 s.
firsts = [e["t"] for e in steps if e["step"] == "firstcheck"]
seconds = [e["t"] for e in steps if e["step"] == "secondmove"]
checks = [e["t"] for e in steps if e["step"] == "secondcheck"]
ends = [e["t"] for e in steps if e["step"] == "endcheck"]
check(all(near(b - a, 2, 1e-3) for a, b in zip(firsts, seconds)), "secondmove 2 s after firstcheck")
check(all(near(b - a, 2, 1e-3) for a, b in zip(checks, ends)), "endcheck 2 s after secondcheck")
for a, b in zip(firsts + checks, seconds + ends):
    swings = [k for k in knocks if a < k["t"] <= b + 1e-6]
    check(len(swings) == 9, "swing ends in a series", len(swings))

# Each part plays its own voice when placed: random1, random2, random3.
for j in (1, 2, 3):
    back = [e for e in steps if e["step"] == "backscene"][j - 1]
    voices = [e["obj"] for e in run.events("sound", frame=back["frame"], op="play")]
    check(f"random{j}" in voices, "voice of part", j, voices)

# The product's names: "hint1" for pass 1, "hint2" from the end of pass 1, "hint3" from the end of pass 2.
names = {"pass1-offered": "hint1", "pass1-riding": "hint1", "pass2-offered": "hint2", "pass3-offered": "hint3"}
for label, name in names.items():
    for other in ("hint1", "hint2", "hint3"):
        check(len(objs(label, other)) == (1 if other == name else 0), label, "has", other)
check(s5("pass1-riding")["itemcounter"] == 1 and s5("pass2-offered")["itemcounter"] == 1, "itemcounter after pass 1")
check(s5("pass3-offered")["itemcounter"] == 2 and s5("end")["itemcounter"] == 2, "itemcounter after pass 2")
for label in ("pass2-offered", "pass3-offered"):
    p = obj(label, names[label])
    check(near(p["localPosition"], [1.555449, -0.9452739, 0]) and p["sprite"]["color"][3] == 0,
          "outline waits hidden at the work place", label, p["localPosition"])
    check(near(obj(label, "Camera")["position"][0], -1.31), "camera back at work", label)
# A passed product dropped in and rides on the second belt, seen from ahead.
check(near(obj("pass1-riding", "Camera")["position"][0], 4.25), "camera ahead")
check(obj("pass1-riding", "hint1")["sprite"]["color"][3] == 1, "product shown")
check(near(obj("pass1-hammer", "hint1")["localPosition"], [1.555449, -0.9452739, 0]), "product dropped into place")
# Parts: hidden once placed, each offered only in its own pass.
for label, offered in (("pass1-offered", "item1"), ("pass2-offered", "item2"), ("pass3-offered", "item3")):
    for j in (1, 2, 3):
        has = run.draggable(label, f"item{j}")
        check(has == (f"item{j}" == offered), label, f"item{j} draggable", has)
check(obj("pass1-hammer", "item1")["sprite"]["color"][3] == 0, "item1 hidden once placed")
check(near(obj("pass3-offered", "item3")["position"][0], -4.12), "item3 brought along belt 1")

# The belts: belt 2's gears stand until a product rides, belt 1's stand once the garbage is offered.
def turn(a, b, gear):
    return obj(a, gear)["localRotation"][2] != obj(b, gear)["localRotation"][2]
check(not turn("clearing", "pass1-second", "g7"), "belt 2 ran before a product rode")
check(turn("pass1-riding", "pass2-offered", "g14"), "belt 2 stood while the product rode")
check(not turn("pass3-offered", "pass3-broken", "g14"), "belt 2 ran after the products had ridden")
check(not turn("pass1-offered", "pass2-offered", "g1"), "belt 1 ran while the parts waited")
check(turn("pass2-offered", "pass3-offered", "g6"), "belt 1 stood while item3 came in")
check(not turn("pass3-offered", "pass3-broken", "g6"), "belt 1 ran after item3 came in")

# Each series strikes the product: the hammer's head, 1.175 units along the
# handle from the pivot and 15 degrees above the picture's x axis
# (scene5/hammer.svg), comes down inside the bowl's 2.2 x 1 picture.
strike = load("strike")
for label in ("strike1", "strike2"):
    h, p = strike.obj(label, "hammer"), strike.obj(label, "hint1")
    a = math.radians(h["localRotation"][2] + 15)
    head = [h["position"][0] + 1.175 * math.cos(a), h["position"][1] + 1.175 * math.sin(a)]
    check(abs(head[0] - p["position"][0]) < 1.1 and abs(head[1] - p["position"][1]) < 0.5,
          "the hammer's head misses the bowl", label, head, p["position"])

# Swinging over between the series, the head passes above the bowl, never
# across its front: its centre stays over the top of the bowl's picture.
for label in ("over1", "over2", "over3"):
    h, p = strike.obj(label, "hammer"), strike.obj(label, "hint1")
    a = math.radians(h["localRotation"][2] + 15)
    head_y = h["position"][1] + 1.175 * math.sin(a)
    check(head_y > p["position"][1] + 0.5, "the hammer's head crosses the bowl", label, head_y)

# The hammer: at the test spot while striking, put away small and tilted after.
h = obj("pass1-striking", "hammer")
check(near(h["localPosition"], [0.4832938, 0.7499241, 0]), "hammer on the test spot", h["localPosition"])
check(h["sprite"]["order"] == 50, "hammer keeps the grab's order", h["sprite"]["order"])
check(not obj("pass1-striking", "checkcol")["collider"]["enabled"], "test spot still listening")
away = obj("pass1-riding", "hammer")
check(near(away["position"][:2], [0.2349216, 0.787038]) and near(away["localScale"][:2], [0.4, 0.4])
      and near(away["localRotation"][2], 39.28, 1e-3), "hammer put away", away)

# The third product breaks 1 s into its second series, before the hammer leaves; the camera stays.
brk = next(e for e in steps if e["step"] == "breakitem")
check(near(brk["t"] - checks[2], 1, 1e-3) and brk["t"] < ends[2], "break time", brk["t"])
check(obj("pass3-broken", "hint3")["sprite"]["name"] == "ss", "broken sprite")
check(run.events("sound", obj="breaksound", op="play"), "breaksound")
check(near(obj("pass3-waiting", "Camera")["position"][0], -1.31), "camera moved after the break")
check(not any(e["step"] == "camermoveahead1" and e["t"] > checks[2] for e in steps), "camera ahead after the break")

# The bin: the garbage upright at scale 0.3; the broken bowl keeps its spin's angle.
g = obj("end", "item4")
check(near(g["localRotation"], [0, 0, 0]) and near(g["localScale"], [0.3, 0.3, 0]), "garbage in the bin", g)
check(near(g["position"][:2], [-3.665468, 1.238429]) and g["tweens"] == 0, "garbage place", g["position"])
b = obj("end", "hint3")
check(near(b["position"][:2], [-4.3, 1.233054]) and b["tweens"] == 0, "broken bowl place", b["position"])
check(not near(b["localRotation"][2], 0, 1e-3), "broken bowl set upright", b["localRotation"])
check(near(b["localScale"][:2], [0.3, 0.3]), "broken bowl shrunk", b["localScale"])
# Both lie inside the bin, between its walls, drawn over its inside and under
# its front. The pictures: the bin 190 x 145 px, the garbage 120 x 110, the
# bowl 220 x 100, each centred on its object.
def box(o, w, h):
    """Half the width and height of a w x h unit picture turned as o is, scaled as o is."""
    a = math.radians(o["localRotation"][2])
    w, h = w * o["localScale"][0], h * o["localScale"][1]
    return (abs(w * math.cos(a)) + abs(h * math.sin(a))) / 2, (abs(w * math.sin(a)) + abs(h * math.cos(a))) / 2
bin_, front = obj("end", "bin"), obj("end", "binfront")
check(near(front["position"], bin_["position"]), "the bin's front on the bin", front["position"])
for o, (w, h) in ((g, (1.2, 1.1)), (b, (2.2, 1.0))):
    hx, hy = box(o, w, h)
    x, y = o["position"][:2]
    bx, by = bin_["position"][:2]
    check(bx - 0.95 < x - hx and x + hx < bx + 0.95 and by - 0.725 < y - hy and y + hy < by + 0.725,
          o["name"], "out of the bin", o["position"], (hx, hy))
    check(bin_["sprite"]["order"] < o["sprite"]["order"] < front["sprite"]["order"],
          o["name"], "not between the bin and its front", o["sprite"]["order"])

# The outline and the test spot show while a product can still come to them,
# and are gone once the last test is over: nothing is left inviting a drop.
for label, shown in (("pass3-offered", 1), ("pass3-broken", 1), ("binned", 0), ("end", 0)):
    for name in ("workspot", "checkcol"):
        check(run.alpha(label, name) == shown, name, "alpha at", label, run.alpha(label, name))

# The end: dust, task5 then task4, and the next button in place with its arrow effect.
check(run.count("particles", obj="KYdustD", op="play") == 1, "dust")
tasks = [e["obj"] for e in run.events("sound", op="play") if e["obj"] in ("task4", "task5")]
check(tasks == ["task5", "task4"], "task sounds", tasks)
n = obj("next-shown", "next")
check(near(n["position"][:2], [-1.38, -0.27]), "next in place", n["position"])
check(any(b["type"] == "LeftArrowEffect" for b in n["behaviours"]), "next's arrow effect")
print("scene5 full: ok")
PY
