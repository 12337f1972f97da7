// The browser build in Debian's Chromium: it loads to the logo and the title, the
// autopilot plays it to the end, a phone plays it by touch, what the settings screen
// changes outlives a reload, and along the way the console shows no error and nothing is
// sent anywhere but the page's own server.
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
  assert.deepEqual(page.errors, [], 'the console showed errors, or a request failed or went away');
}

// Mean difference of two pictures (0..255 a channel), both drawn at 160x90, or only the
// part AREA of the game's 1280x720 screen ([x, y, width, height]) at half its size.
async function difference(page, a, b, area = [0, 0, 1280, 720]) {
  return page.evaluate(async ([a, b, area]) => {
    const load = (src) => new Promise((ok, fail) => {
      const img = new Image();
      img.onload = () => ok(img);
      img.onerror = fail;
      img.src = 'data:image/png;base64,' + src;
    });
    const full = area[2] === 1280 && area[3] === 720;
    const w = full ? 160 : area[2] / 2, h = full ? 90 : area[3] / 2;
    const pixels = async (src) => {
      const img = await load(src);
      const c = document.createElement('canvas');
      c.width = w; c.height = h;
      const g = c.getContext('2d');
      const sx = img.width / 1280, sy = img.height / 720;
      g.drawImage(img, area[0] * sx, area[1] * sy, area[2] * sx, area[3] * sy, 0, 0, w, h);
      return g.getImageData(0, 0, w, h).data;
    };
    const [p, q] = [await pixels(a), await pixels(b)];
    let sum = 0;
    for (let i = 0; i < p.length; i += 4) for (let k = 0; k < 3; ++k) sum += Math.abs(p[i + k] - q[i + k]);
    return sum / (w * h * 3);
  }, [a.toString('base64'), b.toString('base64'), area]);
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

// What the browser keeps of the save folder: the stored settings as IndexedDB holds them
// (the game's in-memory copy may be ahead of it), or null.
async function storedSettings(page) {
  return page.evaluate(() => new Promise((done) => {
    const open = indexedDB.open('/save');
    open.onerror = () => done(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return done(null);
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/save/settings.json');
      get.onerror = () => done(null);
      get.onsuccess = () => {
        const file = get.result;
        done(file && file.contents ? JSON.parse(new TextDecoder().decode(file.contents)).values : null);
      };
    };
  }));
}

// A key pressed as a player would: held for a few frames, then a few frames' pause.
async function press(page, key, times = 1) {
  for (let i = 0; i < times; ++i) {
    await page.keyboard.press(key, { delay: 100 });
    await page.waitForTimeout(100);
  }
}

async function titleShot(page) {
  await waitForScene(page, 'Title');
  await page.waitForTimeout(2500);  // the title's entrance has settled
  return page.locator('#canvas').screenshot();
}

test('the language and the music volume chosen in the settings, and the progress, survive a reload', { timeout: 180000 }, async () => {
  const context = await browser.newContext(desktop);
  const page = await open(context, url + '?scene=Title');
  await titleShot(page);

  // Down shows the focus on Start, Down moves it to Settings, Enter opens them. There the
  // first Down shows the focus on the shadow switch, seven more reach the music slider,
  // three Lefts take it from 1 to 0.7, six Downs reach Japanese, Enter chooses it.
  await press(page, 'ArrowDown', 2);
  await press(page, 'Enter');
  await page.waitForTimeout(500);  // the settings fade in
  await press(page, 'ArrowDown', 8);
  await press(page, 'ArrowLeft', 3);
  await press(page, 'ArrowDown', 6);
  await press(page, 'Enter');
  await press(page, 'Escape');
  let stored = null;
  for (let i = 0; i < 50 && !(stored && stored.Language && stored.Language.i === 2); ++i) {
    await page.waitForTimeout(100);
    stored = await storedSettings(page);
  }
  assert.deepEqual(stored?.Language, { i: 2 }, 'the browser keeps Japanese');
  assert.ok(Math.abs(stored.volumeBGM.f - 0.7) < 1e-4, `the browser keeps the music at 0.7 (${JSON.stringify(stored.volumeBGM)})`);

  await page.reload();
  const shot = await titleShot(page);
  if (process.env.DH_NATIVE_TITLE && process.env.DH_NATIVE_TITLE_JA) {
    // The tagline, the buttons and the key hints: where the languages differ.
    const words = [160, 220, 480, 480];
    const ja = await difference(page, shot, await readFile(process.env.DH_NATIVE_TITLE_JA), words);
    const en = await difference(page, shot, await readFile(process.env.DH_NATIVE_TITLE), words);
    console.log(`the title after the reload against the native Japanese one: ${ja.toFixed(2)}, the English one: ${en.toFixed(2)}`);
    assert.ok(ja <= 12 && ja < en / 2, `the title is drawn in Japanese after the reload (${ja.toFixed(2)} against ${en.toFixed(2)})`);
  }
  const kept = await page.evaluate(() => JSON.parse(Module.FS.readFile('/save/settings.json', { encoding: 'utf8' })).values);
  assert.deepEqual(kept.Language, { i: 2 }, 'the game reads Japanese back');
  assert.ok(Math.abs(kept.volumeBGM.f - 0.7) < 1e-4, 'the game reads the music volume back');

  // Progress: a game played once lets the intro be skipped after a reload.
  await page.goto(url + '?scene=InGame');
  await waitForScene(page, 'InGame', 60000);
  for (let i = 0; i < 50 && (await storedSettings(page))?.gameCount?.i !== 1; ++i) await page.waitForTimeout(100);
  await page.goto(url + '?scene=Title');
  await titleShot(page);
  await press(page, 'ArrowDown');
  await press(page, 'Enter');
  await waitForScene(page, 'StartShow', 10000);
  await page.waitForTimeout(1000);
  await press(page, 'Enter');
  await waitForScene(page, 'InGame', 10000);  // the whole intro takes 21 s
  noErrors(page);
  await context.close();
});
