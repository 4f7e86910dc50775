// What both player scripts share: SWF tag bytes, the local page server and the Chromium launch.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const ruffleFolder = join(here, 'node_modules', '@ruffle-rs', 'ruffle');

// One tag: the short header for bodies below 63 bytes, the long one otherwise.
export function tagBytes(code, body) {
  const head = body.length >= 63 ? Buffer.alloc(6) : Buffer.alloc(2);
  if (body.length >= 63) { head.writeUInt16LE((code << 6) | 63, 0); head.writeUInt32LE(body.length, 2); }
  else head.writeUInt16LE((code << 6) | body.length, 0);
  return Buffer.concat([head, body]);
}

// Serves the page at "/", each movie of `movies` (path -> bytes) and Ruffle's files on 127.0.0.1
// (file:// pages cannot load the player). Resolves to {origin, close}.
export async function servePage(page, movies, name) {
  const server = createServer((req, res) => {
    const path = req.url.split('?')[0];
    if (path === '/favicon.ico') { res.writeHead(204); res.end(); return; }
    if (path === '/') { res.writeHead(200, { 'content-type': 'text/html' }); res.end(page); return; }
    if (movies.has(path)) { res.writeHead(200, { 'content-type': 'application/x-shockwave-flash' }); res.end(movies.get(path)); return; }
    if (path.startsWith('/ruffle/') && !path.includes('..')) {
      try {
        const body = readFileSync(join(ruffleFolder, path.slice('/ruffle/'.length)));
        const type = path.endsWith('.wasm') ? 'application/wasm' : path.endsWith('.js') ? 'text/javascript' : 'application/octet-stream';
        res.writeHead(200, { 'content-type': type });
        res.end(body);
        return;
      } catch { /* falls through to 404 */ }
    }
    console.error(`${name}: the page asked for ${path}, which is not served`);
    res.writeHead(404);
    res.end();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

// Debian's Chromium, headless and off the network; --no-sandbox only when running as root.
export async function launchChromium(extraArgs = []) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader', ...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: '/usr/bin/chromium', args, headless: true });
}
