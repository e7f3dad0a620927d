#!/usr/bin/env bash
# A scripted run in the window (under SDL's offscreen driver) plays the ads as
# the headless run of the same script does: the interstitial that the loading
# screen asks for shows and closes at the same game times, with every other ad
# operation on the same frame, and the snapshots see the same ads. Skipped
# (exit 77) where the build has no window or SDL cannot open one.
set -euo pipefail
kiln=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

script=$(dirname "$0")/ads_level_change.play

"$kiln" --headless --ads fill --script "$script" --trace "$tmp/h.trace" --dump "$tmp/h.json"
set +e
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$kiln" --ads fill --prefs "$tmp/prefs" --script "$script" \
    --trace "$tmp/w.trace" --dump "$tmp/w.json" 2>"$tmp/w.err"
code=$?
set -e
if grep -qE "no window support|no display found" "$tmp/w.err"; then
  echo "skipped: no window here"; cat "$tmp/w.err"; exit 77
fi
[[ $code == 0 ]] || { echo "the window run failed ($code):"; cat "$tmp/w.err"; exit 1; }

python3 - "$tmp" <<'PY'
import json, sys
tmp = sys.argv[1]
def load(n):
    trace = [json.loads(l) for l in open(f"{tmp}/{n}.trace")]
    snaps = {s["label"]: s for s in json.load(open(f"{tmp}/{n}.json"))}
    return trace, snaps
def ads(trace):
    return [(e["t"], e["frame"], e["op"], e.get("slot")) for e in trace if e["ev"] == "ad"]
def at(trace, op):
    return [(e["t"], e["frame"]) for e in trace if e["ev"] == "ad" and e["op"] == op]

ht, hs = load("h")
wt, ws = load("w")
shown, closed = at(ht, "interstitial.show"), at(ht, "closed")
assert len(shown) == 1 and len(closed) == 1, (shown, closed)
assert at(wt, "interstitial.show") == shown, ("shown at", at(wt, "interstitial.show"), "headless", shown)
assert at(wt, "closed") == closed, ("closed at", at(wt, "closed"), "headless", closed)
assert ads(wt) == ads(ht), "the ad operations differ between the window and headless"
for label in ("ad", "closed"):
    assert ws[label]["t"] == hs[label]["t"], label
    assert ws[label]["ads"] == hs[label]["ads"], (label, ws[label]["ads"], hs[label]["ads"])
assert hs["ad"]["ads"]["showing"]["kind"] == "interstitial" and hs["closed"]["ads"]["showing"] is None
PY
