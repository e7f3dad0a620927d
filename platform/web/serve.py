#!/usr/bin/env python3
"""Serves the built page (build-web/) as a phone needs it.

Usage: serve.py HOST PORT FOLDER [LINE]
Prints LINE (or the address) once it listens; with PORT 0 the system picks
the port, and the line printed is "serving on PORT".

- Each file goes out compressed when the browser takes it: the build leaves
  NAME.br (brotli) and NAME.gz (gzip) beside NAME, and the server sends the
  smallest one the request's Accept-Encoding allows, with Content-Encoding,
  the original's Content-Type and Vary: Accept-Encoding.
- Every answer says "Cache-Control: no-cache": the browser may keep a copy
  but asks again each time, and an unchanged file (If-None-Match on its
  ETag, or If-Modified-Since) is answered 304 with no body. The service
  worker keeps the page for offline play; the HTTP cache only saves bytes.
- Only files inside FOLDER are served; the compressed copies are never asked
  for by name.
"""
import email.utils
import hashlib
import http.server
import os
import socket
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".ttf": "font/ttf",
    ".png": "image/png",
}
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The encodings an Accept-Encoding header allows (q=0 refuses one)."""
    out = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = params.strip()
        if q.startswith("q="):
            try:
                if float(q[2:]) == 0:
                    continue
            except ValueError:
                continue
        if name.strip():
            out.add(name.strip().lower())
    return out


class Handler(http.server.BaseHTTPRequestHandler):
    folder = "."
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.answer(body=False)

    def do_GET(self):
        self.answer(body=True)

    def answer(self, body):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        name = "index.html" if path in ("", "/") else path.lstrip("/")
        root = os.path.realpath(self.folder)
        file = os.path.realpath(os.path.join(root, name))
        ext = os.path.splitext(file)[1]
        if not file.startswith(root + os.sep) or not os.path.isfile(file) or ext in (".br", ".gz"):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        # The smallest copy the browser takes.
        chosen, encoding = file, None
        allow = accepted(self.headers.get("Accept-Encoding"))
        for enc, suffix in ENCODINGS:
            if enc in allow and os.path.isfile(file + suffix):
                if os.path.getsize(file + suffix) < os.path.getsize(chosen):
                    chosen, encoding = file + suffix, enc
        st = os.stat(chosen)
        tag = '"%s"' % hashlib.sha1(f"{chosen}:{st.st_size}:{st.st_mtime_ns}".encode()).hexdigest()[:20]
        modified = email.utils.formatdate(st.st_mtime, usegmt=True)

        fresh = False
        if "If-None-Match" in self.headers:
            fresh = tag in [t.strip() for t in self.headers["If-None-Match"].split(",")]
        elif "If-Modified-Since" in self.headers:
            try:
                since = email.utils.parsedate_to_datetime(self.headers["If-Modified-Since"]).timestamp()
                fresh = int(st.st_mtime) <= since
            except (TypeError, ValueError):
                fresh = False
        self.send_response(304 if fresh else 200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", modified)
        if fresh:
            self.end_headers()
            return
        self.send_header("Content-Length", str(st.st_size))
        self.end_headers()
        if body:
            with open(chosen, "rb") as f:
                while chunk := f.read(1 << 16):
                    self.wfile.write(chunk)


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit("usage: serve.py HOST PORT FOLDER [LINE]")
    host, port, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]

    class Server(http.server.ThreadingHTTPServer):
        address_family = socket.AF_INET6 if ":" in host else socket.AF_INET
        daemon_threads = True

    Handler.folder = folder
    try:
        server = Server((host, port), Handler)
    except OSError as e:
        sys.exit(f"web: cannot serve on {host} port {port}: {e.strerror} "
                 "(try --port N, or --host with an address of this machine)")
    line = sys.argv[4] if len(sys.argv) == 5 else f"serving on {server.server_address[1]}"
    print(line, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
