// The page around the game: fetches the program and the two data files with a progress bar,
// waits for a click (browsers start sound only after one), shows each frame on the canvas and
// plays the queued sound. "?test" runs the test-mode script and shows its lines and exit code.
"use strict";
(() => {
  const query = new URLSearchParams(location.search);
  const testMode = query.has("test");
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const cover = document.getElementById("cover");
  const fill = document.getElementById("fill");
  const statusLine = document.getElementById("status");
  const playButton = document.getElementById("play");
  const message = document.getElementById("message");
  const fullButton = document.getElementById("full");
  const log = document.getElementById("log");

  const MISSING_DATA = "Keep Quelvarin.dat beside Quelvarin.";
  const SAMPLE_RATE = 24000;

  // What the tests and a curious player can look at: frames shown, exit code, sound level.
  const quelvarin = { frames: 0, exitCode: null, lines: [] };
  window.quelvarin = quelvarin;

  function print(text) {
    console.log(text);
    quelvarin.lines.push(text);
    if (testMode) {
      log.style.display = "block";
      log.textContent += text + "\n";
    }
  }

  function showMessage(text) {
    cover.style.display = "flex";
    document.getElementById("bar").style.display = "none";
    statusLine.style.display = "none";
    playButton.style.display = "none";
    message.style.display = "block";
    message.textContent = text;
    document.getElementById("keys").style.display = "none";
  }

  // --- the canvas: the frame at its own size, scaled crisply into the largest 16:9 box ---------

  let image = null;

  function fitCanvas() {
    const width = Math.min(window.innerWidth, (window.innerHeight * 16) / 9);
    canvas.style.width = Math.floor(width) + "px";
    canvas.style.height = Math.floor((width * 9) / 16) + "px";
  }
  window.addEventListener("resize", fitCanvas);
  fitCanvas();

  function present(pixels, width, height) {
    if (!image || image.width !== width || image.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
    }
    image.data.set(Module.HEAPU8.subarray(pixels, pixels + width * height * 4));
    context.putImageData(image, 0, 0);
    quelvarin.frames++;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      document.documentElement.requestFullscreen().catch(() => {});
    }
    canvas.focus();
  }
  fullButton.addEventListener("click", toggleFullscreen);

  // --- sound: blocks of 24,000 Hz mono samples played one after another -------------------------

  let audio = null;
  let audioEnd = 0; // when the last queued block ends, in the context's time
  let analyser = null;

  function startAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      audio = new Context({ sampleRate: SAMPLE_RATE });
    } catch (e) {
      audio = new Context(); // the blocks are resampled then
    }
    analyser = audio.createAnalyser();
    analyser.fftSize = 2048;
    analyser.connect(audio.destination);
    audio.resume().catch(() => {});
  }

  // a browser may suspend the sound (another app took the speakers): the next key or click
  // brings it back
  for (const kind of ["keydown", "pointerdown"]) {
    window.addEventListener(kind, () => {
      if (audio && audio.state === "suspended") audio.resume().catch(() => {});
    });
  }

  // Bytes of 16-bit samples still to play, as the desktop's queue counts them; -1 without sound.
  function audioQueued() {
    if (!audio) return -1;
    const ahead = audioEnd - audio.currentTime;
    return ahead > 0 ? Math.floor(ahead * SAMPLE_RATE) * 2 : 0;
  }

  function audioQueue(samples, count) {
    const buffer = audio.createBuffer(1, count, SAMPLE_RATE);
    const channel = buffer.getChannelData(0);
    const source16 = Module.HEAP16.subarray(samples >> 1, (samples >> 1) + count);
    for (let i = 0; i < count; i++) channel[i] = source16[i] / 32768;
    const node = audio.createBufferSource();
    node.buffer = buffer;
    node.connect(analyser);
    const at = Math.max(audioEnd, audio.currentTime);
    node.start(at);
    audioEnd = at + count / SAMPLE_RATE;
  }

  // The loudest sample now leaving for the speakers, 0..1.
  quelvarin.audioLevel = function () {
    if (!analyser) return 0;
    const data = new Float32Array(analyser.fftSize);
    analyser.getFloatTimeDomainData(data);
    let peak = 0;
    for (const v of data) peak = Math.max(peak, Math.abs(v));
    return peak;
  };
  quelvarin.audioState = () => (audio ? audio.state : "none");

  // --- loading -----------------------------------------------------------------------------------

  const received = {};
  const expected = {};
  function progress() {
    let got = 0;
    let total = 0;
    for (const name in expected) {
      got += received[name] || 0;
      total += expected[name];
    }
    if (total > 0) fill.style.width = Math.min(100, (100 * got) / total).toFixed(1) + "%";
  }

  // Fetches a file counting its bytes for the bar. The data files are stored gzipped; a host that
  // sends them with Content-Encoding gzip has unpacked them already, which the magic bytes tell.
  async function fetchFile(name, guess) {
    const response = await fetch(name);
    if (!response.ok || !response.body) throw new Error(name + ": " + response.status);
    expected[name] = Number(response.headers.get("Content-Length")) || guess;
    const reader = response.body.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      length += value.byteLength;
      received[name] = length;
      expected[name] = Math.max(expected[name], length);
      progress();
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const c of chunks) {
      bytes.set(c, at);
      at += c.byteLength;
    }
    if (!name.endsWith(".gz") || bytes[0] !== 0x1f || bytes[1] !== 0x8b) return bytes;
    const unpacked = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
    return new Uint8Array(await new Response(unpacked).arrayBuffer());
  }

  function programError(text) {
    const e = new Error(text);
    e.program = true;
    return e;
  }

  function loadProgram() {
    return new Promise((resolve, reject) => {
      window.Module = {
        noInitialRun: true,
        print,
        printErr: (text) => console.warn(text),
        page: {
          ready,
          stop,
          present,
          audioQueued,
          audioQueue,
          toggleFullscreen,
        },
        onRuntimeInitialized: () => resolve(),
        onAbort: (what) => reject(programError("it stopped (" + what + ")")),
      };
      const script = document.createElement("script");
      script.src = "quelvarin.js";
      script.onerror = () => reject(programError("quelvarin.js did not load"));
      document.body.appendChild(script);
    });
  }

  // The program has checked the data: wait for the player's click.
  function ready() {
    statusLine.style.display = "none";
    document.getElementById("bar").style.display = "none";
    playButton.style.display = "inline-block";
    playButton.focus();
  }

  function play() {
    cover.style.display = "none";
    fullButton.style.display = "block";
    canvas.focus();
    startAudio();
    Module._web_start();
  }
  playButton.addEventListener("click", play);

  // The program ended (test mode, or data that failed validation): its code and its message.
  function stop(code, text) {
    quelvarin.exitCode = code;
    print("Exit code " + code);
    if (text) showMessage(text);
  }

  async function boot() {
    try {
      const data = fetchFile("Quelvarin.dat.gz", 8e6);
      data.catch(() => {}); // answered below, once the program is there
      // the game plays without music, as on the desktop
      const radio = fetchFile("Quelvarin.fm.gz", 9e6).catch(() => null);
      await loadProgram();
      const files = await Promise.all([data, radio]);
      statusLine.textContent = "Starting…";
      Module.FS.writeFile("Quelvarin.dat", files[0]);
      if (files[1]) Module.FS.writeFile("Quelvarin.fm", files[1]);
    } catch (e) {
      console.warn(e);
      // as the desktop says it when the file is missing; a program that did not load says so
      const text = e.program ? "Quelvarin could not start in this browser: " + e.message : MISSING_DATA;
      print(text);
      stop(1, text);
      return;
    }
    if (testMode) {
      cover.style.display = "none";
      startAudio();
    }
    Module.callMain(testMode ? ["--test"] : []);
    // the program keeps its own copy; the files only served the loading
    for (const name of ["Quelvarin.dat", "Quelvarin.fm"]) {
      try {
        Module.FS.unlink(name);
      } catch (e) {}
    }
  }

  boot();
})();
