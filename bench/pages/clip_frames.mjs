// The guide presentation's work per animation frame: with Chromium's CPU slowed 4 times, the
// main thread's script, style and layout time per frame while each chapter plays, against the
// frame interval of an idle page measured in the same run. Goal: at most 0.25 of it.
//   node bench/pages/clip_frames.mjs [chapter ...]
import { builtFile } from '../../tests/pages/support/built_files.mjs';
import { launch, newPage } from '../../tests/pages/support/browser.mjs';

const SLOWDOWN = 4;
const GOAL = 0.25;
const DURATIONS = { freeze: 12400, magic: 8000, cover: 8400, mask: 9400, fix: 8800, 'copy-text': 9200, save: 7600,
  record: 13000, ask: 9800, voice: 10000, translate: 7800, search: 7800, languages: 9600, settings: 9800 };
const wanted = process.argv.slice(2);
const chapters = Object.keys(DURATIONS).filter((id) => !wanted.length || wanted.includes(id));

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

async function slowed(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: SLOWDOWN });
  await cdp.send('Performance.enable');
  return cdp;
}
async function mainThread(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  const value = (name) => metrics.find((m) => m.name === name).value;
  return value('ScriptDuration') + value('RecalcStyleDuration') + value('LayoutDuration');
}

const browser = await launch();
try {
  // The reference: how often an idle page gets an animation frame, with the same slowdown.
  const idle = await newPage(browser, { viewport: { width: 1116, height: 700 } });
  await slowed(idle);
  await idle.setContent('<p>idle</p>');
  const intervals = await idle.evaluate(() => new Promise((resolve) => {
    const seen = [];
    let last = null;
    const step = (now) => {
      if (last !== null) seen.push(now - last);
      last = now;
      if (seen.length < 180) requestAnimationFrame(step);
      else resolve(seen);
    };
    requestAnimationFrame(step);
  }));
  const reference = median(intervals);
  await idle.close();

  // What any animation costs here: one rectangle moved each frame, with the same slowdown.
  // Not the goal's reference; it shows how much of a chapter's figure the machine's own
  // floor (and its load) makes.
  const floorPage = await newPage(browser, { viewport: { width: 1116, height: 700 } });
  const floorCdp = await slowed(floorPage);
  await floorPage.setContent(`<svg viewBox="0 0 800 450" width="800" height="450"><rect id="r" width="20" height="20"/></svg>
    <script>window.__frames = 0; (function step() { window.__frames++;
      document.getElementById('r').setAttribute('transform', 'translate(' + (window.__frames % 700) + ' 10)');
      requestAnimationFrame(step); })();</script>`);
  await sleep(300);
  const floorStart = [await mainThread(floorCdp), await floorPage.evaluate(() => window.__frames)];
  await sleep(3000);
  const floor = ((await mainThread(floorCdp)) - floorStart[0]) * 1000 /
    Math.max(1, (await floorPage.evaluate(() => window.__frames)) - floorStart[1]);
  await floorPage.close();

  const page = await newPage(browser, { viewport: { width: 1116, height: 700 } });
  const script = builtFile('pages/clip.js');
  await page.route('https://clip.test/**', (route) => {
    if (route.request().url().endsWith('/clip.js')) return route.fulfill({ contentType: 'text/javascript', body: script });
    return route.fulfill({ contentType: 'text/html', body: '<!doctype html><meta charset="utf-8"><script src="/clip.js"></script><div id="clip" style="padding:10px"></div>' });
  });
  await page.addInitScript(() => {
    const request = window.requestAnimationFrame.bind(window);
    window.__frames = 0;
    window.requestAnimationFrame = (callback) => request((now) => {
      window.__frames++;
      callback(now);
    });
  });
  await page.goto('https://clip.test/');
  await page.evaluate(() => {
    window.player = TessivoClip.mount(document.getElementById('clip'), { autoplay: false });
  });
  const cdp = await slowed(page);
  console.log(`idle page: one animation frame every ${reference.toFixed(2)} ms (median of ${intervals.length}), CPU slowed ${SLOWDOWN}x`);
  console.log(`one moving rectangle: ${floor.toFixed(3)} ms per frame, ${(floor / reference).toFixed(3)} of the idle interval`);
  console.log('chapter      frames  script+style+layout per frame   share of the idle interval');
  const results = [];
  for (const id of chapters) {
    await page.evaluate((index) => window.player.go(index), Object.keys(DURATIONS).indexOf(id));
    await sleep(300);
    const frames0 = await page.evaluate(() => window.__frames);
    const time0 = await mainThread(cdp);
    await sleep(DURATIONS[id] - 600);
    const time1 = await mainThread(cdp);
    const frames1 = await page.evaluate(() => window.__frames);
    const perFrame = ((time1 - time0) * 1000) / Math.max(1, frames1 - frames0);
    const share = perFrame / reference;
    results.push({ id, share });
    console.log(`${id.padEnd(12)} ${String(frames1 - frames0).padStart(6)}  ${perFrame.toFixed(3).padStart(10)} ms${' '.repeat(19)}${share.toFixed(3)}`);
  }
  const busiest = results.reduce((a, b) => (b.share > a.share ? b : a));
  console.log(`busiest chapter: ${busiest.id}, ${busiest.share.toFixed(3)} of the idle interval (goal at most ${GOAL}): ${busiest.share <= GOAL ? 'met' : 'MISSED'}`);
} finally {
  await browser.close();
}
