// Where a house frame's time goes in the browser: the canvas's pixel size, the WebGL
// calls per frame and the page's main thread sampled by Chrome's profiler over ten
// seconds of the autopilot's play.
//   node web/bench/profile.mjs [desktop|phone]   (DH_WEB_SITE: the built site)
import { serve, launch, open, waitForScene } from '../test/helpers.mjs';

const phone = process.argv[2] === 'phone';
const options = phone
  ? { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }
  : { viewport: { width: 1280, height: 720 } };
const { server, url } = await serve();
const browser = await launch();
const context = await browser.newContext(options);
// Every WebGL call counted by name.
await context.addInitScript(() => {
  window.dhGlCalls = {};
  for (const proto of [WebGLRenderingContext.prototype, WebGL2RenderingContext.prototype]) {
    for (const name of Object.getOwnPropertyNames(proto)) {
      const d = Object.getOwnPropertyDescriptor(proto, name);
      if (typeof d.value !== 'function') continue;
      const f = d.value;
      proto[name] = function (...args) {
        window.dhGlCalls[name] = (window.dhGlCalls[name] || 0) + 1;
        return f.apply(this, args);
      };
    }
  }
});
const page = await open(context, url + '?autopilot&scene=InGame');
await waitForScene(page, 'InGame', 60000);
await page.waitForTimeout(3000);  // past the opening fade
console.log(await page.evaluate(() => {
  const c = document.getElementById('canvas');
  const b = c.getBoundingClientRect();
  return `canvas ${c.width}x${c.height} pixels, ${b.width.toFixed(0)}x${b.height.toFixed(0)} CSS pixels, ` +
    `device pixel ratio ${devicePixelRatio}`;
}));

const cdp = await context.newCDPSession(page);
await cdp.send('Profiler.enable');
await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
await cdp.send('Profiler.start');
await page.evaluate(() => { window.dhGlCalls = {}; window.dhFrameCosts = []; });
await page.waitForTimeout(10000);
const { profile } = await cdp.send('Profiler.stop');
const { calls, costs } = await page.evaluate(() => ({
  calls: window.dhGlCalls, costs: window.dhFrameCosts.slice().sort((a, b) => a - b),
}));
console.log(`the game's part of ${costs.length} frames: median ${costs[costs.length >> 1].toFixed(1)} ms, ` +
  `p99 ${costs[Math.floor(costs.length * 0.99)].toFixed(1)} ms`);
console.log('WebGL calls a frame: ' + Object.entries(calls).sort((a, b) => b[1] - a[1])
  .map(([name, n]) => `${name} ${(n / costs.length).toFixed(1)}`).join(', '));

// Self time by function.
const nodes = new Map(profile.nodes.map((n) => [n.id, n]));
const self = new Map();
let total = 0;
profile.samples.forEach((id, i) => {
  const f = nodes.get(id).callFrame;
  const key = `${f.functionName || '(anonymous)'} ${f.url.split('/').pop()}`.trim();
  const t = profile.timeDeltas[i] || 0;
  self.set(key, (self.get(key) || 0) + t);
  total += t;
});
// A call that must answer from the GPU (SDL's renderer asks whether the light map's
// target is complete when it binds it) waits for everything drawn before: its time is the
// drawing's.
const sync = /^(checkFramebufferStatus|getError|readPixels|getParameter|finish) /;
const wait = [...self.entries()].filter(([k]) => sync.test(k + ' ')).reduce((a, [, t]) => a + t, 0);
const idle = [...self.entries()].filter(([k]) => /^\((idle|program)\)/.test(k)).reduce((a, [, t]) => a + t, 0);
const perFrame = (t) => (t / 1000 / costs.length).toFixed(1);
console.log(`a frame: ${perFrame(wait)} ms waiting for WebGL to draw, ${perFrame(total - wait - idle)} ms ` +
  `of the game's code and its WebGL calls, ${perFrame(idle)} ms idle or the browser's own`);
for (const [key, t] of [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 12))
  console.log(`${(t / 1000).toFixed(0).padStart(6)} ms ${(100 * t / total).toFixed(1).padStart(5)}%  ${key}`);
await browser.close();
server.close();
