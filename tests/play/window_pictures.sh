#!/usr/bin/env bash
# The window without its pictures: with no sprite manifest it does not start,
# saying in one line what is missing and which command builds it; a sprite
# whose image is missing or unreadable is drawn as a checkered box of the
# object's size (Scene2's scoop here), with one error line naming the image.
# Skipped (exit 77) where the build has no window or SDL cannot open one.
set -euo pipefail
. "$(dirname "$0")/lib.bash" "$@"
built=$(dirname "$kiln")/assets
[[ -f $built/sprites/manifest.json ]] || { echo "skipped: no built assets beside $kiln"; exit 77; }
window() {
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$kiln" --prefs "$tmp/prefs" "$@"
}

set +e
window --built-assets "$tmp/nothing/assets" --frames 3 >"$tmp/none.out" 2>"$tmp/none.err"
code=$?
set -e
if grep -qE "no window support|no display found" "$tmp/none.err"; then
  echo "skipped: no window here"; cat "$tmp/none.err"; exit 77
fi
[[ $code != 0 ]] || { echo "the window started without its pictures"; exit 1; }
[[ $(wc -l <"$tmp/none.err") == 1 ]] && grep -qF "cmake --build $tmp/nothing --target kiln_assets" "$tmp/none.err" || {
  echo "not one clear line naming the command that builds the pictures:"; cat "$tmp/none.err"; exit 1; }

# The built pictures, the scoop's unreadable (not an image) and the arrow's gone.
mkdir -p "$tmp/built/sprites"
cp -r "$built/sprites/." "$tmp/built/sprites/"
echo "not a picture" >"$tmp/built/sprites/scene2/scoop.png"
rm "$tmp/built/sprites/scene2/arrow.png"
script=$'until step objD 15\nwait 0.2\n'
window --scene Scene2 --script - --screenshot 6.2 "$tmp/good.png" <<<"$script" 2>"$tmp/good.err"
window --built-assets "$tmp/built" --scene Scene2 --script - --screenshot 6.2 "$tmp/box.png" <<<"$script" 2>"$tmp/box.err"
grep -qE "sprite image .*/scene2/scoop.png could not be loaded .*; drawn as a checkered box" "$tmp/box.err" || {
  echo "no line for the scoop:"; cat "$tmp/box.err"; exit 1; }
[[ $(grep -c "scene2/scoop.png" "$tmp/box.err") == 1 ]] || { echo "the scoop's line more than once"; exit 1; }

playcheck <<'PY'
import struct, sys, zlib

def pixels(path):
    """A PNG's size and its RGB rows (8-bit RGB or RGBA, not interlaced)."""
    data = open(path, "rb").read()
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, rows, prev, stride = zlib.decompress(idat), [], bytearray(w * bpp), w * bpp
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            p = a + b - c
            pred = [0, a, b, (a + b) // 2, a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c][f]
            line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return rows

def magenta(rows):
    pts = [(x, y) for y, r in enumerate(rows) for x, p in enumerate(r) if p == (255, 0, 255)]
    return pts

good, box = pixels(sys.argv[1] + "/good.png"), pixels(sys.argv[1] + "/box.png")
assert not magenta(good), "checks where every picture is there"
pts = magenta(box)
xs, ys = [p[0] for p in pts], [p[1] for p in pts]
w, h = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
# The scoop at home, a box of its sprite's size (about 150 x 110 pixels on the screen).
assert len(pts) > 2000 and 60 < w < 400 and 40 < h < 300, (len(pts), w, h, min(xs), min(ys))
print("window pictures: ok, a checkered box of %d x %d pixels" % (w, h))
PY
