#!/usr/bin/env bash
# Every exit code of the headless driver, with the message it gives.
set -uo pipefail
. "$(dirname "$0")/lib.bash" "$@"
scene=$src/assets/scenes/test/driver_drag.json
fail=0

# expect CODE PATTERN SCRIPT-TEXT ARGS...: runs kiln with the script on a file
# and checks the exit code and that standard error matches PATTERN ("" wants
# it empty).
expect() {
  local code=$1 pattern=$2 text=$3
  shift 3
  printf '%s\n' "$text" >"$tmp/s.play"
  "$kiln" --headless --script "$tmp/s.play" --dump "$tmp/d.json" "$@" 2>"$tmp/err" >/dev/null
  local got=$?
  local ok=1
  if [[ -z $pattern ]]; then [[ -s $tmp/err ]] && ok=0
  else grep -qE -- "$pattern" "$tmp/err" || ok=0; fi
  if [[ $got != "$code" || $ok == 0 ]]; then
    echo "FAIL: want exit $code and /$pattern/ for [$text] $*; got $got:" >&2
    cat "$tmp/err" >&2
    fail=1
  fi
}

expect 0 ''                                     'wait 0.1'                --scene-file "$scene"
expect 2 'unknown option "--bogus"'             'wait 0.1'                --scene-file "$scene" --bogus
expect 2 'option --fps: expected'               'wait 0.1'                --scene-file "$scene" --fps 0
expect 2 'option --network: expected on or off' 'wait 0.1'                --scene-file "$scene" --network maybe
expect 2 'option --seconds needs a value'       'wait 0.1'                --scene-file "$scene" --seconds
expect 2 'no scene named "nowhere"'             'wait 0.1'                --scene nowhere
expect 2 's.play:2: unknown command "jump"'     $'wait 0.1\njump 3'       --scene-file "$scene"
expect 2 's.play:1: .*not a duration'           'wait soon'               --scene-file "$scene"
expect 2 's.play:3: unknown ease "bouncy"'      $'# c\n\ntween block move x=1 ease=bouncy' --scene-file "$scene"
expect 2 's.play:1: .*unterminated'             'until log "Ads'          --scene-file "$scene"
expect 2 's.play:1: no object named "ghost"'    'press @ghost'            --scene-file "$scene"
expect 2 's.play:2: release: no finger is down' $'tap 0 0\nrelease'       --scene-file "$scene"
# A finger touches only the screen: a point beyond its edges stops the script
# at that line; one on the edge is a touch.
expect 2 's.play:2: press 3.1 9.5 is outside the screen' $'wait 0.1\npress 3.1 9.5' --scene-file "$scene"
expect 2 's.play:1: drag to -20 0 is outside the screen' 'drag @block -20 0'       --scene-file "$scene"
expect 2 's.play:2: tap @far is outside the screen \(at 30 0\)' $'spawn far 30 0 0\ntap @far' --scene-file "$scene"
expect 0 ''                                     $'press 0 5\nmove 0 -5\nrelease' --scene-file "$scene"
expect 3 's.play:2: timed out after 0.5 s waiting for step "never"' \
         $'wait 0.1\nuntil step never 0.5'                                 --scene-file "$scene"
expect 3 's.play:1: timed out after 60 s waiting for scene "Scene5"' \
         'until scene Scene5'                                              --scene-file "$scene"
expect 4 'failed to load: .*driver_bad.json'    'wait 0.1'                --scene-file "$src/assets/scenes/test/driver_bad.json"
expect 4 'failed to load: .*cannot read'        'wait 0.1'                --scene-file "$tmp/absent.json"

# Inputs that are not files, or too large, are refused before the run.
mkdir -p "$tmp/folder" && mkfifo "$tmp/pipe"
head -c 9000000 /dev/zero | tr '\0' ' ' >"$tmp/huge.json"
expect 2 'option --script: ".*folder" is a folder, not a file'     'wait 0.1' --scene-file "$scene" --script "$tmp/folder"
expect 2 'option --scene-file: ".*folder" is a folder, not a file' 'wait 0.1' --scene-file "$tmp/folder"
expect 2 'option --script: "/dev/zero" is a device'               'wait 0.1' --scene-file "$scene" --script /dev/zero
expect 2 'option --scene-file: ".*pipe" is a pipe'                'wait 0.1' --scene-file "$tmp/pipe"
expect 4 'huge.json: larger than 8388608 bytes'                   'wait 0.1' --scene-file "$tmp/huge.json"
expect 2 'option --prefs: "/dev/null" is a device, not a file'    'wait 0.1' --scene-file "$scene" --prefs /dev/null
expect 2 'option --prefs: ".*folder" is a folder, not a file'     'wait 0.1' --scene-file "$scene" --prefs "$tmp/folder"
[[ -c /dev/null && -d $tmp/folder && -p $tmp/pipe ]] || { echo "FAIL: a refused path was changed" >&2; fail=1; }
expect 2 's.play:1: "1e8" is not a duration in seconds from 0 to 3600' 'wait 1e8' --scene-file "$scene"
expect 2 'option --seconds: expected a number of seconds from 0 to 3600' 'wait 0.1' --scene-file "$scene" --seconds 1e7
head -c 2000000 /dev/zero | "$kiln" --headless --scene-file "$scene" --script - 2>"$tmp/err" >/dev/null
[[ $? == 2 ]] && grep -q 'larger than 1048576 bytes' "$tmp/err" || { echo "FAIL: endless standard input" >&2; fail=1; }

# A run whose output cannot be written says so and fails.
if [[ -w /dev/full ]]; then
  expect 5 'cannot write trace /dev/full: No space left' 'wait 0.1' --scene-file "$scene" --trace /dev/full
  printf 'wait 0.1\n' >"$tmp/s.play"
  "$kiln" --headless --scene-file "$scene" --script "$tmp/s.play" --dump /dev/full 2>"$tmp/err"
  [[ $? == 5 ]] && grep -q 'cannot write dump /dev/full' "$tmp/err" || { echo "FAIL: --dump /dev/full" >&2; fail=1; }
fi

# A timed-out run still writes its dump, ending with "end".
printf 'until step never 0.1\n' >"$tmp/s.play"
"$kiln" --headless --scene-file "$scene" --script "$tmp/s.play" --dump "$tmp/d.json" 2>/dev/null
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d[-1]["label"] == "end", d' "$tmp/d.json" || fail=1

# --frame-time counts the frames played (six for 0.1 s at 60 a second) and
# their time; a script's dump lines are snapshots only when a dump is written.
printf 'wait 0.05\ndump middle\nwait 0.05\n' >"$tmp/s.play"
out=$("$kiln" --headless --scene-file "$scene" --script "$tmp/s.play" --frame-time --dump "$tmp/d.json" 2>&1)
[[ $out =~ ^"frame time: 6 frames, "[0-9.]+" us in all, "[0-9.]+" us a frame"$ ]] || { echo "FAIL: --frame-time: $out" >&2; fail=1; }
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert [s["label"] for s in d] == ["middle", "end"], d' "$tmp/d.json" || fail=1
"$kiln" --scene-file "$scene" --frame-time 2>"$tmp/err"
[[ $? == 2 ]] && grep -q 'option --frame-time: only with --headless' "$tmp/err" || { echo "FAIL: --frame-time in the window" >&2; fail=1; }

# --help prints the usage and succeeds.
"$kiln" --help | grep -q -- '--headless' || { echo "FAIL: --help" >&2; fail=1; }
"$kiln" --help | grep -q -- '--scene-file' || { echo "FAIL: --help lacks --scene-file" >&2; fail=1; }
exit $fail
