#!/usr/bin/env bash
# The ads through a level change: after consent, Scene2's next passes through
# the loading screen, which asks for an interstitial half way; the player
# closes it and its slot reloads. With --ads fail the loads fail with readable
# errors and nothing shows; with --ads none nothing ever completes. The same
# run gives the same trace every time, worker-thread initialisation included.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

script=$play_dir/ads_level_change.play

for mode in fill fail none; do
  kiln_run $mode --ads $mode --script "$script"
done
"$kiln" --headless "${rate[@]}" --ads fill --script "$script" --trace "$tmp/again.trace" >/dev/null
cmp -s "$tmp/fill.trace" "$tmp/again.trace" || { echo "two runs of the same script traced differently"; exit 1; }

playcheck <<'PY'
from playcheck import load

r = load("fill")
s = r.snaps
ad = s["ad"]
assert ad["scene"] == "loading" and ad["ads"]["showing"] is not None, ad["ads"]
assert ad["ads"]["showing"]["kind"] == "interstitial"
assert s["closed"]["ads"]["showing"] is None
l = r.logs()
assert l.count("Ads Play") == 1
assert "Interstitial ad1 full screen content closed." in l, l
assert s["end"]["gameManager"]["addcount"] == 2, s["end"]["gameManager"]["addcount"]
assert s["end"]["loading"]["SceneName"] == "Scene3"

r = load("fail")
s = r.snaps
errors = r.logs("error")
assert "interstitial ad1 failed to load an ad with error : No fill: the test network has no ad for this request (code 3)" in errors, errors
assert any(e.startswith("Rewarded ad failed to load an ad with error : ") for e in errors)
assert "Ads Play" in r.logs() and s["ad"]["ads"]["showing"] is None
assert not any(b["loaded"] for b in s["ad"]["ads"]["banners"])

r = load("none")
s = r.snaps
assert not r.logs("error"), r.logs("error")
assert s["ad"]["ads"]["showing"] is None and s["ad"]["ads"]["pendingLoads"] > 0
assert s["ad"]["ads"]["initialized"] is True, "initialisation completes in every mode"
PY
