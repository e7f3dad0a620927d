#!/usr/bin/env bash
# Memory across 20 replays of the whole demo in one process (one engine, the
# store emptied and the start scene loaded again before each): the resident
# set grows by less than 8 MB from the first replay to the last. Under
# AddressSanitizer freed memory is held back for a while; the quarantine is
# turned off here so that what is measured is what the game keeps.
set -euo pipefail
kiln=$1
out=$(ASAN_OPTIONS="${ASAN_OPTIONS:-}:quarantine_size_mb=0" "$kiln" --headless --demo --repeat 20)
summary=$(grep '^demo: memory after 20 replays' <<<"$out") || { echo "FAIL: no memory line"; echo "$out"; exit 1; }
echo "$summary"
growth=$(sed -E 's/.*growth ([-+][0-9.]+) MB.*/\1/' <<<"$summary")
python3 -c "import sys; g = float(sys.argv[1]); sys.exit(0 if g < 8 else 1)" "$growth" \
  || { echo "FAIL: the demo's memory grew by $growth MB over 20 replays"; grep '^demo: replay' <<<"$out"; exit 1; }
