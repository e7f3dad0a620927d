"""Reading a headless run for the scripted playthrough checks in tests/play.

A play test runs `kiln --headless` one or more times, each run NAME writing
its trace to NAME.trace and its snapshots to NAME.json in one folder (lib.sh's
`kiln_run` does this), then hands that folder to a Python check:

    from playcheck import load, near, check
    run = load("play")                       # the folder is sys.argv[1]
    obj, alpha = run.obj, run.alpha
    check(near(obj("arrived", "truck")["localPosition"][0], 5.23), "truck stopped")

Snapshots (by label, or in order):
    run.snaps[label], run.snapshots, run.t(label)
    run.obj(label, name)      the one object of that name (fails if there are none or several)
    run.objs(label, name)     every object of that name
    run.find(label, name)     the one object of that name, or None where there is none
    run.behaviour(label, name, type)   the first behaviour of that type on it, with its fields
    run.types(label, name), run.has(label, name, type)
    run.draggable(label, name)   whether it has the drag controller "dg"
    run.alpha(label, name)    its sprite's alpha
    run.cam(label)            the camera's world x

The trace (events in order; each keeps its "t" and "frame"):
    run.trace
    run.events(ev, **fields)  the events of kind ev whose fields have these values
    run.where(ev, **fields)   their places in the trace, for checking what came first
    run.count(ev, **fields)
    run.steps(obj=None)       the names of the steps run, of one object or of all
    run.steps_before(label, obj=None)   the same, up to the snapshot's time
    run.times(step)           when each step of that name ran
    run.scenes()              the names of the scenes started
    run.logs(level=None)      the log lines' texts
    run.errors()              the error log events

Checks:
    near(a, b, tol=1e-4)      numbers, or lists of the same length, each within tol
    check(cond, *what)        fails the test with "FAIL: " and what, when cond is false
    FPS                       the frame rate the runs play at (KILN_FPS, else 60)
"""

import json
import os
import sys

FPS = int(os.environ.get("KILN_FPS") or 60)


def check(cond, *what):
    """Fails the test, naming what was checked, when cond is false."""
    if not cond:
        raise SystemExit("FAIL: " + " ".join(str(w) for w in what))


def near(a, b, tol=1e-4):
    """True when a and b (numbers, or lists of the same length) agree within tol."""
    a = a if isinstance(a, list) else [a]
    b = b if isinstance(b, list) else [b]
    return len(a) == len(b) and all(abs(x - y) <= tol for x, y in zip(a, b))


def _matches(event, ev, fields):
    return (ev is None or event["ev"] == ev) and all(event.get(k) == v for k, v in fields.items())


class Run:
    """One headless run: its snapshots and its trace."""

    def __init__(self, trace, snapshots):
        self.trace = trace
        self.snapshots = snapshots
        self.snaps = {s["label"]: s for s in snapshots}

    # Snapshots.

    def snap(self, label):
        check(label in self.snaps, "no snapshot", repr(label), "among", list(self.snaps))
        return self.snaps[label]

    def t(self, label):
        return self.snap(label)["t"]

    def objs(self, label, name):
        return [o for o in self.snap(label)["objects"] if o["name"] == name]

    def obj(self, label, name):
        found = self.objs(label, name)
        check(len(found) == 1, "snapshot", repr(label), "has", len(found), "objects named", repr(name))
        return found[0]

    def find(self, label, name):
        found = self.objs(label, name)
        check(len(found) <= 1, "snapshot", repr(label), "has", len(found), "objects named", repr(name))
        return found[0] if found else None

    def types(self, label, name):
        return [b["type"] for b in self.obj(label, name).get("behaviours", [])]

    def has(self, label, name, behaviour):
        return behaviour in self.types(label, name)

    def draggable(self, label, name):
        return self.has(label, name, "dg")

    def behaviour(self, label, name, behaviour):
        found = [b for b in self.obj(label, name).get("behaviours", []) if b["type"] == behaviour]
        check(found, "no", behaviour, "on", name, "at", label)
        return found[0]

    def alpha(self, label, name):
        return self.obj(label, name)["sprite"]["color"][3]

    def cam(self, label):
        return self.obj(label, "Camera")["position"][0]

    # The trace.

    def events(self, ev=None, **fields):
        return [e for e in self.trace if _matches(e, ev, fields)]

    def where(self, ev=None, **fields):
        return [i for i, e in enumerate(self.trace) if _matches(e, ev, fields)]

    def count(self, ev=None, **fields):
        return len(self.where(ev, **fields))

    def steps(self, obj=None):
        return [e["step"] for e in self.trace if e["ev"] == "step" and (obj is None or e["obj"] == obj)]

    def steps_before(self, label, obj=None):
        t = self.t(label)
        return [e["step"] for e in self.trace
                if e["ev"] == "step" and e["t"] <= t and (obj is None or e["obj"] == obj)]

    def times(self, step):
        return [e["t"] for e in self.events("step", step=step)]

    def scenes(self):
        return [e["name"] for e in self.events("scene")]

    def logs(self, level=None):
        return [e["msg"] for e in self.trace if e["ev"] == "log" and (level is None or e["level"] == level)]

    def errors(self):
        return self.events("log", level="error")


def load(name, folder=None):
    """The run NAME in folder (by default the check's first argument): NAME.trace,
    and NAME.json where the run wrote snapshots."""
    folder = folder if folder is not None else sys.argv[1]
    with open(os.path.join(folder, name + ".trace")) as f:
        trace = [json.loads(line) for line in f]
    snapshots = []
    dump = os.path.join(folder, name + ".json")
    if os.path.exists(dump):
        with open(dump) as f:
            snapshots = json.load(f)
    return Run(trace, snapshots)
