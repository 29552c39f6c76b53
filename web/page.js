// The page: loads the module this browser runs, starts the run from the address's query string,
// composes at the saver's pace on each display frame and puts only what changed on the canvas.
// Everything it loads is one of the page's own files; the module asks for nothing else.
'use strict';

(function () {
  const frameWidth = 640;
  const frameHeight = 480;
  const canvas = document.getElementById('meadow');
  const rate = document.getElementById('rate');
  const message = document.getElementById('message');

  // What a test or a curious reader can look at: the seed, and what composing and showing cost.
  const state = (window.zephyrine = {
    ready: false,
    error: null,
    seed: null,
    module: null,
    composed: 0,
    mostInOneFrame: 0,
    composeMs: 0,
    shown: 0,
    showMs: 0,
  });

  function fail(text) {
    state.error = text;
    canvas.style.display = 'none';
    message.textContent = '';
    const title = document.createElement('p');
    title.textContent = 'Zephyrine cannot start: ' + text + '.';
    const help = document.createElement('p');
    help.innerHTML = 'The address takes <code>seed</code> (0..4294967295), <code>max-insects</code> ' +
      '(1..1000), <code>frames</code> (stop after that frame), <code>fps</code> (show the frame rate) and ' +
      '<code>scaling</code> (<code>cover</code>, <code>fit</code> or <code>stretch</code>), for instance ' +
      '<code>?seed=7&amp;max-insects=10&amp;fps</code>.';
    message.append(title, help);
    message.style.display = 'block';
    document.title = 'Zephyrine: ' + text;
  }

  // A function returning a v128: valid only where the engine has WebAssembly SIMD.
  const simdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 8, 1, 6,
    0, 65, 0, 253, 15, 11]);

  function loadScript(name) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = name;
      script.onload = resolve;
      script.onerror = () => reject(new Error('the page\'s file ' + name + ' is missing'));
      document.head.append(script);
    });
  }

  function start(module) {
    const started = module.ccall('webStart', 'number', ['string'], [location.search]);
    if (!started) {
      fail(module.UTF8ToString(module._webError()));
      return;
    }
    const seed = module._webSeed() >>> 0;
    state.seed = seed;
    state.module = module;
    console.log('Zephyrine: seed ' + seed + ' (?seed=' + seed + ' shows this run again)');
    document.title = 'Zephyrine, seed ' + seed;

    const context = canvas.getContext('2d', { alpha: false });
    // A view of the frame in the module's memory, which never grows, so the view stays valid.
    const image = new ImageData(new Uint8ClampedArray(module.HEAPU8.buffer, module._webPixels(),
      frameWidth * frameHeight * 4), frameWidth, frameHeight);

    // The picture's place by the Linux program's rule, in device pixels, so that a 640x480
    // window at any zoom shows each frame pixel on one screen pixel.
    function place() {
      const ratio = window.devicePixelRatio || 1;
      const width = Math.round(window.innerWidth * ratio);
      const height = Math.round(window.innerHeight * ratio);
      const at = module._webPlace(width, height) >> 2;
      const [x, y, w, h] = module.HEAP32.subarray(at, at + 4);
      canvas.style.left = x / ratio + 'px';
      canvas.style.top = y / ratio + 'px';
      canvas.style.width = w / ratio + 'px';
      canvas.style.height = h / ratio + 'px';
      module._webRedrawAll();
    }
    window.addEventListener('resize', place);
    document.addEventListener('fullscreenchange', place);
    place();
    canvas.style.display = 'block';

    const showsRate = module._webShowsRate() !== 0;
    if (showsRate) rate.style.display = 'block';
    let rateStart = performance.now();
    let rateComposed = 0;
    let rateShown = 0;

    function frame(now) {
      const composeStart = performance.now();
      const composed = module._webTick(now);
      const showStart = performance.now();
      const count = module._webPresent();
      if (count > 0) {
        const at = module._webRects() >> 2;
        const rects = module.HEAP32.subarray(at, at + 4 * count);
        for (let i = 0; i < 4 * count; i += 4) {
          context.putImageData(image, 0, 0, rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
        }
      }
      const end = performance.now();
      state.composed += composed;
      state.mostInOneFrame = Math.max(state.mostInOneFrame, composed);
      state.composeMs += showStart - composeStart;
      if (count > 0) {
        state.shown += 1;
        state.showMs += end - showStart;
      }
      if (showsRate && end - rateStart >= 1000) {
        const seconds = (end - rateStart) / 1000;
        rate.textContent = ((state.composed - rateComposed) / seconds).toFixed(1) + ' FPS, ' +
          ((state.shown - rateShown) / seconds).toFixed(1) + ' shown';
        rateStart = end;
        rateComposed = state.composed;
        rateShown = state.shown;
      }
      requestAnimationFrame(frame);
    }
    // A hidden page gets no animation frames, so nothing is composed; the time it was hidden
    // is not owed when it shows again, and the run goes on where it stood.
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) module._webPause();
    });
    requestAnimationFrame(frame);
    state.ready = true;
  }

  // Full screen on a click or a key; Escape leaves it (the browser's own way out, too).
  function toggleFullscreen(event) {
    if (event.type === 'keydown' && event.key === 'Escape') {
      if (document.fullscreenElement) document.exitFullscreen();
      return;
    }
    if (!document.fullscreenElement && document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }
  document.addEventListener('click', toggleFullscreen);
  document.addEventListener('keydown', toggleFullscreen);

  if (typeof WebAssembly !== 'object') {
    fail('this browser does not run WebAssembly');
    return;
  }
  const name = WebAssembly.validate(simdProbe) ? 'zephyrine-simd.js' : 'zephyrine-scalar.js';
  loadScript(name)
    .then(() => window.createZephyrine())
    .then(start)
    .catch((error) => fail(error.message || String(error)));
})();
