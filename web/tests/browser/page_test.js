// The page in Debian's headless chromium, served from a static server on the loopback address and
// opened as a file: the frames it shows against the headless renderer's, byte for byte at 640x480
// and placed by the window rule at other sizes, what it says about a bad address, and that it asks
// for nothing but its own files.
//   node page_test.js WEB_FOLDER ZEPHYRINE_RENDER
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { test, before, after } = require('node:test');
const puppeteer = require('puppeteer-core');

const [webFolder, renderProgram] = process.argv.slice(2).map((p) => path.resolve(p));
const frameWidth = 640;
const frameHeight = 480;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zephyrine-page-'));

let browser;
let server;
let served;

before(async () => {
  const types = { '.html': 'text/html', '.js': 'text/javascript' };
  server = http.createServer((request, response) => {
    const name = path.join(webFolder, path.normalize(new URL(request.url, 'http://x').pathname));
    if (!name.startsWith(webFolder) || !fs.existsSync(name) || fs.statSync(name).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' });
    response.end(fs.readFileSync(name));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  served = `http://127.0.0.1:${server.address().port}/`;
  browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu-vsync', '--force-color-profile=srgb'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// The frame as zephyrine-render writes it: RGB rows, top down.
function referenceFrame(seed, frames) {
  const file = path.join(scratch, `frame-${seed}-${frames}.bmp`);
  execFileSync(renderProgram, ['--seed', String(seed), '--frames', String(frames), '--out', file]);
  const bmp = fs.readFileSync(file);
  const offset = bmp.readUInt32LE(10);
  const rgb = Buffer.alloc(frameWidth * frameHeight * 3);
  for (let y = 0; y < frameHeight; ++y) {
    const row = offset + (frameHeight - 1 - y) * frameWidth * 3;
    for (let x = 0; x < frameWidth; ++x) {
      const at = row + 3 * x;
      rgb.set([bmp[at + 2], bmp[at + 1], bmp[at]], 3 * (y * frameWidth + x));
    }
  }
  return rgb;
}

// The screenshot's RGB bytes, top down, decoded by ImageMagick.
function screenshotRgb(png, width, height) {
  const rgb = execFileSync('convert', ['png:-', '-depth', '8', 'rgb:-'], { input: png, maxBuffer: 1 << 26 });
  assert.equal(rgb.length, width * height * 3, 'the screenshot is the window');
  return rgb;
}

// Opens the page with `query` in a window of this size and waits until it started (or failed)
// and, with frames, composed them all. Every request it makes is kept in `requests`.
async function openPage(base, query, width, height, frames, withoutSimd = false) {
  const page = await browser.newPage();
  // As an engine without WebAssembly SIMD, which rejects the SIMD module: the probe fails.
  if (withoutSimd) await page.evaluateOnNewDocument(() => { WebAssembly.validate = () => false; });
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  await page.goto(base + 'index.html' + query);
  await page.waitForFunction('window.zephyrine && (window.zephyrine.ready || window.zephyrine.error)');
  if (frames) {
    await page.waitForFunction(`window.zephyrine.composed >= ${frames}`, { timeout: 60000, polling: 100 });
    // One more display frame, so that the last frame is on the canvas and on the screen.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  }
  return { page, requests };
}

function countDiffering(a, b) {
  let differing = 0;
  for (let i = 0; i < a.length; i += 3) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++differing;
  }
  return differing;
}

// Both modules: the page takes the one without SIMD where the engine lacks it.
for (const module of ['zephyrine-simd.js', 'zephyrine-scalar.js']) {
  test(`at 640x480 the page shows exactly the renderer's frame with ${module}, asking only for its own files`,
    async () => {
      const expected = referenceFrame(7, 1500);
      const { page, requests } = await openPage(served, '?seed=7&frames=1500', frameWidth, frameHeight, 1500,
        module === 'zephyrine-scalar.js');
      const state = await page.evaluate(() => ({ ...window.zephyrine, module: undefined }));
      assert.equal(state.error, null);
      assert.equal(state.seed, 7);
      assert.equal(state.composed, 1500, 'it stops at the frame asked for');

      const canvas = Buffer.from(await page.evaluate(() => {
        const c = document.getElementById('meadow');
        const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        const rgb = [];
        for (let i = 0; i < rgba.length; i += 4) rgb.push(rgba[i], rgba[i + 1], rgba[i + 2]);
        return rgb;
      }));
      assert.equal(countDiffering(canvas, expected), 0, 'the canvas holds the frame');
      const shot = screenshotRgb(await page.screenshot({ type: 'png' }), frameWidth, frameHeight);
      assert.equal(countDiffering(shot, expected), 0, 'the screen shows the frame');

      // The module decodes its WebAssembly from a data: address inside its own file; nothing leaves.
      const fetched = requests.filter((url) => !url.startsWith('data:'));
      assert.deepEqual(fetched.filter((url) => !url.startsWith(served)), []);
      assert.deepEqual(fetched.map((url) => url.slice(served.length)).sort(),
        ['index.html?seed=7&frames=1500', 'page.js', module]);
      await page.close();
    });
}

// The rule's rectangles for these windows; the rule itself is tested with the Linux hosts.
const placements = [
  { query: '', width: 1000, height: 500, rect: [0, -125, 1000, 750] },
  { query: '&scaling=fit', width: 1000, height: 500, rect: [166, 0, 667, 500] },
  { query: '&scaling=stretch', width: 300, height: 400, rect: [0, 0, 300, 400] },
  { query: '&scaling=cover', width: 360, height: 740, rect: [-313, 0, 987, 740] },
];

for (const { query, width, height, rect } of placements) {
  test(`at ${width}x${height}${query ? ' with ' + query.slice(1) : ''} the meadow is placed by the rule`, async () => {
    const expected = referenceFrame(7, 300);
    const { page } = await openPage(served, '?seed=7&frames=300' + query, width, height, 300);
    const box = await page.evaluate(() => {
      const r = document.getElementById('meadow').getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    });
    assert.deepEqual(box, rect);
    const scrolls = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight]);
    assert.deepEqual(scrolls, [width, height], 'no scrollbars');

    // Each window pixel inside the picture shows the frame pixel the nearest-pixel rule gives, or
    // where the browser's own scaler rounds a pixel centre the other way, one of its neighbours;
    // each outside it is black.
    const shot = screenshotRgb(await page.screenshot({ type: 'png' }), width, height);
    const [left, top, w, h] = rect;
    const same = (at, sx, sy) => {
      const from = 3 * (Math.min(Math.max(sy, 0), frameHeight - 1) * frameWidth +
        Math.min(Math.max(sx, 0), frameWidth - 1));
      return shot[at] === expected[from] && shot[at + 1] === expected[from + 1] && shot[at + 2] === expected[from + 2];
    };
    let exact = 0;
    const wrong = [];
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const at = 3 * (y * width + x);
        const px = x - left;
        const py = y - top;
        if (px < 0 || px >= w || py < 0 || py >= h) {
          if (shot[at] || shot[at + 1] || shot[at + 2]) wrong.push([x, y]);
          continue;
        }
        const sx = Math.floor(((2 * px + 1) * frameWidth - 1) / (2 * w));
        const sy = Math.floor(((2 * py + 1) * frameHeight - 1) / (2 * h));
        if (same(at, sx, sy)) {
          ++exact;
        } else if (![-1, 0, 1].some((dy) => [-1, 0, 1].some((dx) => same(at, sx + dx, sy + dy)))) {
          wrong.push([x, y]);
        }
      }
    }
    assert.deepEqual(wrong.slice(0, 5), [], `${wrong.length} window pixels show no frame pixel near the rule's`);
    const inside = Math.max(0, Math.min(width, left + w) - Math.max(0, left)) *
      Math.max(0, Math.min(height, top + h) - Math.max(0, top));
    assert.ok(exact >= 0.9 * inside, `only ${exact} of ${inside} picture pixels exactly the rule's`);
    await page.close();
  });
}

test('a bad address says what is wrong, also opened as a file', async () => {
  const asFile = 'file://' + webFolder + '/';
  const cases = [
    { query: '?seed=abc', says: "bad value 'abc' for seed: expected a whole number 0..4294967295" },
    { query: '?max-insects=0', says: "bad value '0' for max-insects: expected a whole number 1..1000" },
    { query: '?seed=7&colour=blue', says: "unknown option 'colour'" },
  ];
  for (const { query, says } of cases) {
    const { page, requests } = await openPage(asFile, query, 800, 600);
    const shown = await page.evaluate(() => ({
      message: document.getElementById('message').innerText,
      canvas: getComputedStyle(document.getElementById('meadow')).display,
    }));
    assert.ok(shown.message.includes('Zephyrine cannot start: ' + says + '.'), shown.message);
    assert.equal(shown.canvas, 'none');
    assert.deepEqual(requests.filter((url) => !url.startsWith(asFile) && !url.startsWith('data:')), []);
    await page.close();
  }
});

test('opened as a file without a seed, the page runs and names the seed it took', async () => {
  const { page } = await openPage('file://' + webFolder + '/', '', 640, 480, 50);
  const state = await page.evaluate(() => ({ seed: window.zephyrine.seed, title: document.title }));
  assert.equal(typeof state.seed, 'number');
  assert.equal(state.title, `Zephyrine, seed ${state.seed}`);
  await page.close();
});

test('a hidden page composes nothing, and shown again it goes on at the pace without catching up', async () => {
  const { page } = await openPage(served, '?seed=7', 640, 480, 100);
  const composed = () => page.evaluate(() => window.zephyrine.composed);
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const other = await browser.newPage();
  await other.bringToFront();
  await pause(200);
  assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
  const hidden = await composed();
  await pause(2000);
  assert.equal(await composed(), hidden, 'nothing composed while hidden');
  await page.bringToFront();
  await pause(1000);
  const after = (await composed()) - hidden;
  // A second shown is about 100 frames; the two seconds hidden would have owed 200 more.
  assert.ok(after >= 50 && after <= 130, `${after} frames in the second after showing again`);
  assert.ok(await page.evaluate(() => window.zephyrine.mostInOneFrame) <= 4, 'never a burst');
  await other.close();
  await page.close();
});
