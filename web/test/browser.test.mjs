// The browser build in Debian's Chromium: it loads to the logo and the title, the
// autopilot plays it to the end, a phone plays it by touch, a stored change outlives a
// reload, and the console shows no error along the way.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { serve, launch, open, waitForScene, digest, childAt, toPage } from './helpers.mjs';

let server, url, browser;
before(async () => {
  ({ server, url } = await serve());
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

const desktop = { viewport: { width: 1280, height: 720 } };
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

function noErrors(page) {
  assert.deepEqual(page.errors, [], 'the console showed errors');
}

// Mean difference of two pictures (0..255 a channel), both drawn at 160x90.
async function difference(page, a, b) {
  return page.evaluate(async ([a, b]) => {
    const load = (src) => new Promise((ok, fail) => {
      const img = new Image();
      img.onload = () => ok(img);
      img.onerror = fail;
      img.src = 'data:image/png;base64,' + src;
    });
    const pixels = async (src) => {
      const c = document.createElement('canvas');
      c.width = 160; c.height = 90;
      const g = c.getContext('2d');
      g.drawImage(await load(src), 0, 0, 160, 90);
      return g.getImageData(0, 0, 160, 90).data;
    };
    const [p, q] = [await pixels(a), await pixels(b)];
    let sum = 0;
    for (let i = 0; i < p.length; i += 4) for (let k = 0; k < 3; ++k) sum += Math.abs(p[i + k] - q[i + k]);
    return sum / (160 * 90 * 3);
  }, [a.toString('base64'), b.toString('base64')]);
}

test('the page loads to the logo, then the title, which looks as the native one', async () => {
  const context = await browser.newContext(desktop);
  const page = await open(context, url);
  await waitForScene(page, 'Logo');
  await waitForScene(page, 'Title', 60000);
  noErrors(page);
  await context.close();

  const titleContext = await browser.newContext(desktop);
  const title = await open(titleContext, url + '?scene=Title');
  await waitForScene(title, 'Title');
  await title.waitForTimeout(2500);  // the title's entrance has settled
  const shot = await title.locator('#canvas').screenshot();
  if (process.env.DH_NATIVE_TITLE) {
    const native = await readFile(process.env.DH_NATIVE_TITLE);
    const d = await difference(title, shot, native);
    console.log(`title against the native picture: mean difference ${d.toFixed(2)} of 255`);
    assert.ok(d <= 12, `the title differs from the native one by ${d.toFixed(2)} (at most 12)`);
  }
  noErrors(title);
  await titleContext.close();
});

test('with ?autopilot the game plays itself from the logo to the ending', { timeout: 600000 }, async () => {
  const context = await browser.newContext(desktop);
  const page = await open(context, url + '?autopilot&speed=16');
  await page.waitForFunction(() => document.title.startsWith('Duskhouse: the run ended'), null, { timeout: 540000 });
  assert.equal(await page.title(), 'Duskhouse: the run ended (0)');
  assert.ok(page.lines.some((l) => /autopilot: reached the end of InGame/.test(l)), 'the autopilot reports the end');
  noErrors(page);
  await context.close();
});

test('on a phone a tap starts the game, a drag walks the child to the flashlight, its button works', { timeout: 240000 }, async () => {
  // Landscape, as the page asks for; a touch-first device takes the phone's layouts.
  const context = await browser.newContext({ ...phone, viewport: { width: 844, height: 390 } });
  const page = await open(context, url + '?scene=Title');
  await waitForScene(page, 'Title');
  await page.waitForTimeout(2500);  // the title's entrance
  const enter = await toPage(page, 373, 387);
  await page.touchscreen.tap(enter.x, enter.y);
  await waitForScene(page, 'StartShow', 10000);
  await waitForScene(page, 'InGame', 180000);  // a first start plays the whole intro
  await page.waitForTimeout(2500);  // the opening fade
  const start = childAt(await digest(page));
  assert.ok(start, 'the child is in the house');
  assert.equal(await page.evaluate(() => Module._dh_flashlight_on()), 0, 'no flashlight yet');

  // One finger, pressed and dragged right: the touch joystick walks the child to the
  // flashlight on the rug, which it picks up.
  const cdp = await context.newCDPSession(page);
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x: p.x, y: p.y }],
  });
  const centre = await toPage(page, 640, 360);
  await touch('touchStart', centre);
  for (let i = 1; i <= 10; ++i) {
    await touch('touchMove', { x: centre.x + 6 * i, y: centre.y });
    await page.waitForTimeout(30);
  }
  await page.waitForFunction(() => Module._dh_flashlight_on() === 1, null, { timeout: 20000 });
  await touch('touchEnd', centre);
  const walked = childAt(await digest(page));
  console.log(`the drag walked the child from ${JSON.stringify(start)} to ${JSON.stringify(walked)}`);
  assert.ok(walked.x - start.x > 1, 'the child walked right');

  // The flashlight button (bottom right) switches it off, and on again.
  const button = await toPage(page, 1190, 630);
  await page.touchscreen.tap(button.x, button.y);
  await page.waitForFunction(() => Module._dh_flashlight_on() === 0, null, { timeout: 5000 });
  await page.touchscreen.tap(button.x, button.y);
  await page.waitForFunction(() => Module._dh_flashlight_on() === 1, null, { timeout: 5000 });
  noErrors(page);
  await context.close();
});

test('a stored change survives a reload', { timeout: 120000 }, async () => {
  const context = await browser.newContext(desktop);
  const page = await open(context, url + '?scene=Title');
  await waitForScene(page, 'Title');
  await page.waitForFunction(() => {
    try { return Module.FS.readFile('/save/device-id', { encoding: 'utf8' }).length > 0; } catch { return false; }
  });
  await page.waitForTimeout(1000);  // the write-through to IndexedDB
  const before = await page.evaluate(() => ({
    id: Module.FS.readFile('/save/device-id', { encoding: 'utf8' }),
    settings: Module.FS.readFile('/save/settings.json', { encoding: 'utf8' }),
  }));
  await page.reload();
  await waitForScene(page, 'Title');
  const afterReload = await page.evaluate(() => ({
    id: Module.FS.readFile('/save/device-id', { encoding: 'utf8' }),
    settings: Module.FS.readFile('/save/settings.json', { encoding: 'utf8' }),
  }));
  assert.equal(afterReload.id, before.id, 'the device id is the one stored before the reload');
  assert.equal(afterReload.settings, before.settings, 'the stored settings are those of before the reload');
  noErrors(page);
  await context.close();
});
