#!/usr/bin/env python3
"""The page's files, made ready for a phone (scripts/web runs this).

  web_pack.py parts STAGE OUT
      Packs the page's file system (STAGE: assets/ and built/) into parts that
      the page fetches one by one: "shell" first (the start scene, the loading
      screen, every shared sprite and sound, the manifests: what the first
      frame and the menu need), then the first level (the lowest-numbered
      SceneN), "voices" (the voice lines of the other languages,
      built/sounds/<language>/), then the later levels in their order. A
      level's part holds its scene file, its sprite collection sceneN (less
      the sprites that other scenes show too, which are the shell's) and its
      own sounds sceneN-*. Writes OUT/kiln-<part>.data and OUT/kiln-parts.js,
      the index the page reads: where each file sits in its part, and which
      scenes a part brings.
  web_pack.py icons SVG OUT
      The installed page's icons from the game's own art: icon-192.png and
      icon-512.png (the art on the page's colour), icon-maskable-512.png (the
      art inside the middle circle of 80%, which no launcher's mask cuts).
  web_pack.py finish OUT
      Compresses every file of OUT that shrinks (NAME.gz and NAME.br beside it),
      then writes OUT/sw.js, the service worker, with the list of the page's
      files and a version made from their contents. Run it last: any change to
      a file gives a new version.
"""
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

# The files the page is made of, beside the parts; sw.js lists these.
PAGE_FILES = ["index.html", "page.js", "kiln.js", "kiln.wasm", "kiln-parts.js", "DejaVuSans-Bold.ttf",
              "manifest.webmanifest", "icon-192.png", "icon-512.png", "icon-maskable-512.png"]
COMPRESSIBLE = (".html", ".js", ".wasm", ".data", ".ttf", ".webmanifest", ".json")
BACKGROUND = "#5EC4FF"  # the sky of the splash: behind the icon, and the installed page's splash


def fail(why):
    sys.exit(f"web_pack: {why}")


def sprites_named(stage):
    """Every sprite each scene file names, {scene: {(collection, name)}}: its
    objects' sprites and their animations' frames."""
    named = {}
    folder = os.path.join(stage, "assets", "scenes")
    for f in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if not f.endswith(".json"):
            continue
        try:
            with open(os.path.join(folder, f)) as fh:
                scene = json.load(fh)
        except (OSError, ValueError) as e:
            fail(f"assets/scenes/{f}: cannot be read as JSON ({e})")
        out = named.setdefault(f[:-5], set())

        def walk(x):
            if isinstance(x, dict):
                sprite = x.get("sprite")
                if isinstance(sprite, dict) and isinstance(sprite.get("collection"), str):
                    c = sprite["collection"]
                    out.add((c, sprite.get("name")))
                    for clip in (x.get("animator") or {}).get("clips", []) if isinstance(x.get("animator"), dict) else []:
                        for frame in clip.get("frames", []) if isinstance(clip, dict) else []:
                            out.add((c, frame))
                for v in x.values():
                    walk(v)
            elif isinstance(x, list):
                for v in x:
                    walk(v)
        walk(scene)
    return named


def part_of(rel, shared):
    """The part a staged file belongs to: a level's, the voices', or the shell.
    A level's sprite that another scene shows too (`shared`) is the shell's."""
    if re.fullmatch(r"built/sounds/[a-z][a-z]/[^/]*", rel):
        return "voices"
    m = re.fullmatch(r"assets/scenes/(Scene\d+)\.json", rel)
    if m:
        return m.group(1)
    m = re.fullmatch(r"built/sprites/(scene\d+)/([^/]*)\.png", rel)
    if m:
        return "shell" if (m.group(1), m.group(2)) in shared else m.group(1).capitalize()
    m = re.fullmatch(r"built/(?:sprites/(scene\d+)/.*|sounds/(scene\d+)-[^/]*)", rel)
    if m:
        return (m.group(1) or m.group(2)).capitalize()
    return "shell"


def parts(stage, out):
    files = []
    for root, _, names in os.walk(stage):
        for n in names:
            files.append(os.path.relpath(os.path.join(root, n), stage).replace(os.sep, "/"))
    files.sort()
    if not any(re.fullmatch(r"assets/scenes/Scene\d+\.json", f) for f in files):
        fail(f"no level scene (assets/scenes/SceneN.json) in {stage}")
    # A level's sprites that another scene names (a button all levels share)
    # must be there whichever scene starts first.
    shared = {(c, n) for scene, refs in sprites_named(stage).items() for c, n in refs
              if re.fullmatch(r"scene\d+", c) and c != scene.lower()}
    groups = {}
    for rel in files:
        groups.setdefault(part_of(rel, shared), []).append(rel)
    # The shell first, then the first level, the voices, and the later levels in their order.
    levels = sorted((p for p in groups if p not in ("shell", "voices")), key=lambda p: int(p[5:]))
    order = ["shell"] + levels[:1] + (["voices"] if "voices" in groups else []) + levels[1:]
    index = []
    for name in order:
        data_name = f"kiln-{name.lower()}.data"
        entries, offset = [], 0
        with open(os.path.join(out, data_name), "wb") as data:
            for rel in groups[name]:
                with open(os.path.join(stage, rel), "rb") as f:
                    b = f.read()
                data.write(b)
                entries.append(["/" + rel, offset, len(b)])
                offset += len(b)
        scenes = sorted({os.path.basename(e[0])[:-5] for e in entries if e[0].startswith("/assets/scenes/")})
        index.append({"name": name, "file": data_name, "bytes": offset, "scenes": scenes, "files": entries})
    with open(os.path.join(out, "kiln-parts.js"), "w") as f:
        f.write("// The page's files in parts (tools/web_pack.py): the shell first, then each level.\n")
        f.write("var kilnParts = " + json.dumps(index, separators=(",", ":")) + ";\n")
    for p in index:
        print(f"web: part {p['name']}: {len(p['files'])} files, {p['bytes'] // 1024} KiB")


