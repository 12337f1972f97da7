// The browser build's targets, measured from the page in headless Chromium: the time
// from loading the page to the logo's first frame, and the frame times in the house over
// a minute of the autopilot's play, at 1280x720 and in a phone's viewport. Prints one line
// a figure; scripts/web --bench runs it.
import { serve, launch, open, waitForScene } from '../test/helpers.mjs';

const seconds = Number(process.env.DH_BENCH_SECONDS || 60);
const { server, url } = await serve();
const browser = await launch();

function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

const loads = [];
for (let i = 0; i < 5; ++i) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await open(context, url);
  await waitForScene(page, 'Logo', 60000);
  loads.push(await page.evaluate(() => window.dhSceneAt.Logo));
  await context.close();
}
loads.sort((a, b) => a - b);
console.log(`load to the logo's first frame: median ${quantile(loads, 0.5).toFixed(0)} ms, ` +
  `worst ${loads[loads.length - 1].toFixed(0)} ms (5 loads)`);

const viewports = {
  'desktop 1280x720': { viewport: { width: 1280, height: 720 } },
  'phone 844x390 at 3x, touch': { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  // Held upright the page asks to turn the phone, and the game runs on under the hint.
  'phone 390x844 at 3x, touch, upright': { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
};
for (const [name, options] of Object.entries(viewports)) {
  const context = await browser.newContext(options);
  const page = await open(context, url + '?autopilot&scene=InGame');
  await waitForScene(page, 'InGame', 60000);
  await page.waitForTimeout(3000);  // past the opening fade
  // The interval between animation frames (what a player sees), and what the game's own
  // frame cost of it.
  const { frames, costs } = await page.evaluate((ms) => new Promise((done) => {
    const out = [];
    window.dhFrameCosts = [];
    let last = performance.now();
    const end = last + ms;
    // The time each frame is delivered, not the frame's timestamp: Chrome stamps frames
    // on its 60 Hz grid even when one comes late.
    const tick = () => {
      const now = performance.now();
      out.push(now - last);
      last = now;
      if (now < end && document.body.dataset.scene === 'InGame') requestAnimationFrame(tick);
      else done({ frames: out, costs: window.dhFrameCosts });
    };
    requestAnimationFrame(tick);
  }), seconds * 1000);
  frames.sort((a, b) => a - b);
  costs.sort((a, b) => a - b);
  console.log(`frames in the house, ${name}: median ${quantile(frames, 0.5).toFixed(1)} ms, ` +
    `p99 ${quantile(frames, 0.99).toFixed(1)} ms over ${frames.length} frames ` +
    `(${(frames.length / seconds).toFixed(1)} a second); ` +
    `the game's part: median ${quantile(costs, 0.5).toFixed(1)} ms, p99 ${quantile(costs, 0.99).toFixed(1)} ms`);
  if (page.errors.length) console.log(`  console errors: ${page.errors.join('; ')}`);
  await context.close();
}
await browser.close();
server.close();
