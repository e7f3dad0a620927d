#!/usr/bin/env bash
# The ads through a level change: after consent, Scene2's next passes through
# the loading screen, which asks for an interstitial half way; the player
# closes it and its slot reloads. With --ads fail the loads fail with readable
# errors and nothing shows; with --ads none nothing ever completes. The same
# run gives the same trace every time, worker-thread initialisation included.
set -euo pipefail
kiln=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

script=$(dirname "$0")/ads_level_change.play

for mode in fill fail none; do
  "$kiln" --headless --ads $mode --script "$script" --dump "$tmp/$mode.json" --trace "$tmp/$mode.trace"
done
"$kiln" --headless --ads fill --script "$script" --trace "$tmp/again.trace" >/dev/null
cmp -s "$tmp/fill.trace" "$tmp/again.trace" || { echo "two runs of the same script traced differently"; exit 1; }

python3 - "$tmp" <<'PY'
import json, sys
tmp = sys.argv[1]
def load(n):
    snaps = {s["label"]: s for s in json.load(open(f"{tmp}/{n}.json"))}
    trace = [json.loads(l) for l in open(f"{tmp}/{n}.trace")]
    return snaps, trace
def logs(trace, level=None):
    return [e["msg"] for e in trace if e["ev"] == "log" and (level is None or e["level"] == level)]

s, t = load("fill")
ad = s["ad"]
assert ad["scene"] == "loading" and ad["ads"]["showing"] is not None, ad["ads"]
assert ad["ads"]["showing"]["kind"] == "interstitial"
assert s["closed"]["ads"]["showing"] is None
l = logs(t)
assert l.count("Ads Play") == 1
assert "Interstitial ad1 full screen content closed." in l, l
assert s["end"]["gameManager"]["addcount"] == 2, s["end"]["gameManager"]["addcount"]
assert s["end"]["loading"]["SceneName"] == "Scene3"

s, t = load("fail")
errors = logs(t, "error")
assert "interstitial ad1 failed to load an ad with error : No fill: the test network has no ad for this request (code 3)" in errors, errors
assert any(e.startswith("Rewarded ad failed to load an ad with error : ") for e in errors)
assert "Ads Play" in logs(t) and s["ad"]["ads"]["showing"] is None
assert not any(b["loaded"] for b in s["ad"]["ads"]["banners"])

s, t = load("none")
assert not logs(t, "error"), logs(t, "error")
assert s["ad"]["ads"]["showing"] is None and s["ad"]["ads"]["pendingLoads"] > 0
assert s["ad"]["ads"]["initialized"] is True, "initialisation completes in every mode"
PY
