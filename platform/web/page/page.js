// The page around the game: the canvas that fills the window, the options
// the address gives, the game's files in parts, its font, its sound, touch as
// on a tablet, the service worker that keeps it for offline play, and what it
// shows when the game ends. kiln-parts.js (the index of the game's files)
// loads before this, kiln.js (the game) after.
"use strict";

var Module = (function () {
  var canvas = document.getElementById("kiln");
  var started = false;  // the game's first frame is drawn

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

  // The game's files come in parts (tools/web_pack.py): the shell (menu,
  // loading screen, shared sprites and sounds) before the game starts, the
  // levels one by one after its first frame, the first level first, so the
  // first frame waits for no level. A level asked for by the address comes
  // before the start too. The game asks kilnSceneReady before it loads
  // a scene, and waits on the loading screen while the scene's part is on
  // its way.
  var parts = (window.kilnParts || []).map(function (info) {
    return { info: info, promise: null, installed: false };
  });
  function partOf(scene) {
    return parts.find(function (p) {
      return p.info.scenes.some(function (s) { return s.toLowerCase() === String(scene).toLowerCase(); });
    });
  }
  // The part's bytes, asked for again after a failure (a phone's network
  // comes and goes), a little later each time.
  function fetchPart(p) {
    if (p.promise) return p.promise;
    var wait = 1000;
    function attempt() {
      return fetch(p.info.file).then(function (r) {
        if (!r.ok) throw new Error("HTTP " + r.status);
        return r.arrayBuffer();
      }).then(function (buf) {
        if (buf.byteLength !== p.info.bytes) throw new Error("got " + buf.byteLength + " bytes of " + p.info.bytes);
        return new Uint8Array(buf);
      }).catch(function (e) {
        console.warn("kiln: part " + p.info.name + " not loaded (" + e.message + "); trying again");
        return new Promise(function (r) { setTimeout(r, wait); }).then(function () {
          wait = Math.min(wait * 2, 30000);
          return attempt();
        });
      });
    }
    p.promise = attempt();
    return p.promise;
  }
  // Each file is a view of its part's bytes (no copy), in a folder made once.
  var folders = {};
  function install(p, bytes) {
    if (p.installed) return;
    p.info.files.forEach(function (f) {
      var dir = f[0].slice(0, f[0].lastIndexOf("/"));
      if (dir && !folders[dir]) {
        Module.FS.mkdirTree(dir);
        folders[dir] = true;
      }
      Module.FS.writeFile(f[0], bytes.subarray(f[1], f[1] + f[2]), { canOwn: true });
      // Its sounds decoded now, so they start on time.
      if (started && /\.mp3$/.test(f[0])) clip(f[0]);
    });
    p.installed = true;
  }
  var first = parts.filter(function (p, i) { return i === 0 || p === partOf(query.get("scene")); });
  first.forEach(fetchPart);
  function loadRest() {
    var rest = parts.filter(function (p) { return !p.installed; });
    return rest.reduce(function (chain, p) {
      return chain.then(function () { return fetchPart(p); }).then(function (b) { install(p, b); });
    }, Promise.resolve());
  }

  // The service worker keeps the page for offline play; it is asked for
  // once every part has come, so that it fetches nothing twice. A newer
  // build that it has installed meanwhile takes over at the next start,
  // before the game runs (the page loads again with it).
  var sw = "serviceWorker" in navigator ? navigator.serviceWorker : null;
  var takingOver = false;
  if (sw && sw.controller) {
    sw.getRegistration().then(function (reg) {
      if (reg && reg.waiting && !started) {
        takingOver = true;
        reg.waiting.postMessage("take over");
      }
    }).catch(function () {});
    sw.addEventListener("controllerchange", function () { if (takingOver) window.location.reload(); });
  }
  function keepOffline() {
    if (!sw) return;
    sw.register("sw.js").catch(function (e) {
      console.warn("kiln: the page cannot be kept for offline play (" + e.message + ")");
    });
  }
  // Every clip that has come decoded ahead, so sounds start on time; those
  // the first frame plays (the menu's music) were decoded when it asked.
  function decodeSounds(dir) {
    Module.FS.readdir(dir).forEach(function (f) {
      if (f === "." || f === "..") return;
      var p = dir + "/" + f;
      if (Module.FS.isDir(Module.FS.stat(p).mode)) decodeSounds(p);
      else if (/\.mp3$/.test(f)) clip(p);
    });
  }
  function afterFirstFrame() {
    if (!(Module.kilnState && Module.kilnState.firstFrameMs > 0)) {
      window.requestAnimationFrame(afterFirstFrame);
      return;
    }
    started = true;
    try { decodeSounds("/built/sounds"); } catch (e) {}
    loadRest().then(keepOffline);
  }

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
  // A hidden page pauses every sound where it is (the game holds its time
  // meanwhile); shown again, they go on from there.
  var hiddenPaused = false;
  document.addEventListener("visibilitychange", function () {
    if (!audio) return;
    if (document.hidden) {
      if (audio.state === "running") {
        hiddenPaused = true;
        audio.suspend().catch(function () {});
      }
    } else if (hiddenPaused) {
      hiddenPaused = false;
      audio.resume().catch(function () {});
    }
  });

  // Touch as on a tablet: no long-press menu, no selecting or dragging
  // out, no pinch (Safari's gesture events) and no double-tap zoom; the
  // page's style turns scrolling and zooming off.
  ["contextmenu", "selectstart", "dragstart", "gesturestart", "gesturechange", "dblclick"].forEach(function (e) {
    document.addEventListener(e, function (ev) { ev.preventDefault(); }, { passive: false });
  });
  document.addEventListener("touchmove", function (ev) { ev.preventDefault(); }, { passive: false });
  // On the first touch the page asks for full screen and then a landscape
  // lock, where the browser gives them; where it does not, the game plays on
  // as it is. An installed page is full screen already.
  var screenAsked = false;
  function firstTouch(ev) {
    if (ev.pointerType !== "touch" || screenAsked) return;
    screenAsked = true;
    document.removeEventListener("pointerup", firstTouch, true);
    function lock() {
      try {
        return screen.orientation.lock("landscape").then(function () { M.kilnScreen.landscape = "locked"; },
          function (e) { M.kilnScreen.landscape = "refused: " + e.name; });
      } catch (e) {
        M.kilnScreen.landscape = "not offered";
      }
    }
    var el = document.documentElement;
    var ask = el.requestFullscreen || el.webkitRequestFullscreen;
    var installed = window.matchMedia && window.matchMedia("(display-mode: fullscreen), (display-mode: standalone)").matches;
    if (installed || document.fullscreenElement || !ask) {
      M.kilnScreen.fullscreen = installed ? "installed" : document.fullscreenElement ? "already" : "not offered";
      lock();
      return;
    }
    try {
      Promise.resolve(ask.call(el, { navigationUI: "hide" })).then(function () {
        M.kilnScreen.fullscreen = "granted";
        return lock();
      }, function (e) { M.kilnScreen.fullscreen = "refused: " + e.name; });
    } catch (e) {
      M.kilnScreen.fullscreen = "refused: " + e.name;
    }
  }
  document.addEventListener("pointerup", firstTouch, true);
  var clips = {};      // path -> {buffer, waiting, failed}
  var sources = new Map();  // object id -> the sound it plays
  // A clip whose part is still on its way plays nothing this time, and
  // is no fault.
  var coming = {};
  parts.forEach(function (p) { p.info.files.forEach(function (f) { coming[f[0]] = p; }); });
  var silent = { buffer: null, waiting: [], failed: true };
  function clip(path) {
    if (clips[path]) return clips[path];
    if (coming[path] && !coming[path].installed) return silent;
    var bytes;
    try { bytes = Module.FS.readFile(path); } catch (e) { return null; }
    var c = { buffer: null, waiting: [], failed: false };
    clips[path] = c;
    if (!audio) return c;
    // readFile's copy is the clip's own; decoding takes it over.
    var data = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes.buffer :
      bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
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
    kilnScreen: { fullscreen: "not asked", landscape: "not asked" },
    canvas: canvas,
    arguments: args,
    kilnAudio: kilnAudio,
    kilnText: kilnText,
    kilnAudioState: function () { return audio ? audio.state : "none"; },
    // A file whose part has not come yet (a picture of it is drawn once it has).
    kilnFileComing: function (path) { return !!coming[path] && !coming[path].installed; },
    kilnSceneReady: function (scene) {
      var p = partOf(scene);
      return !p || p.installed;
    },
    kilnParts: function () {
      return parts.map(function (p) { return { name: p.info.name, installed: p.installed }; });
    },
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
      else afterFirstFrame();
    }],
    preRun: [function () {
      // The parts the start needs.
      first.forEach(function (p) {
        Module.addRunDependency("part " + p.info.name);
        fetchPart(p).then(function (bytes) {
          install(p, bytes);
          Module.removeRunDependency("part " + p.info.name);
        });
      });
    }, function () {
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
  };
  return M;
})();
