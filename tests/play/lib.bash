# Shared set-up for the scripted playthroughs in tests/play. A test sources it
# with its own arguments (the kiln binary and the source folder) after its
# `set` line:
#
#     set -euo pipefail
#     . "$(dirname "$0")/lib.bash" "$@"
#
# and then has:
#   $kiln, $src, $play_dir  the binary, the source folder, this folder
#   "${rate[@]}"            --fps N when KILN_FPS=N runs the test at that
#                           frame rate (kiln_run passes it; a test's own
#                           kiln commands pass it too); empty otherwise
#   $tmp                    a fresh folder, removed when the test exits
#   kiln_run NAME ARGS...   a headless run writing $tmp/NAME.trace and $tmp/NAME.json
#   standin_assets SCENE    $tmp/assets holding SCENE's file, the sounds, and
#                           empty "loading" and "scene1" scenes, so that a run
#                           tests only SCENE's part of leaving it
#   standin_run NAME SCRIPT a run of that SCENE in $tmp/assets playing the
#                           script text SCRIPT
#   playcheck [ARGS...]     the Python check on standard input, with
#                           playcheck.py importable and $tmp, ARGS as arguments

kiln=$1 src=${2-}
play_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rate=()
if [[ -n ${KILN_FPS-} ]]; then rate=(--fps "$KILN_FPS"); fi

kiln_run() {
    local name=$1
    shift
    "$kiln" --headless "${rate[@]}" --trace "$tmp/$name.trace" --dump "$tmp/$name.json" "$@"
}

standin_assets() {
    standin_scene=$1
    mkdir -p "$tmp/assets/scenes"
    cp "$src/assets/scenes/$standin_scene.json" "$tmp/assets/scenes/"
    if [[ -d "$src/assets/sounds" ]]; then ln -s "$src/assets/sounds" "$tmp/assets/sounds"; fi
    local s
    for s in loading scene1; do echo "{\"scene\": \"$s\", \"objects\": []}" >"$tmp/assets/scenes/$s.json"; done
}

standin_run() {
    kiln_run "$1" --assets "$tmp/assets" --scene "$standin_scene" --script - <<<"$2"
}

playcheck() {
    local here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}" PYTHONDONTWRITEBYTECODE=1 python3 - "$tmp" "$@"
}
