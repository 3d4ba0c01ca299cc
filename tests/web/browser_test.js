// The page in Debian's chromium: test mode prints the desktop's lines; the browser's program
// lands every demonstration and draws the titles and the benchmark scenes as the native build
// does; a ride by held keys and one by a game controller; data that fails shows the message.
// Usage: node tests/web/browser_test.js [NAME-PART], from the repository, after make web and
// build/same_game write build-emcc/native.
"use strict";

const assert = require("assert");
const { execFileSync } = require("child_process");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { serve, launch, run } = require("./harness.js");

const ROOT = path.resolve(__dirname, "../..");
const SITE = path.join(ROOT, "build-web");
const EMCC = path.join(ROOT, "build-emcc");
const NATIVE = path.join(ROOT, "build");
const MOUNTS = { "/": SITE, "/check/": EMCC, "/data/": NATIVE, "/tests/": __dirname };
const MISSING_DATA = "Keep Quelvarin.dat beside Quelvarin.";

const STATE_TITLE = 0;
const STATE_RIDING = 1;
const STATE_PAUSED = 2;

// A page of a fresh browser on a fresh server; errors on the page fail the test.
async function withPage(overrides, body, initScript) {
  const { server, url } = await serve(MOUNTS, overrides);
  const { context, close } = await launch();
  const errors = [];
  try {
    const page = await context.newPage();
    page.on("pageerror", (e) => errors.push(String(e)));
    if (initScript) await page.addInitScript(initScript);
    await body(page, url);
    assert.deepStrictEqual(errors, [], "errors on the page");
  } finally {
    await close();
    server.close();
  }
}

const status = (page, what) => page.evaluate((w) => Module._web_status(w), what);
const waitFor = (page, fn, arg, seconds = 30) => page.waitForFunction(fn, arg, { timeout: seconds * 1000, polling: 20 });

// Clicks "click to play" once the data has loaded and validated.
async function startGame(page, url) {
  await page.goto(url);
  await page.waitForSelector("#play", { state: "visible", timeout: 60000 });
  await page.click("#play");
  await waitFor(page, () => window.quelvarin.frames > 3);
}

// Held as a person holds a key: down, a number of displayed frames, up.
async function hold(page, key, frames) {
  await page.keyboard.down(key);
  await framesPass(page, frames);
  await page.keyboard.up(key);
}

async function framesPass(page, frames) {
  const start = await page.evaluate(() => window.quelvarin.frames);
  await waitFor(page, (n) => window.quelvarin.frames >= n, start + frames);
}

async function testModeLines() {
  const desktop = execFileSync(path.join(NATIVE, "quelvarin"), ["--test"], {
    env: { ...process.env, SDL_VIDEODRIVER: "dummy", SDL_AUDIODRIVER: "dummy" },
  })
    .toString()
    .trim()
    .split("\n");
  await withPage({}, async (page, url) => {
    await page.goto(url + "?test");
    await waitFor(page, () => window.quelvarin.exitCode !== null, null, 60);
    const shown = await page.evaluate(() => ({
      code: window.quelvarin.exitCode,
      lines: window.quelvarin.lines,
      log: document.getElementById("log").textContent,
    }));
    assert.strictEqual(shown.code, 0);
    assert.deepStrictEqual(shown.lines, [...desktop, "Exit code 0"]);
    assert.ok(shown.log.includes(desktop.join("\n") + "\nExit code 0"), "the lines on the page");
  });
}

// Bounds on what may differ from native: the C library's sinf and cosf differ in the last bit
// for some inputs, so rides and course heights drift, a few pixels of one scene change.
const ALLOWED = [
  [/^demo_\d+_(regular|goofy)_landing$/, 0],
  [/^demo_\d+_(regular|goofy)$/, Infinity], // the frames on the way, counted for the record
  [/^conversions$/, 0],
  [/^course_\d_height$/, 2000],
  [/^course_\d_shade$/, 16],
  [/^course_\d_objects$/, 64],
  [/^course_\d_(paint|shadow|features|rails)$/, 0],
  [/^title_\d_/, 0],
  [/_\d+x\d+$/, 16],
];

