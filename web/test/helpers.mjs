// What every browser test shares: the site served on 127.0.0.1, Debian's Chromium
// driven by playwright-core, and the page's console watched for errors.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { extname, join, normalize, resolve, delimiter } from 'node:path';
import { chromium } from 'playwright-core';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.svg': 'image/svg+xml', '.png': 'image/png',
};

export const site = resolve(process.env.DH_WEB_SITE || 'build/web');

// A static server of the site, on a free port of 127.0.0.1.
export async function serve() {
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    const file = normalize(join(site, path === '/' ? 'index.html' : path));
    if (!file.startsWith(site)) {
      res.writeHead(403).end();
      return;
    }
    try {
      if (!(await stat(file)).isFile()) throw new Error('not a file');
      res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
      res.end(await readFile(file));
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// Chromium as found on PATH (or DH_CHROMIUM): never a browser of Playwright's own.
export function chromiumPath() {
  if (process.env.DH_CHROMIUM) return process.env.DH_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    const p = join(dir, 'chromium');
    if (existsSync(p)) return p;
  }
  throw new Error('chromium is not on PATH (Debian: apt-get install chromium)');
}

export async function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [
      '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-quic', '--autoplay-policy=no-user-gesture-required',
    ],
  });
}

// A page whose console errors, uncaught exceptions, failed requests and requests to
// anywhere but its own server are kept, to be checked at the end.
export async function open(context, url) {
  const page = await context.newPage();
  page.errors = [];
  page.lines = [];
  const home = new URL(url).origin;
  page.on('request', (r) => {
    const to = new URL(r.url());
    if (to.origin !== home && to.protocol !== 'data:' && to.protocol !== 'blob:') page.errors.push(`sent away: ${r.url()}`);
  });
  page.on('console', (m) => {
    page.lines.push(m.text());
    if (m.type() === 'error') page.errors.push(`console: ${m.text()} (${m.location().url || 'the page'})`);
  });
  page.on('pageerror', (e) => page.errors.push(`page: ${e.message}`));
  page.on('response', (r) => { if (r.status() >= 400) page.errors.push(`${r.status()}: ${r.url()}`); });
  await page.goto(url);
  return page;
}

export async function waitForScene(page, name, timeout = 30000) {
  await page.waitForFunction((n) => document.body.dataset.scene === n, name, { timeout });
}

export async function digest(page) {
  return page.evaluate(() => Module.UTF8ToString(Module._dh_digest()));
}

// The child's place from the digest ("child=x,y").
export function childAt(line) {
  const m = /child=(-?[\d.]+),(-?[\d.]+)/.exec(line);
  return m ? { x: Number(m[1]), y: Number(m[2]) } : null;
}

// A point of the game's 1280x720 screen, in the page's CSS pixels.
export async function toPage(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return { x: r.left + (x * r.width) / 1280, y: r.top + (y * r.height) / 720 };
}
