# Shared by the parents' play tests: headless runs of the start menu that go
# through the parental gate. The gate's question comes from the seeded random
# source, so a run that holds a button and stops there asks the same question
# as a longer run with the same start; the first run learns the answer.
import json, os, re, subprocess, tempfile

WORDS = {w: n for n, w in enumerate(
    "zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen".split())}
MENU = "until step StartMenu 10\n"
CONSENTED = "kiln-prefs 1\nFirstTimeGamePlay=1\n"


class Run:
    def __init__(self, trace, snaps):
        self.trace, self.snaps = trace, snaps

    def logs(self):
        return [e["msg"] for e in self.trace if e["ev"] == "log"]

    def urls(self):
        return [e["url"] for e in self.trace if e["ev"] == "url"]

    def obj(self, label, name):
        for o in self.snaps[label]["objects"]:
            if o["name"] == name:
                return o
        raise AssertionError(name + " missing in " + label)


def run(kiln, script, prefs, *extra):
    with tempfile.TemporaryDirectory() as tmp:
        trace, dump = os.path.join(tmp, "t"), os.path.join(tmp, "d")
        subprocess.run([kiln, "--headless", "--prefs", prefs, "--script", "-", "--trace", trace, "--dump", dump,
                        *extra], input=script, text=True, check=True)
        return Run([json.loads(l) for l in open(trace)], {s["label"]: s for s in json.load(open(dump))})


def hold(button, seconds=2.2):
    return f"press @{button}\nwait {seconds}\nrelease\nwait 0.3\n"


def question(r):
    for m in r.logs():
        q = re.match(r'Parental gate: opened for (\S+), asking "(\w+) plus (\w+)"', m)
        if q:
            return q.group(1), WORDS[q.group(2)] + WORDS[q.group(3)]
    raise AssertionError("the gate never asked: %s" % r.logs())


def keys(number):
    return "".join(f"tap @GateKey{d}\nwait 0.4\n" for d in str(number))


def through_gate(kiln, prefs, button, after, offset=0):
    """Holds `button` on the menu, answers the gate (wrong by `offset`), then plays `after`."""
    start = open(prefs).read()
    target, answer = question(run(kiln, MENU + hold(button), prefs))
    open(prefs, "w").write(start)  # the learning run leaves the store as it found it
    return target, run(kiln, MENU + hold(button) + keys(answer + offset) + after, prefs)