async function sameGame() {
  const reference = path.join(EMCC, "native");
  const files = [
    ["Quelvarin.dat", "/data/Quelvarin.dat"],
    ["Quelvarin.fm", "/data/Quelvarin.fm"],
  ];
  for (const name of fs.readdirSync(reference)) files.push(["native/" + name, "/check/native/" + name]);
  await withPage({}, async (page, url) => {
    await page.goto(url + "check/same_game.html");
    await waitFor(page, () => window.loaded, null, 60);
    await page.evaluate((f) => window.sameGame(f, ["compare", "native"]), files);
    const lines = await page.evaluate(() => window.lines);
    fs.writeFileSync(path.join(EMCC, "same_game.txt"), lines.join("\n") + "\n");
    const items = lines.filter((l) => !l.startsWith("same_game:"));
    assert.strictEqual(items.length, 1 + 32 * 2 + 3 * 7 + 3 + 4 * 3, "one line an item:\n" + lines.join("\n"));
    for (const line of items) {
      const [name, result] = line.split(": ");
      const rule = ALLOWED.find(([pattern]) => pattern.test(name));
      assert.ok(rule, "no rule for " + name);
      const count = result === "same" ? 0 : Number(result.split(" ")[0]);
      assert.ok(!Number.isNaN(count) && count <= rule[1], line);
      if (count > 0 && rule[1] !== Infinity) console.log("      " + line);
    }
  });
}

// Drops in with Enter and rides with arrows and Space held like a person's keys.
async function rideByKeys() {
  await withPage({}, async (page, url) => {
    await startGame(page, url);
    assert.strictEqual(await status(page, 0), STATE_TITLE);
    await hold(page, "Enter", 3);
    await waitFor(page, () => Module._web_status(0) === 1);
    assert.strictEqual(await status(page, 5), 960, "the default quality");
    const z0 = await status(page, 3);
    await hold(page, "ArrowRight", 40);
    assert.ok((await status(page, 4)) > 0.05, "leans into the right turn");
    await hold(page, "ArrowLeft", 40);
    await hold(page, "Space", 20); // charge, then pop on release
    await waitFor(page, () => Module._web_status(2) > 0, null, 5);
    await framesPass(page, 30);
    assert.ok((await status(page, 3)) > z0 + 1, "rides down the course");
    assert.strictEqual(await page.evaluate(() => window.quelvarin.audioState()), "running");
    await waitFor(page, () => window.quelvarin.audioLevel() > 0.01, null, 5);
    // keys of the browser's own (Tab moves the focus, Space scrolls) stay the game's
    await hold(page, "Tab", 2);
    assert.strictEqual(await page.evaluate(() => window.scrollY), 0);
    assert.ok(await page.evaluate(() => document.activeElement === document.getElementById("screen")));
    // losing the focus pauses the run, as on the desktop: another window, or another tab
    const losses = [
      ["blur", () => window.dispatchEvent(new Event("blur"))],
      [
        "hidden",
        () => {
          Object.defineProperty(document, "hidden", { value: true, configurable: true });
          document.dispatchEvent(new Event("visibilitychange"));
          delete document.hidden;
        },
      ],
    ];
    for (const [how, lose] of losses) {
      await page.evaluate(lose);
      await framesPass(page, 2);
      assert.strictEqual(await status(page, 0), STATE_PAUSED, how);
      await hold(page, "Enter", 3); // resume
      await waitFor(page, () => Module._web_status(0) === 1, null, 5);
    }
  });
}

