// What composing and showing a frame cost in the page in headless chromium, with each module,
// next to native composeFrame of the same run in the same sitting; ratios on the last lines.
// Composing is timed twice: back to back from the start (the caches warm, as the native loop
// has them; the median of five passes, as the native figure is), and live at the saver's pace, where the browser's own work between two frames
// leaves the caches cold (as in zephyrine-bench's composeFrameColdCaches).
//   node page_bench.js WEB_FOLDER COMPOSE_TIMING [FRAMES]
'use strict';

const { execFileSync } = require('node:child_process');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const [webFolder, composeTiming, framesArg] = process.argv.slice(2);
const seed = 7;
const frames = Number(framesArg || 3000);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function inChromium(browser, withoutSimd) {
  const url = `file://${path.resolve(webFolder)}/index.html?seed=${seed}`;
  const open = async (query, driven) => {
    const page = await browser.newPage();
    if (withoutSimd) await page.evaluateOnNewDocument(() => { WebAssembly.validate = () => false; });
    // Driven by the benchmark alone: the page's own display frames never come.
    if (driven) await page.evaluateOnNewDocument(() => { window.requestAnimationFrame = () => 0; });
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(url + query);
    await page.waitForFunction('window.zephyrine && window.zephyrine.ready');
    return page;
  };
  // Back to back: the first `frames` frames in one call, between display frames, each a pacer
  // period after the one before. performance.now() is coarse (0.1 ms), so only the sum is read.
  // The median of a few fresh pages, since one pass is short beside a busy machine's noise.
  const passes = [];
  for (let pass = 0; pass < 5; ++pass) {
    const warmPage = await open('', true);
    passes.push(await warmPage.evaluate((count) => {
      const m = window.zephyrine.module;
      if (m._webComposedFrames() !== 0) return NaN;
      let t = performance.now();
      const start = performance.now();
      while (m._webComposedFrames() < count) m._webTick((t += 10));
      return (performance.now() - start) / count;
    }, frames));
    await warmPage.close();
  }
  const warm = median(passes);

  const livePage = await open(`&frames=${frames}`, false);
  await livePage.waitForFunction(`window.zephyrine.composed >= ${frames}`,
    { timeout: frames * 20 + 30000, polling: 200 });
  const s = await livePage.evaluate(() => ({ ...window.zephyrine, module: undefined }));
  await livePage.close();
  return { warm, composeMs: s.composeMs / s.composed, showMs: s.showMs / s.shown, shown: s.shown };
}

(async () => {
  const nativeRuns = [];
  for (let run = 0; run < 5; ++run) {
    nativeRuns.push(execFileSync(composeTiming, [String(seed), String(frames)]).toString().trim().split('\n')
      .map((line) => line.split(' ')));
  }
  const native = Object.fromEntries(nativeRuns[0].map(([name], i) =>
    [name, median(nativeRuns.map((lines) => Number(lines[i][1])))]));
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox'] });
  const simd = await inChromium(browser, false);
  const scalar = await inChromium(browser, true);
  await browser.close();

  const ms = (v) => v.toFixed(4) + ' ms';
  console.log(`seed ${seed}, ${frames} frames, a 1280x720 window`);
  for (const [name, v] of [['SIMD module', simd], ['module without SIMD', scalar]]) {
    console.log(`chromium, ${name}: ${ms(v.warm)} per composed frame back to back, ${ms(v.composeMs)} live; ` +
      `${ms(v.showMs)} per shown frame (${v.shown} shown: the changed parts converted and put)`);
  }
  for (const [name, v] of Object.entries(native)) console.log(`native composeFrame, ${name} fills: ${ms(v)}`);
  const ratio = (a, b) => (a / b).toFixed(2);
  if (native.ssse3) console.log(`ratio SIMD module / native ssse3, back to back: ${ratio(simd.warm, native.ssse3)}`);
  console.log(`ratio module without SIMD / native scalar, back to back: ${ratio(scalar.warm, native.scalar)}`);
  console.log(`ratio SIMD module live / back to back: ${ratio(simd.composeMs, simd.warm)}`);
  console.log(`ratio shown / composed frame, SIMD module live: ${ratio(simd.showMs, simd.composeMs)}`);
})();
