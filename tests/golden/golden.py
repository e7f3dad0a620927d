#!/usr/bin/env python3
"""Golden runs: headless plays whose output must not change by accident.

Each run in the `runs` file beside this one is played with `kiln --headless`,
and its trace, its snapshots and its terminal output are compared byte for
byte with the recording kept here:

    NAME.trace.xz   the whole trace, compressed
    NAME.sums       the exit code, the SHA-256 of the terminal output, one line
                    per snapshot (its place, its label and the SHA-256 of the
                    snapshot), and the SHA-256 of the whole snapshot file

A difference is reported with the first trace line that differs (the
recorded line and the new one) or the first snapshot that differs.

    golden.py check  KILN [NAME...]   compare (every run, or the named ones)
    golden.py record KILN NAME...     re-record the named runs
    golden.py record KILN --all       re-record every run

Re-record only when a change of behaviour is meant, and say so in the commit.
The demo's wall-clock times are left out of the terminal output's sum.
"""

import hashlib
import json
import lzma
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.dirname(os.path.dirname(HERE))


def read_runs():
    runs = []
    with open(os.path.join(HERE, "runs")) as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, *args = line.split()
            if not args:
                sys.exit(f"runs:{number}: {name} has no arguments")
            runs.append((name, [a.replace("{src}", SRC) for a in args]))
    return runs


def play(kiln, args, folder):
    trace, dump = os.path.join(folder, "run.trace"), os.path.join(folder, "run.json")
    for f in (trace, dump):
        if os.path.exists(f):
            os.remove(f)
    out = subprocess.run([kiln, "--headless", "--trace", trace, "--dump", dump, *args],
                         cwd=folder, capture_output=True)
    with open(trace, "rb") as f:
        trace_bytes = f.read()
    with open(dump, "rb") as f:
        dump_bytes = f.read()
    stdout = re.sub(rb"(wall +|in )[0-9.]+ s", rb"\1", out.stdout)
    return out.returncode, trace_bytes, dump_bytes, stdout


def sha(data):
    return hashlib.sha256(data).hexdigest()


def snapshot_sums(dump_bytes):
    """One (label, sum) per snapshot: the sum of the snapshot as written back
    in a fixed form, so that a difference names the snapshot it is in."""
    return [(s.get("label", ""), sha(json.dumps(s, sort_keys=True).encode()))
            for s in json.loads(dump_bytes)]


def sums_text(code, dump_bytes, stdout):
    lines = [f"exit {code}", f"stdout {sha(stdout)}"]
    lines += [f"snapshot {i} {label} {s}" for i, (label, s) in enumerate(snapshot_sums(dump_bytes))]
    lines.append(f"dump {sha(dump_bytes)}")
    return "\n".join(lines) + "\n"


def record(kiln, runs, folder):
    for name, args in runs:
        code, trace, dump, stdout = play(kiln, args, folder)
        with lzma.open(os.path.join(HERE, name + ".trace.xz"), "wb", preset=9 | lzma.PRESET_EXTREME) as f:
            f.write(trace)
        with open(os.path.join(HERE, name + ".sums"), "w") as f:
            f.write(sums_text(code, dump, stdout))
        lines = trace.count(b"\n")
        print(f"recorded {name}: {lines} trace lines, {len(json.loads(dump))} snapshots")


def first_difference(old, new):
    old_lines, new_lines = old.split(b"\n"), new.split(b"\n")
    for i, (a, b) in enumerate(zip(old_lines, new_lines)):
        if a != b:
            return f"trace line {i + 1} differs\n  recorded: {a.decode(errors='replace')}\n  now:      {b.decode(errors='replace')}"
    if len(old_lines) != len(new_lines):
        return f"trace has {len(new_lines) - 1} lines, the recording {len(old_lines) - 1}"
    return None


def check(kiln, runs, folder):
    failed = []
    for name, args in runs:
        trace_file, sums_file = (os.path.join(HERE, name + ext) for ext in (".trace.xz", ".sums"))
        if not (os.path.exists(trace_file) and os.path.exists(sums_file)):
            failed.append(f"{name}: no recording (tests/golden/golden.py record KILN {name})")
            continue
        code, trace, dump, stdout = play(kiln, args, folder)
        with lzma.open(trace_file) as f:
            old_trace = f.read()
        with open(sums_file) as f:
            old_sums = f.read().splitlines()
        new_sums = sums_text(code, dump, stdout).splitlines()
        problems = []
        difference = first_difference(old_trace, trace)
        if difference:
            problems.append(difference)
        if old_sums != new_sums:
            for a, b in zip(old_sums, new_sums):
                if a != b:
                    problems.append(f"recorded {a}\n  now      {b}")
                    break
            else:
                problems.append(f"{len(new_sums) - 3} snapshots, the recording {len(old_sums) - 3}")
        if problems:
            failed.append(f"{name}: " + "\n  ".join(problems))
    for f in failed:
        print("FAIL:", f, file=sys.stderr)
    if failed:
        print(f"{len(failed)} of {len(runs)} golden runs differ; if the change is meant, "
              "re-record them with tests/golden/golden.py record KILN NAME...", file=sys.stderr)
        return 1
    print(f"{len(runs)} golden runs unchanged")
    return 0


def main(argv):
    if len(argv) < 3 or argv[1] not in ("check", "record"):
        print(__doc__, file=sys.stderr)
        return 2
    command, kiln, names = argv[1], os.path.abspath(argv[2]), argv[3:]
    runs = read_runs()
    if command == "record" and not names:
        print("record: name the runs to re-record, or --all", file=sys.stderr)
        return 2
    if names and names != ["--all"]:
        known = dict(runs)
        unknown = [n for n in names if n not in known]
        if unknown:
            print("unknown runs: " + " ".join(unknown) + " (see tests/golden/runs)", file=sys.stderr)
            return 2
        runs = [(n, known[n]) for n in names]
    with tempfile.TemporaryDirectory() as folder:
        if command == "record":
            record(kiln, runs, folder)
            return 0
        return check(kiln, runs, folder)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