// F11 and the button switch full screen; a tap that begins and ends between two frames counts.
async function fullScreenAndTaps() {
  await withPage({}, async (page, url) => {
    await startGame(page, url);
    const full = () => page.evaluate(() => document.fullscreenElement !== null);
    for (const [how, want] of [["F11", true], ["F11", false], ["button", true], ["button", false]]) {
      if (how === "F11") await page.keyboard.press("F11");
      else await page.click("#full");
      await waitFor(page, (w) => (document.fullscreenElement !== null) === w, want, 5);
      assert.strictEqual(await full(), want, how);
    }
    assert.strictEqual(await status(page, 0), STATE_TITLE, "F11 is not a key of the game");
    await page.evaluate(() => {
      const key = { code: "Enter", key: "Enter", bubbles: true };
      window.dispatchEvent(new KeyboardEvent("keydown", key));
      window.dispatchEvent(new KeyboardEvent("keyup", key));
    });
    await waitFor(page, () => Module._web_status(0) === 1, null, 5);
    // the game's keys are kept from the browser; the others stay its own (F5 reloads, F12 opens
    // its tools, digits and Backspace reach the page)
    const keys = [
      ["Space", true],
      ["Tab", true],
      ["ArrowUp", true],
      ["ShiftLeft", true],
      ["F5", false],
      ["F12", false],
      ["Digit1", false],
      ["Backspace", false],
    ];
    for (const [code, kept] of keys) {
      const prevented = await page.evaluate((c) => {
        const down = new KeyboardEvent("keydown", { code: c, bubbles: true, cancelable: true });
        const up = new KeyboardEvent("keyup", { code: c, bubbles: true, cancelable: true });
        window.dispatchEvent(down);
        window.dispatchEvent(up);
        return [down.defaultPrevented, up.defaultPrevented];
      }, code);
      assert.deepStrictEqual(prevented, [kept, kept], code);
    }
  });
}

// A controller of the standard layout, scripted in place of the browser's list of pads.
const FAKE_PAD = () => {
  const pad = {
    id: "scripted pad",
    index: 0,
    connected: true,
    mapping: "standard",
    timestamp: 0,
    axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
  };
  window.scriptedPad = pad;
  window.setPadButton = (i, down) => {
    pad.buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 };
    pad.timestamp++;
  };
  navigator.getGamepads = () => [pad];
};

async function rideByPad() {
  await withPage(
    {},
    async (page, url) => {
      await startGame(page, url);
      const press = async (button, frames) => {
        await page.evaluate((b) => window.setPadButton(b, true), button);
        await framesPass(page, frames);
        await page.evaluate((b) => window.setPadButton(b, false), button);
        await framesPass(page, 2);
      };
      await press(0, 3); // A in the menus: drop in
      await waitFor(page, () => Module._web_status(0) === 1);
      const heading = await status(page, 1);
      await page.evaluate(() => (window.scriptedPad.axes[0] = 0.9)); // left stick right
      await framesPass(page, 45);
      await page.evaluate(() => (window.scriptedPad.axes[0] = 0));
      assert.ok((await status(page, 4)) > 0.05, "the stick leans the rider");
      assert.notStrictEqual(await status(page, 1), heading, "the stick turns the rider");
      await press(0, 20); // A riding: charge and pop
      await waitFor(page, () => Module._web_status(2) > 0, null, 5);
      await press(9, 3); // Start (the standard layout's button 9): pause
      assert.strictEqual(await status(page, 0), STATE_PAUSED);
    },
    FAKE_PAD
  );
}

// The desktop's message on the page, and no frame: for data that fails validation and for a
// download that fails.
async function badData() {
  const cut = zlib.gzipSync(fs.readFileSync(path.join(NATIVE, "Quelvarin.dat")).subarray(0, 32549116));
  const cases = [
    ["a data file without the rider", { "/Quelvarin.dat.gz": cut }],
    ["a data file that is not there", { "/Quelvarin.dat.gz": 404 }],
    ["a data file that is not gzip", { "/Quelvarin.dat.gz": Buffer.from("not the data") }],
  ];
  for (const [what, overrides] of cases) {
    await withPage(overrides, async (page, url) => {
      await page.goto(url);
      await waitFor(page, () => window.quelvarin.exitCode !== null, null, 60);
      const shown = await page.evaluate(() => ({
        code: window.quelvarin.exitCode,
        frames: window.quelvarin.frames,
        text: document.getElementById("message").textContent,
        visible: getComputedStyle(document.getElementById("message")).display !== "none",
        play: getComputedStyle(document.getElementById("play")).display !== "none",
      }));
      assert.deepStrictEqual(shown, { code: 1, frames: 0, text: MISSING_DATA, visible: true, play: false }, what);
    });
  }
}

run([
  ["test mode prints the desktop's lines", testModeLines],
  ["the same game as native", sameGame],
  ["a ride by held keys", rideByKeys],
  ["full screen and taps", fullScreenAndTaps],
  ["a ride by a game controller", rideByPad],
  ["bad data shows the message", badData],
]);
