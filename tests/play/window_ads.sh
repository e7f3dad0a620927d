#!/usr/bin/env bash
# A scripted run in the window (under SDL's offscreen driver) plays the ads as
# the headless run of the same script does: the interstitial that the loading
# screen asks for shows and closes at the same game times, with every other ad
# operation on the same frame, and the snapshots see the same ads. Skipped
# (exit 77) where the build has no window or SDL cannot open one.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

script=$play_dir/ads_level_change.play

kiln_run h --ads fill --script "$script"
set +e
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$kiln" "${rate[@]}" --ads fill --prefs "$tmp/prefs" --script "$script" \
    --trace "$tmp/w.trace" --dump "$tmp/w.json" 2>"$tmp/w.err"
code=$?
set -e
if grep -qE "no window support|no display found" "$tmp/w.err"; then
  echo "skipped: no window here"; cat "$tmp/w.err"; exit 77
fi
[[ $code == 0 ]] || { echo "the window run failed ($code):"; cat "$tmp/w.err"; exit 1; }

playcheck <<'PY'
from playcheck import load

def ads(run):
    return [(e["t"], e["frame"], e["op"], e.get("slot")) for e in run.events("ad")]
def at(run, op):
    return [(e["t"], e["frame"]) for e in run.events("ad", op=op)]

ht, wt = load("h"), load("w")
hs, ws = ht.snaps, wt.snaps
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