def icons(svg, out):
    if not os.path.isfile(svg):
        fail(f"icon art {svg} is missing")
    with open(svg) as f:
        art = f.read()
    m = re.search(r'viewBox="([-\d.\s]+)"', art)
    if not m:
        fail(f"{svg}: no viewBox to frame the icon by")
    x, y, w, h = (float(v) for v in m.group(1).split())
    inner = re.sub(r"^.*?<svg[^>]*>", "", art, count=1, flags=re.S)
    inner = re.sub(r"</svg>\s*$", "", inner.strip(), flags=re.S)

    def framed(share):
        # The art centred on a square of the page's colour, its longer side `share` of the square.
        side = max(w, h) / share
        ox, oy = x - (side - w) / 2, y - (side - h) / 2
        return (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                f'viewBox="{ox} {oy} {side} {side}"><rect x="{ox}" y="{oy}" width="{side}" height="{side}" '
                f'fill="{BACKGROUND}"/>{inner}</svg>')

    for name, px, share in (("icon-192.png", 192, 0.9), ("icon-512.png", 512, 0.9),
                            ("icon-maskable-512.png", 512, 0.56)):
        tmp = os.path.join(out, name + ".svg")
        with open(tmp, "w") as f:
            f.write(framed(share))
        r = subprocess.run(["rsvg-convert", "--format=png", "-w", str(px), "-h", str(px), "-o",
                            os.path.join(out, name), tmp], capture_output=True, text=True)
        os.remove(tmp)
        if r.returncode != 0:
            fail(f"icon {name} from {svg} could not be made: {r.stderr.strip()}")


def compress(path):
    with open(path, "rb") as f:
        raw = f.read()
    made = []
    gz = gzip.compress(raw, compresslevel=9, mtime=0)
    if len(gz) < len(raw) * 0.95:
        with open(path + ".gz", "wb") as f:
            f.write(gz)
        made.append(".gz")
    if shutil.which("brotli"):
        r = subprocess.run(["brotli", "-q", "11", "-c", path], capture_output=True)
        if r.returncode == 0 and len(r.stdout) < len(raw) * 0.95:
            with open(path + ".br", "wb") as f:
                f.write(r.stdout)
            made.append(".br")
    return made


def finish(out):
    with open(os.path.join(out, "kiln-parts.js")) as f:
        text = f.read()
    index = json.loads(text[text.index("=") + 1:text.rindex(";")])
    files = PAGE_FILES + [p["file"] for p in index]
    for name in files:
        if not os.path.isfile(os.path.join(out, name)):
            fail(f"{name} is missing from {out}")
    for stale in os.listdir(out):
        if stale.endswith((".gz", ".br")):
            os.remove(os.path.join(out, stale))
    digest = hashlib.sha256()
    for name in files:
        path = os.path.join(out, name)
        if name.endswith(COMPRESSIBLE):
            compress(path)
        with open(path, "rb") as f:
            digest.update(name.encode() + b"\0" + hashlib.sha256(f.read()).digest())
    version = digest.hexdigest()[:16]
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "web", "page", "sw.js")) as f:
        worker = f.read()
    worker = worker.replace('"@VERSION@"', json.dumps(version)).replace('["@FILES@"]', json.dumps(files))
    with open(os.path.join(out, "sw.js"), "w") as f:
        f.write(worker)
    compress(os.path.join(out, "sw.js"))
    print(f"web: version {version}, {len(files)} files kept for offline play")
    # What a first visit downloads before the menu: the page and the shell.
    first = PAGE_FILES + [index[0]["file"]]
    raw = sum(os.path.getsize(os.path.join(out, n)) for n in first)
    sent = sum(min(os.path.getsize(os.path.join(out, n) + s) for s in ("", ".br", ".gz")
                   if os.path.isfile(os.path.join(out, n) + s)) for n in first)
    print(f"web: a first visit downloads {sent // 1024} KiB before the menu ({raw // 1024} KiB uncompressed); "
          f"the levels and the voices {sum(p['bytes'] for p in index[1:]) // 1024} KiB while it plays")


def main(argv):
    if len(argv) == 3 and argv[0] == "parts":
        parts(argv[1], argv[2])
    elif len(argv) == 3 and argv[0] == "icons":
        icons(argv[1], argv[2])
    elif len(argv) == 2 and argv[0] == "finish":
        finish(argv[1])
    else:
        fail("usage: web_pack.py parts STAGE OUT | icons SVG OUT | finish OUT")


if __name__ == "__main__":
    main(sys.argv[1:])
