// What the player scripts share: reading SWF files and tags, the local page server and the
// Chromium launch.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join, dirname } from 'node:path';
import { inflateSync } from 'node:zlib';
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

// The uncompressed bytes of an SWF file.
export function readMovie(path) {
  const file = readFileSync(path);
  const signature = file.subarray(0, 3).toString('latin1');
  if (signature === 'FWS') return file;
  if (signature === 'CWS') return Buffer.concat([Buffer.from('FWS'), file.subarray(3, 8), inflateSync(file.subarray(8))]);
  throw new Error(`${path}: not an SWF file`);
}

// Frame size in twips and where the tags start.
export function header(movie) {
  const nbits = movie[8] >> 3;
  const bits = 5 + 4 * nbits;
  const rectBytes = Math.ceil(bits / 8);
  let pos = 0;
  const field = () => {
    let v = 0;
    for (let i = 0; i < nbits; ++i, ++pos) {
      const bit = (movie[8 + (pos >> 3)] >> (7 - (pos & 7))) & 1;
      v = v * 2 + bit;
    }
    if (nbits && v >= 2 ** (nbits - 1)) v -= 2 ** nbits;
    return v;
  };
  pos = 5;
  const xmin = field(), xmax = field(), ymin = field(), ymax = field();
  return { width: Math.round((xmax - xmin) / 20), height: Math.round((ymax - ymin) / 20), tagsAt: 8 + rectBytes + 4 };
}

// A copy of the movie that reports and stops in frame n.
export function withStopAt(movie, n, tagsAt) {
  const url = Buffer.from('FSCommand:frame\0', 'latin1');
  const target = Buffer.from(`${n}\0`, 'latin1');
  const getUrl = Buffer.alloc(3);
  getUrl[0] = 0x83;
  getUrl.writeUInt16LE(url.length + target.length, 1);
  const action = tagBytes(12, Buffer.concat([getUrl, url, target, Buffer.from([0x07, 0x00])]));
  let pos = tagsAt, frame = 0;
  while (pos + 2 <= movie.length) {
    const word = movie.readUInt16LE(pos);
    const code = word >> 6;
    let length = word & 63, start = pos + 2;
    if (length === 63) { length = movie.readUInt32LE(pos + 2); start = pos + 6; }
    if (code === 1) {
      if (frame === n) {
        const out = Buffer.concat([movie.subarray(0, pos), action, movie.subarray(pos)]);
        out.writeUInt32LE(out.length, 4);
        return out;
      }
      ++frame;
    }
    if (code === 0) break;
    pos = start + length;
  }
  throw new Error(`the movie has no frame ${n} (it has ${frame})`);
}

// Serves the page at "/", each movie of `movies` (unescaped path -> bytes), each file of `files` (path ->
// {type, body}) and Ruffle's files on 127.0.0.1 (file:// pages cannot load the player). Movies go
// out as plain bytes, as a web server without SWF settings sends them. Resolves to {origin, close}.
export async function servePage(page, movies, name, files = new Map()) {
  const server = createServer((req, res) => {
    // Paths are compared as names: a page may escape any byte of a name, as the report's does.
    let path = req.url.split('?')[0];
    try { path = decodeURIComponent(path); } catch { /* a malformed escape is looked up as it is */ }
    if (path === '/favicon.ico') { res.writeHead(204); res.end(); return; }
    if (path === '/') { res.writeHead(200, { 'content-type': 'text/html' }); res.end(page); return; }
    if (files.has(path)) { res.writeHead(200, { 'content-type': files.get(path).type }); res.end(files.get(path).body); return; }
    if (movies.has(path)) { res.writeHead(200, { 'content-type': 'application/octet-stream' }); res.end(movies.get(path)); return; }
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

// Opens the served page in a new tab (browser context options as given), runs work(tab) and ends
// the process: 1 when work threw or the page logged an error other than Ruffle's note on tag 25,
// else 0. The browser and the server are closed on every way out.
export async function runPage(name, server, browser, contextOptions, work) {
  const errors = [];
  let failed = false;
  try {
    const tab = await (await browser.newContext(contextOptions)).newPage();
    tab.on('console', (m) => {
      if (m.type() === 'error' && !/Unknown tag code: 25\b/.test(m.text())) errors.push(m.text());
    });
    tab.on('pageerror', (e) => errors.push(String(e)));
    await tab.goto(server.origin + '/');
    await work(tab);
  } catch (e) {
    console.error(`${name}: ${e.message}`);
    failed = true;
  } finally {
    await browser.close();
    server.close();
  }
  for (const e of errors) console.error(`page error: ${e}`);
  process.exit(failed || errors.length ? 1 : 0);
}
