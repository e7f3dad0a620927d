// The page around the game: the canvas that fills the window, the options
// the address gives, the game's font, its sound, and what it shows when the
// game ends. kiln.js (the game) and kiln-data.js (its files) load after this.
"use strict";

var Module = (function () {
  var canvas = document.getElementById("kiln");

  // The address's options: only these, each a plain value.
  var allowed = ["scene", "fps", "seconds", "seed", "ads", "frames"];
  var args = [];
  var query = new URLSearchParams(window.location.search);
  allowed.forEach(function (name) {
    var v = query.get(name);
    if (v === null) return;
    if (!/^[A-Za-z0-9._-]{1,64}$/.test(v)) {
      console.warn("kiln: option " + name + " ignored: not a plain value");
      return;
    }
    args.push("--" + name, v);
  });
  if (query.get("network") === "off") args.push("--network", "off");

  // The canvas holds as many pixels as the screen shows.
  function fit() {
    var dpr = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(canvas.clientWidth * dpr));
    var h = Math.max(1, Math.round(canvas.clientHeight * dpr));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
  }
  window.addEventListener("resize", fit);
  fit();

  // Sound: Web Audio, which browsers start on the first press.
  var AudioCtx = window.AudioContext || window.webkitAudioContext;
  var audio = AudioCtx ? new AudioCtx() : null;
  function wake() {
    if (audio && audio.state === "suspended") audio.resume().catch(function () {});
  }
  ["pointerdown", "touchstart", "keydown"].forEach(function (e) {
    document.addEventListener(e, wake, { capture: true });
  });
  var clips = {};      // path -> {buffer, waiting, failed}
  var sources = new Map();  // object id -> the sound it plays
  function clip(path) {
    if (clips[path]) return clips[path];
    var bytes;
    try { bytes = Module.FS.readFile(path); } catch (e) { return null; }
    var c = { buffer: null, waiting: [], failed: false };
    clips[path] = c;
    if (!audio) return c;
    var data = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    audio.decodeAudioData(data).then(function (b) {
      c.buffer = b;
      c.waiting.forEach(function (s) { start(s, b); });
      c.waiting = [];
    }, function (err) {
      console.error("kiln: sound " + path + " could not be decoded: " + err);
      c.failed = true;
      c.waiting.forEach(function (s) { s.ended = true; });
      c.waiting = [];
    });
    return c;
  }
  function start(s, buffer) {
    if (s.stopped) return;
    var node = audio.createBufferSource();
    node.buffer = buffer;
    node.loop = s.loop;
    var gain = audio.createGain();
    gain.gain.value = s.volume;
    s.gain = gain;
    node.connect(gain);
    gain.connect(audio.destination);
    node.onended = function () { s.ended = true; };
    node.start();
    s.node = node;
  }
  var kilnAudio = {
    play: function (path, id, loop, volume) {
      var c = clip(path);
      if (!c) return false;
      var s = { node: null, loop: loop, volume: volume, ended: !audio || c.failed, stopped: false };
      if (id) { kilnAudio.stop(id); sources.set(id, s); }
      if (s.ended) return true;
      if (c.buffer) start(s, c.buffer); else c.waiting.push(s);
      return true;
    },
    stop: function (id) {
      var s = sources.get(id);
      if (!s) return;
      s.stopped = true;
      if (s.node) { try { s.node.stop(); } catch (e) {} }
      sources.delete(id);
    },
    volume: function (id, volume) {
      var s = sources.get(id);
      if (!s) return;
      s.volume = volume;
      if (s.gain) s.gain.gain.value = volume;
    },
    playing: function (id) {
      var s = sources.get(id);
      return !!s && !s.ended;
    },
  };

  // Texts in the game's font, white on clear, lines broken at newlines.
  var textCanvas = document.createElement("canvas");
  var text2d = textCanvas.getContext("2d", { willReadFrequently: true });
  function kilnText(text, px, wPtr, hPtr) {
    var font = "bold " + px + "px KilnSans, sans-serif";
    text2d.font = font;
    var lines = text.split("\n");
    var ascent = Math.ceil(px * 0.928), lineH = ascent + Math.ceil(px * 0.236);
    // Each letter starts on a whole pixel, its advance (with kerning) rounded,
    // as the window's font library places hinted letters.
    var chars = lines.map(function (l) { return Array.from(l); });
    var starts = chars.map(function (cs) {
      var xs = [], x = 0, prefix = "", before = 0;
      cs.forEach(function (c) {
        xs.push(x);
        prefix += c;
        var now = text2d.measureText(prefix).width;
        x += Math.round(now - before);
        before = now;
      });
      xs.push(x);
      return xs;
    });
    var w = 1;
    starts.forEach(function (xs) { w = Math.max(w, xs[xs.length - 1]); });
    var h = lineH * lines.length;
    textCanvas.width = w;
    textCanvas.height = h;
    text2d.font = font;
    text2d.fillStyle = "#fff";
    text2d.textBaseline = "alphabetic";
    chars.forEach(function (cs, i) {
      cs.forEach(function (c, k) { text2d.fillText(c, starts[i][k], i * lineH + ascent); });
    });
    var data = text2d.getImageData(0, 0, w, h).data;
    for (var i = 0; i < data.length; i += 4) data[i] = data[i + 1] = data[i + 2] = 255;
    var p = Module._malloc(data.length);
    Module.HEAPU8.set(data, p);
    Module.HEAP32[wPtr >> 2] = w;
    Module.HEAP32[hPtr >> 2] = h;
    return p;
  }

  var lastError = "";
  var M = {
    canvas: canvas,
    arguments: args,
    kilnAudio: kilnAudio,
    kilnText: kilnText,
    kilnAudioState: function () { return audio ? audio.state : "none"; },
    kilnState: {},
    // The game's error lines are the console's errors; its other lines, log lines.
    print: function (text) { console.log(text); },
    printErr: function (text) {
      lastError = text.replace(/^kiln: /, "");
      console.error(text);
    },
    kilnEnded: function () { document.getElementById("ended").style.display = "block"; },
    kilnFailed: function (why) {
      var note = document.getElementById("ended");
      note.textContent = "Kiln could not start: " + why;
      note.style.display = "block";
    },
    // A game that never started (its options refused) says why on the page too.
    postRun: [function () {
      if (Module.kilnState.scene === undefined && lastError) Module.kilnFailed(lastError);
    }],
    preRun: [function () {
      // The game's font, before the first text is drawn.
      Module.addRunDependency("font");
      fetch("DejaVuSans-Bold.ttf").then(function (r) {
        if (!r.ok) throw new Error("HTTP " + r.status);
        return r.arrayBuffer();
      }).then(function (buf) {
        var face = new FontFace("KilnSans", buf, { weight: "bold" });
        document.fonts.add(face);
        return face.load();
      }).catch(function (e) {
        console.error("kiln: the game's font could not be loaded (" + e + "); texts use the browser's");
      }).finally(function () { Module.removeRunDependency("font"); });
    }],
    onRuntimeInitialized: function () {
      // Every clip decoded up front, so sounds start on time.
      function decode(dir) {
        Module.FS.readdir(dir).forEach(function (f) {
          if (f === "." || f === "..") return;
          var p = dir + "/" + f;
          if (Module.FS.isDir(Module.FS.stat(p).mode)) decode(p);
          else if (/\.mp3$/.test(f)) clip(p);
        });
      }
      try { decode("/built/sounds"); } catch (e) {}
    },
  };
  return M;
})();
