// Shows chosen frames of an SWF movie in Ruffle inside headless Chromium and saves each as a PNG.
//   node capture.mjs MOVIE.swf OUT_FOLDER FRAME...      (frames 0-based)
// For frame N a copy of the movie gets, in frame N, a DoAction that sends FSCommand "frame" and
// stops; the page waits for that command and two animation frames, then screenshots the player.
// Writes OUT_FOLDER/frame-N.png; prints every console error of the page to stderr and exits 1
// when there was one (Ruffle's note about tag 25 is expected and ignored).
import { writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { header, launchChromium, readMovie, runPage, servePage, withStopAt } from './harness.mjs';

const [moviePath, outFolder, ...frameArgs] = process.argv.slice(2);
if (!moviePath || !outFolder || frameArgs.length === 0) {
  console.error('usage: node capture.mjs MOVIE.swf OUT_FOLDER FRAME...');
  process.exit(2);
}
const frames = frameArgs.map((f) => {
  const n = Number(f);
  if (!Number.isInteger(n) || n < 0) { console.error(`capture.mjs: not a frame number: ${f}`); process.exit(2); }
  return n;
});

const movie = readMovie(moviePath);
const { width, height, tagsAt } = header(movie);
const copies = new Map(frames.map((n) => [`/frame-${n}.swf`, withStopAt(movie, n, tagsAt)]));
const page = `<!doctype html><html><head><style>html,body{margin:0;background:#808080}</style>
<script src="/ruffle/ruffle.js"></script></head><body><div id="host"></div><script>
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = { autoplay: 'on', unmuteOverlay: 'hidden', splashScreen: false, letterbox: 'off',
                               allowScriptAccess: true, contextMenu: 'off' };
window.showFrame = (url) => new Promise((resolve) => {
  const ruffle = window.RufflePlayer.newest();
  const player = ruffle.createPlayer();
  player.id = 'player';
  player.style.width = '${width}px';
  player.style.height = '${height}px';
  player.onFSCommand = (command, args) => {
    if (command !== 'frame') return false;
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(args)));
    return true;
  };
  const host = document.getElementById('host');
  host.replaceChildren(player);
  player.ruffle().load({ url });
});
</script></body></html>`;

const server = await servePage(page, copies, 'capture.mjs');
const browser = await launchChromium();
await runPage('capture.mjs', server, browser,
              { viewport: { width: width + 40, height: height + 40 }, deviceScaleFactor: 1 }, async (tab) => {
  mkdirSync(outFolder, { recursive: true });
  for (const n of frames) {
    const shown = await tab.evaluate((url) => window.showFrame(url), `/frame-${n}.swf`);
    if (String(shown) !== String(n)) throw new Error(`the player reported frame ${shown}, not ${n}`);
    const shot = await tab.locator('#player').screenshot({ timeout: 20000 });
    writeFileSync(join(outFolder, `frame-${n}.png`), shot);
  }
});
