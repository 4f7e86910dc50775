// Plays an SWF movie in Ruffle inside headless Chromium and records what the player sends to its
// audio output, with the audio clock's time at which each frame was shown.
//   node sound_capture.mjs MOVIE.swf OUT.json
// A copy of the movie gets in every frame a DoAction that sends FSCommand "frame" with the
// frame's index (and Stop in the last). The page taps the audio context's destination: every
// node Ruffle connects there also feeds a recorder. OUT.json: {rate, start (audio time of the
// first recorded sample), frames: {index: audio time}, left: [samples of channel 0]}.
// Console errors of the page fail it (Ruffle's note about tag 25 is expected and ignored).
import { readFileSync, writeFileSync } from 'node:fs';
import { launchChromium, runPage, servePage, tagBytes } from './harness.mjs';

const [moviePath, outPath] = process.argv.slice(2);
if (!moviePath || !outPath) {
  console.error('usage: node sound_capture.mjs MOVIE.swf OUT.json');
  process.exit(2);
}

function reportAction(n, stop) {
  const url = Buffer.from('FSCommand:frame\0', 'latin1');
  const target = Buffer.from(`${n}\0`, 'latin1');
  const getUrl = Buffer.alloc(3);
  getUrl[0] = 0x83;
  getUrl.writeUInt16LE(url.length + target.length, 1);
  return tagBytes(12, Buffer.concat([getUrl, url, target, Buffer.from(stop ? [0x07, 0x00] : [0x00])]));
}

// The movie's frames each report themselves; the last one also stops.
function withReports(movie) {
  if (movie.subarray(0, 3).toString('latin1') !== 'FWS') throw new Error(`${moviePath}: not an uncompressed SWF file`);
  const frameCount = movie.readUInt16LE(8 + Math.ceil((5 + 4 * (movie[8] >> 3)) / 8) + 2);
  let pos = 8 + Math.ceil((5 + 4 * (movie[8] >> 3)) / 8) + 4, frame = 0;
  const parts = [movie.subarray(0, pos)];
  while (pos + 2 <= movie.length) {
    const word = movie.readUInt16LE(pos);
    const code = word >> 6;
    let length = word & 63, start = pos + 2;
    if (length === 63) { length = movie.readUInt32LE(pos + 2); start = pos + 6; }
    if (code === 1) parts.push(reportAction(frame, frame === frameCount - 1)), ++frame;
    parts.push(movie.subarray(pos, start + length));
    pos = start + length;
    if (code === 0) break;
  }
  const out = Buffer.concat(parts);
  out.writeUInt32LE(out.length, 4);
  return { out, frameCount };
}

const { out: copy, frameCount } = withReports(readFileSync(moviePath));
const page = `<!doctype html><html><head><script>
// Before Ruffle: whatever reaches the destination also reaches a recorder.
window.recording = { rate: 0, start: -1, left: [], frames: {} };
const RealContext = window.AudioContext;
const realDestination = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'destination').get;
window.AudioContext = class extends RealContext {
  constructor(options) {
    super(options);
    const destination = realDestination.call(this);
    this.tap = this.createGain();
    const recorder = this.createScriptProcessor(4096, 2, 2);
    this.tap.connect(destination);
    this.tap.connect(recorder);
    recorder.connect(destination);  // a processor only runs when connected; its output is silence
    window.recording.rate = this.sampleRate;
    window.audioContext = this;
    recorder.onaudioprocess = (e) => {
      if (window.recording.start < 0) window.recording.start = e.playbackTime;
      const data = e.inputBuffer.getChannelData(0);
      for (let i = 0; i < data.length; ++i) window.recording.left.push(data[i]);
    };
  }
  get destination() { return this.tap; }
};
</script><script src="/ruffle/ruffle.js"></script></head><body><div id="host"></div><script>
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = { autoplay: 'on', unmuteOverlay: 'hidden', splashScreen: false, letterbox: 'off',
                               allowScriptAccess: true, contextMenu: 'off' };
window.play = (url, last) => new Promise((resolve) => {
  const player = window.RufflePlayer.newest().createPlayer();
  player.id = 'player';
  player.onFSCommand = (command, args) => {
    if (command !== 'frame') return false;
    window.recording.frames[args] = window.audioContext ? window.audioContext.currentTime : -1;
    if (Number(args) === last) setTimeout(resolve, 1500);  // the sound still playing ahead of the last frame
    return true;
  };
  document.getElementById('host').replaceChildren(player);
  player.ruffle().load({ url });
});
</script></body></html>`;

const server = await servePage(page, new Map([['/movie.swf', copy]]), 'sound_capture.mjs');
const browser = await launchChromium(['--autoplay-policy=no-user-gesture-required']);
await runPage('sound_capture.mjs', server, browser, {}, async (tab) => {
  await tab.evaluate(([url, last]) => window.play(url, last), ['/movie.swf', frameCount - 1]);
  const recording = await tab.evaluate(() => window.recording);
  writeFileSync(outPath, JSON.stringify(recording));
});
