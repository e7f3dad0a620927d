#!/usr/bin/env bash
# The golden runs (tests/golden/runs: every level's play script, the demo, the
# shell's ad script and the monkey at the seeds the play tests use) give the
# same trace, snapshots and terminal output, byte for byte, as their recordings
# in tests/golden. A change of behaviour that is meant re-records them:
#     tests/golden/golden.py record build/kiln NAME...
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

python3 "$src/tests/golden/golden.py" check "$kiln"
