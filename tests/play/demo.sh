#!/usr/bin/env bash
# The demo plays the whole chain: the logo, the privacy panel, the menu, every
# level there is with its loading screen (each interstitial closed), the last
# level's retry and the first level once more, with no error line; one line per
# level on the terminal; by touch, or with --keys by keys alone (the key
# scripts press each next button themselves, so the first level's second
# play ends in the loading screen too). A level left out of the assets is
# listed and skipped.
# The window plays the same trace as the headless run. Bad combinations of
# options are refused.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

kiln_run demo --demo >"$tmp/demo.out"
kiln_run keys --demo --keys >"$tmp/keys.out"
"$kiln" --headless "${rate[@]}" --demo --trace "$tmp/again.trace" >/dev/null
cmp -s "$tmp/demo.trace" "$tmp/again.trace" || { echo "FAIL: two demos traced differently"; exit 1; }

# Scene6 without its play script: listed, and Scene7 follows Scene5 directly.
mkdir -p "$tmp/assets/play/demo"
for f in "$src"/assets/*; do [[ $(basename "$f") == play ]] || ln -s "$f" "$tmp/assets/"; done
for f in "$src"/assets/play/*.play "$src"/assets/play/demo/*.play; do
  rel=${f#"$src"/assets/play/}
  [[ $rel == Scene6.play ]] || ln -s "$f" "$tmp/assets/play/$rel"
done
kiln_run gap --demo --assets "$tmp/assets" >"$tmp/gap.out"

for bad in "--script $tmp/demo.out" "--monkey 10" "--scene Scene3" "--seconds 2"; do
  set +e
  # shellcheck disable=SC2086
  out=$("$kiln" --headless --demo $bad 2>&1)
  code=$?
  set -e
  [[ $code == 2 && $out == *"--demo: cannot be used with ${bad%% *}"* ]] || { echo "FAIL: --demo $bad: $code $out"; exit 1; }
done
set +e
out=$("$kiln" --headless --repeat 3 2>&1)
code=$?
set -e
[[ $code == 2 && $out == *"--repeat: only with --headless --demo"* ]] || { echo "FAIL: --repeat alone: $code $out"; exit 1; }
set +e
out=$("$kiln" --headless --keys 2>&1)
code=$?
set -e
[[ $code == 2 && $out == *"--keys: only with --demo"* ]] || { echo "FAIL: --keys alone: $code $out"; exit 1; }

playcheck "$src" <<'PY'
import os, sys
from playcheck import load, check
tmp, src = sys.argv[1], sys.argv[2]

def there(name, gap=None):
    return (os.path.isfile(f"{src}/assets/scenes/{name}.json") and os.path.isfile(f"{src}/assets/play/{name}.play")
            and name != gap)

levels = [f"Scene{n}" for n in range(2, 9)]

def expect(run, gap=None, keys=False):
    r = load(run)
    out = open(f"{tmp}/{run}.out").read().splitlines()
    played = [l for l in levels if there(l, gap)]
    missing = [l for l in levels if not there(l, gap)]

    check(not r.errors(), run, "error lines", r.errors())

    # The scenes: the menu, then each level, through the loading screen where
    # the level before leads to it, and the retry into the first level.
    want = ["scene1", "loading"]
    for i, l in enumerate(played):
        if i > 0 and levels.index(l) == levels.index(played[i - 1]) + 1:
            want.append("loading")
        want.append(l)
    if played[-1] == levels[-1]:
        want += ["loading", played[0]]
    if keys:
        want.append("loading")
    got = r.scenes()
    check(got == want, run, "scenes", got, "expected", want)

    # Every level played to its end: its last step ran; the last level's retry was pressed.
    ends = {"Scene2": "truckstop2", "Scene3": "nexteffect", "Scene4": "nexteffect", "Scene5": "nexteffect",
            "Scene6": "nexteffect", "Scene7": "nexteffect", "Scene8": "endscene"}
    for l in played:
        check(r.count("step", scene=l, step=ends[l]), run, l, "not played to its end")
    if played[-1] == levels[-1]:
        check(r.count("step", scene=levels[-1], step="retry") == 1, run, "no retry")
    twice = r.count("step", scene=played[0], step=ends[played[0]])
    check(twice == (2 if played[-1] == levels[-1] else 1), run, played[0], "played", twice, "times")

    # Each interstitial shown was closed; the pass from the menu shows none.
    shown, closed = r.events("ad", op="interstitial.show"), r.events("ad", op="closed")
    # (By keys, the last loading screen is where the demo ends.)
    check(len(shown) == want.count("loading") - 1 - keys == len(closed), run, "interstitials", len(shown), len(closed))
    check(bool(r.events("focus")) == keys, run, "focus lines", len(r.events("focus")))
    check(all(e["scene"] == "loading" for e in shown + closed), run, "an ad outside the loading screen")

    # The terminal: one line per part, the summary naming what is missing.
    names = [l.split()[1] for l in out if l.startswith("demo: ") and " game " in l and " wall " in l]
    check(names == ["start"] + played + (["retry"] if played[-1] == levels[-1] else []), run, "lines", out)
    summary = out[-1]
    check(f"{len(played)} levels played" in summary and "error lines: none" in summary, run, summary)
    for m in missing:
        check(m in summary, run, m, "not listed as missing:", summary)
    if not missing:
        check("missing: none" in summary, run, summary)
    return r

demo = expect("demo")
expect("keys", keys=True)
end = demo.snap("end")
check(end["prefs"] == {"FirstTimeGamePlay": 1}, end["prefs"])
if there("Scene6"):
    expect("gap", gap="Scene6")
    check("Scene6 (no play script)" in open(f"{tmp}/gap.out").read(), "Scene6 not listed")
print("demo: ok (%.1f s of game time)" % demo.trace[-1]["t"])
PY

# The window plays the same run (under SDL's offscreen driver, for as many
# frames as the test can afford): its trace begins as the headless one does.
frames=${KILN_DEMO_WINDOW_FRAMES:-4500}
set +e
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$kiln" "${rate[@]}" --demo --frames "$frames" --trace "$tmp/w.trace" \
    >"$tmp/w.out" 2>"$tmp/w.err"
code=$?
set -e
if grep -qE "no window support|no display found" "$tmp/w.err"; then
  echo "window part skipped: no window here"; exit 0
fi
[[ $code == 0 ]] || { echo "FAIL: the window demo failed ($code):"; cat "$tmp/w.out" "$tmp/w.err"; exit 1; }
lines=$(wc -l <"$tmp/w.trace")
((lines > 100)) || { echo "FAIL: the window demo traced $lines lines"; exit 1; }
head -n "$lines" "$tmp/demo.trace" | cmp -s - "$tmp/w.trace" \
  || { echo "FAIL: the window demo's trace differs from the headless one"; exit 1; }
echo "window demo: the same trace for $frames frames ($lines lines)"
