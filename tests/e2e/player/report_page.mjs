// Opens the export report's page as a visitor's browser does, with Ruffle's page script loaded
// beside the page's own player script, and waits until the movie that the page writes plays.
//   node report_page.mjs FOLDER PAGE MOVIE FRAME OUT.png
// FOLDER holds what the export wrote: the page, Plyrix.js and the movie. A copy of the movie
// reports and stops in frame FRAME (0-based); the player element is then saved as OUT.png.
// Prints {"element": tag name of the player, "frame": the reported frame} on stdout; any console
// error of the page other than Ruffle's note on tag 25 fails the run.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { header, launchChromium, readMovie, runPage, servePage, withStopAt } from './harness.mjs';

const [folder, pageName, movieName, frameArg, outPng] = process.argv.slice(2);
const frame = Number(frameArg);
if (!folder || !pageName || !movieName || !Number.isInteger(frame) || frame < 0 || !outPng) {
  console.error('usage: node report_page.mjs FOLDER PAGE MOVIE FRAME OUT.png');
  process.exit(2);
}

// Ruffle's own page script goes in first, as a site that offers the player adds it. The player
// is pinned to whole pixels (the report's text above it would place it between two), so that
// its shot lines up with a render of the frame.
const ruffle = `<style>ruffle-object, ruffle-embed { position: fixed; left: 0; top: 0 }</style>
<script>window.RufflePlayer = { config: { autoplay: 'on', unmuteOverlay: 'hidden',
  splashScreen: false, letterbox: 'off', allowScriptAccess: true, contextMenu: 'off' } };</script>
<script src="/ruffle/ruffle.js"></script>`;
const report = readFileSync(join(folder, pageName), 'latin1');
const headAt = report.search(/<head>/i);
if (headAt < 0) { console.error(`report_page.mjs: ${pageName} has no head`); process.exit(1); }
const page = report.slice(0, headAt + 6) + ruffle + report.slice(headAt + 6);

const movie = readMovie(join(folder, movieName));
const { tagsAt } = header(movie);
const movies = new Map([['/' + movieName, withStopAt(movie, frame, tagsAt)]]);
const files = new Map([['/Plyrix.js', { type: 'text/javascript', body: readFileSync(join(folder, 'Plyrix.js')) }]]);
const server = await servePage(page, movies, 'report_page.mjs', files);

const browser = await launchChromium();
await runPage('report_page.mjs', server, browser, { deviceScaleFactor: 1 }, async (tab) => {
  // The polyfill puts its player where the page's markup was; the movie then reports its frame.
  const shown = await tab.evaluate(() => new Promise((resolve, reject) => {
    const started = Date.now();
    const look = () => {
      const player = document.querySelector('ruffle-object, ruffle-embed');
      if (player) {
        player.id = 'player';
        player.onFSCommand = (command, args) => {
          if (command !== 'frame') return false;
          requestAnimationFrame(() => requestAnimationFrame(() => resolve({ element: player.tagName.toLowerCase(), frame: args })));
          return true;
        };
        return;
      }
      if (Date.now() - started > 20000) reject(new Error('no player took the page\'s movie'));
      else setTimeout(look, 10);
    };
    look();
  }));
  if (String(shown.frame) !== String(frame)) throw new Error(`the player reported frame ${shown.frame}, not ${frame}`);
  writeFileSync(outPng, await tab.locator('#player').screenshot({ timeout: 20000 }));
  console.log(JSON.stringify(shown));
});
