#!/usr/bin/env bash
# The four play rules (game/levels/play_rules.h) hold through every level's
# own play script, through the demo, and when a level is left by its home
# button at moments along its script: a breach is an error line naming the
# rule, the level, the time and the object, and the first one fails the test.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"

fail=0
report() {  # name: the rule lines of that run, if any
    if grep -q '"msg":"rule ' "$tmp/$1.trace"; then
        echo "FAIL: $1"
        python3 -c 'import json, sys
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e["ev"] == "log" and e["msg"].startswith("rule "): print("  " + e["msg"])' "$tmp/$1.trace" | head -5
        fail=1
    fi
}

for n in 2 3 4 5 6 7 8; do
    kiln_run Scene$n --rules --scene Scene$n --script "$src/assets/play/Scene$n.play" || true
    report Scene$n
done
kiln_run demo --rules --demo >/dev/null || true
report demo

# Home pressed after the first k commands of each level's script, for a few k.
for n in 2 3 4 5 6 7 8; do
    home=$(python3 - "$src/assets/scenes/Scene$n.json" <<'PY'
import json, sys
def walk(objs):
    for o in objs:
        for b in o.get("behaviours", []):
            if b.get("type") == "TouchButton" and b.get("fields", {}).get("TouchUp") == "homebuton":
                print(o["name"]); sys.exit()
        walk(o.get("children", []))
walk(json.load(open(sys.argv[1]))["objects"])
PY
)
    commands=$(grep -cvE '^\s*(#|$)' "$src/assets/play/Scene$n.play")
    for k in $(seq 3 $(( commands / 4 + 1 )) "$commands"); do
        # Never while the finger is down: on to the command that lifts it.
        while grep -vE '^\s*(#|$)' "$src/assets/play/Scene$n.play" | sed -n "${k}p" | grep -qE '^(press|move) '; do
            k=$((k + 1))
        done
        { grep -vE '^\s*(#|$)' "$src/assets/play/Scene$n.play" | head -n "$k"; printf 'tap @%s\nuntil scene scene1 5\nwait 0.5\n' "$home"; } >"$tmp/home$n-$k.play"
        kiln_run home$n-$k --rules --scene Scene$n --script "$tmp/home$n-$k.play" || { echo "FAIL: home$n-$k did not reach the menu"; fail=1; }
        report home$n-$k
    done
done
exit $fail
