// The pictures of docs/web.md: the title and the house in a desktop window and in a
// phone's viewport (landscape, and held upright with the rotate hint).
//   DH_WEB_SITE=build/web node web/bench/screenshots.mjs docs/web
import { mkdir } from 'node:fs/promises';
import { serve, launch, open, waitForScene } from '../test/helpers.mjs';

const out = process.argv[2] || 'docs/web';
await mkdir(out, { recursive: true });
const { server, url } = await serve();
const browser = await launch();
const phone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const shots = [
  ['title-desktop', { viewport: { width: 1280, height: 720 } }, 'Title'],
  ['house-desktop', { viewport: { width: 1280, height: 720 } }, 'InGame'],
  ['title-phone', { ...phone, viewport: { width: 844, height: 390 } }, 'Title'],
  ['house-phone', { ...phone, viewport: { width: 844, height: 390 } }, 'InGame'],
  ['phone-upright', { ...phone, viewport: { width: 390, height: 844 } }, 'Title'],
];
for (const [name, options, scene] of shots) {
  const context = await browser.newContext(options);
  const page = await open(context, `${url}?scene=${scene}`);
  await waitForScene(page, scene, 60000);
  await page.waitForTimeout(3500);
  await page.screenshot({ path: `${out}/${name}.png`, scale: 'css' });
  console.log(`${out}/${name}.png${page.errors.length ? ' (console errors: ' + page.errors.join('; ') + ')' : ''}`);
  await context.close();
}
await browser.close();
server.close();
