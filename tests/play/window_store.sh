#!/usr/bin/env bash
# A scripted run in the window leaves the player's own store alone: without
# --prefs it plays from an empty store in memory, as a headless run does, so
# its trace is the headless run's even where the player has chosen a language
# and given consent, and nothing is written to the player's store. With
# --prefs it uses the store named. Skipped (exit 77) where the build has no
# window or SDL cannot open one.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

# The player's store: consent given, German chosen.
mkdir -p "$tmp/data/kiln"
printf 'kiln-prefs 1\nFirstTimeGamePlay=1\nLanguage=1\n' >"$tmp/data/kiln/prefs"
cp "$tmp/data/kiln/prefs" "$tmp/players"
script=$'until step StartMenu 10\nwait 0.5\ndump menu\n'

kiln_run h --script - <<<"$script"
window() {
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$tmp/data" HOME="$tmp" \
        "$kiln" "${rate[@]}" --script - --trace "$tmp/$1.trace" --dump "$tmp/$1.json" "${@:2}" <<<"$script" 2>"$tmp/$1.err"
}
set +e
window w
code=$?
set -e
if grep -qE "no window support|no display found" "$tmp/w.err"; then
  echo "skipped: no window here"; cat "$tmp/w.err"; exit 77
fi
[[ $code == 0 ]] || { echo "the window run failed ($code):"; cat "$tmp/w.err"; exit 1; }
cmp "$tmp/h.trace" "$tmp/w.trace" || { echo "the window's trace differs from the headless run's"; exit 1; }
cmp "$tmp/players" "$tmp/data/kiln/prefs" || { echo "the window run changed the player's store:"; cat "$tmp/data/kiln/prefs"; exit 1; }

# Named with --prefs, a store is read and written.
cp "$tmp/players" "$tmp/named"
window n --prefs "$tmp/named"
playcheck <<'PY'
import sys
from playcheck import load
run = load("n")
assert run.snaps["menu"]["prefs"] == {"FirstTimeGamePlay": 1, "Language": 1, "ConsentSet": 1}, run.snaps["menu"]["prefs"]
assert "ConsentSet=1" in open(sys.argv[1] + "/named").read().split()
PY
