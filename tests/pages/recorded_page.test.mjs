// The recorded page as the recorded window shows it: opened by the native side's "init"
// (tests/pages/fixtures/recorded-init-*.json) and playing a clip that ffmpeg makes here, served
// at the address the program maps to the recording's folder.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { launch, newPage } from './support/browser.mjs';
import { builtFile, outputDir, sourceFile } from './support/built_files.mjs';
import { keyboardOf } from './support/keys.mjs';
import { englishTable, textsByKey } from './support/page_texts.mjs';
import { openPageWindow } from './support/webview.mjs';

const html = builtFile('pages/recorded.html');
const ENGLISH = englishTable(html);
const fixture = (name) => JSON.parse(sourceFile(`tests/pages/fixtures/recorded-init-${name}.json`));
const URL_OF_RECORDING = fixture('en').url;

let browser;
const clips = {};
before(async () => {
  const dir = outputDir('recorded');
  const make = (name, seconds, sound) => {
    const file = join(dir, name);
    execFileSync('ffmpeg', [
      '-hide_banner', '-loglevel', 'error', '-y',
      '-f', 'lavfi', '-i', `testsrc2=size=640x360:rate=30:duration=${seconds}`,
      ...(sound ? ['-f', 'lavfi', '-i', `sine=frequency=440:sample_rate=48000:duration=${seconds}`] : []),
      '-c:v', 'libx264', '-preset', 'veryfast', '-crf', '32', '-pix_fmt', 'yuv420p',
      ...(sound ? ['-c:a', 'aac', '-ac', '1'] : ['-an']),
      '-movflags', '+faststart', file,
    ]);
    return readFileSync(file);
  };
  clips.silent = make('silent.mp4', 12, false);
  clips.voice = make('voice.mp4', 20, true);
  browser = await launch();
});
after(async () => { await browser?.close(); });

// A file served as the mapped folder serves it: in byte ranges, so that the video can seek.
function serve(route, body) {
  const range = /^bytes=(\d+)-(\d*)$/.exec(route.request().headers().range || '');
  if (!range) return route.fulfill({ status: 200, contentType: 'video/mp4', body });
  const start = Number(range[1]);
  const end = Math.min(range[2] ? Number(range[2]) : body.length - 1, body.length - 1);
  return route.fulfill({
    status: 206,
    headers: { 'Content-Type': 'video/mp4', 'Accept-Ranges': 'bytes', 'Content-Range': `bytes ${start}-${end}/${body.length}` },
    body: body.subarray(start, end + 1),
  });
}

// The page up after "init" (a fixture, edited by `edit`), its clip served at "url", and every
// request it made. `before` runs in the window before the page's document is written.
async function open({ init = 'en', edit, viewport = { width: 900, height: 560 }, before: beforePage } = {}) {
  const page = await newPage(browser, { viewport });
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  const message = fixture(init);
  if (edit) edit(message);
  const clip = message.sound ? clips.voice : clips.silent;
  await page.route(URL_OF_RECORDING, (route) => serve(route, clip));
  if (beforePage) await page.evaluate(beforePage);
  const view = await openPageWindow(page, html);
  view.requests = requests;
  assert.deepEqual(await view.take(), [{ type: 'ready' }]);
  await view.send(message);
  view.init = message;
  return view;
}

const text = (view, selector) => view.page.locator(selector).textContent();
const attribute = (view, selector, name) => view.page.locator(selector).getAttribute(name);
const videoState = (view) => view.page.evaluate(() => {
  const v = document.getElementById('video');
  return { time: v.currentTime, paused: v.paused, muted: v.muted, src: v.src };
});
const playing = (view) => view.page.waitForFunction(() => {
  const v = document.getElementById('video');
  return !v.paused && v.currentTime > 0;
});

// Where a time lies on the track, in page pixels, and the middle of an element.
async function trackX(view, time) {
  const box = await view.page.locator('#track').boundingBox();
  return box.x + (box.width * time) / view.init.seconds;
}
async function middle(view, selector) {
  const box = await view.page.locator(selector).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}
async function drag(view, selector, toX) {
  const start = await middle(view, selector);
  await view.page.mouse.move(start.x, start.y);
  await view.page.mouse.down();
  await view.page.mouse.move(toX, start.y, { steps: 5 });
  await view.page.mouse.up();
}
const prepares = (messages) => messages.filter((m) => m.type === 'prepare');

test('the script ends by sending "ready": nothing else comes before "init"', async () => {
  const script = /<script>([\s\S]*)<\/script>\s*<\/body>/.exec(html)[1].trim().split('\n');
  assert.equal(script.at(-1), "post({ type: 'ready' });");
  const page = await newPage(browser);
  const view = await openPageWindow(page, html);
  await page.waitForTimeout(100);
  assert.deepEqual(await view.take(), [{ type: 'ready' }]);
  assert.equal(await page.title(), 'Tessivo');
  await page.close();

  // Outside a web view the page says nothing, and fails nowhere.
  const bare = await newPage(browser);
  const errors = [];
  bare.on('pageerror', (e) => errors.push(e.message));
  await bare.setContent(html);
  await bare.click('#copy');
  assert.deepEqual(errors, []);
  await bare.close();
});

test('"init": texts, format, details, no sound button, the clip playing muted, one "prepare" of all', async () => {
  const view = await open();
  assert.deepEqual(await view.take(), [{ type: 'prepare', format: 'gif', from: 0, to: 10.02 }]);
  await playing(view);
  const shown = await view.page.evaluate(() => ({ lang: document.documentElement.lang, dir: document.documentElement.dir }));
  assert.deepEqual(shown, { lang: 'en', dir: 'ltr' });
  for (const [, key, value] of await textsByKey(view.page)) assert.equal(value, ENGLISH[key], key);
  assert.equal(await text(view, '#copy'), 'Copy');
  assert.equal(await text(view, '[data-format="video"]'), 'Video');
  assert.equal(await text(view, '[data-format="gif"]'), 'GIF');
  assert.equal(await attribute(view, '[data-format="gif"]', 'aria-checked'), 'true');
  assert.equal(await attribute(view, '[data-format="video"]', 'aria-checked'), 'false');
  assert.equal(await attribute(view, '#about', 'title'), '30 fps · GDI');
  assert.equal(await text(view, '#about'), 'Preparing…');
  assert.equal(await text(view, '#length'), '0:10.0');
  assert.equal(await view.page.locator('#sound').isVisible(), false);
  const state = await videoState(view);
  assert.equal(state.muted, true);
  assert.equal(state.src, URL_OF_RECORDING);
  assert.equal(await attribute(view, '#play', 'title'), 'Pause');
  assert.equal(await attribute(view, '#play-icon', 'd'), 'M 6 4.5 H 8.5 V 15.5 H 6 Z M 11.5 4.5 H 14 V 15.5 H 11.5 Z');
  assert.deepEqual([...new Set(view.requests)], [URL_OF_RECORDING], 'no request but the video');
  const ids = await view.page.evaluate(() => [...document.querySelectorAll('[id]')].map((e) => e.id));
  assert.deepEqual(ids.filter((id, i) => ids.indexOf(id) !== i), [], 'duplicate ids');
  await view.page.close();
});

test('with sound: video chosen, the sound button toggles muting, its waves and its tooltip', async () => {
  const view = await open({ init: 'voice' });
  assert.deepEqual(prepares(await view.take()).map((m) => [m.format, m.from, m.to]), [['video', 0, 20]]);
  await playing(view);
  assert.equal(await attribute(view, '[data-format="video"]', 'aria-checked'), 'true');
  assert.equal(await attribute(view, '#about', 'title'), '30 fps · the graphics card');
  assert.equal(await view.page.locator('#sound').isVisible(), true);
  const waves = 'M 13 7.5 C 14 8.5 14 11.5 13 12.5 M 15 5.5 C 17 7.5 17 12.5 15 14.5';
  const cross = 'M 13 8 L 17 12 M 17 8 L 13 12';
  for (const [muted, icon, tooltip] of [
    [false, waves, 'Turn the sound off'],
    [true, cross, 'Turn the sound on'],
    [false, waves, 'Turn the sound off'],
  ]) {
    assert.equal((await videoState(view)).muted, muted);
    assert.equal(await attribute(view, '#sound-icon', 'd'), icon);
    assert.equal(await attribute(view, '#sound', 'title'), tooltip);
    await view.page.click('#sound');
  }
  assert.deepEqual(await view.take(), []);
  await view.page.close();
});

test('a browser that refuses sound without a user action plays the recording muted', async () => {
  // Headless Chromium lets every page start with sound: the refusal of a desktop browser stands
  // in for it here, in the words the browser uses.
  const view = await open({
    init: 'voice',
    before: () => {
      // The test's own evaluations count as user actions in the browser: only a real press does here.
      const play = HTMLMediaElement.prototype.play;
      let pressed = null;
      window.refusals = 0;
      HTMLMediaElement.prototype.play = function playUnlessRefused() {
        if (!pressed) {
          pressed = { yet: false };
          window.addEventListener('pointerdown', (e) => { pressed.yet ||= e.isTrusted; }, true);
        }
        if (this.muted || pressed.yet) return play.call(this);
        window.refusals += 1;
        return Promise.reject(new DOMException('play() can only be initiated by a user gesture.', 'NotAllowedError'));
      };
    },
  });
  await playing(view);
  assert.equal(await view.page.evaluate(() => window.refusals), 1);
  assert.equal((await videoState(view)).muted, true);
  assert.equal(await attribute(view, '#sound', 'title'), 'Turn the sound on');
  assert.equal(await attribute(view, '#sound-icon', 'd'), 'M 13 8 L 17 12 M 17 8 L 13 12');
  // The user's click is the action that lets the sound play.
  await view.page.click('#sound');
  assert.deepEqual(await videoState(view).then((s) => [s.muted, s.paused]), [false, false]);
  assert.equal(await attribute(view, '#sound', 'title'), 'Turn the sound off');
  await view.page.close();
});

test('the handles keep 0.2 s apart, stay on the recording and ask once per letting go', async () => {
  const cases = [
    // [seconds, handle, to the time, the range after]
    [10.02, '#from', 5, [5, 10.02]],
    [10.02, '#from', 11, [10.02 - 0.2, 10.02]],
    [10.02, '#to', -1, [0, 0.2]],
    [10.02, '#to', 4, [0, 4]],
    [10.02, '#from', 0, [0, 10.02]],
    [0.15, '#from', 0.15, [0, 0.15]],
    [0.15, '#to', 0, [0, 0.15]],
  ];
  for (const [seconds, handle, time, [from, to]] of cases) {
    const view = await open({ edit: (m) => { m.seconds = seconds; } });
    await view.take();
    await drag(view, handle, await trackX(view, time));
    const sent = prepares(await view.take());
    const what = `${seconds} s, ${handle} to ${time}`;
    assert.equal(sent.length, 1, what);
    const pixel = seconds / (await view.page.locator('#track').boundingBox()).width;
    assert.ok(Math.abs(sent[0].from - from) <= pixel && Math.abs(sent[0].to - to) <= pixel, `${what}: ${JSON.stringify(sent[0])}`);
    assert.ok(sent[0].to - sent[0].from >= Math.min(0.2, seconds) - 1e-9, what);
    const box = await view.page.locator(handle).boundingBox();
    assert.ok(Math.abs(box.x + 6 - (await trackX(view, handle === '#from' ? sent[0].from : sent[0].to))) < 1, what);
    await view.page.close();
  }
});

test('a press on a handle without moving asks once; a click on the track seeks without asking', async () => {
  const view = await open();
  await view.take();
  await drag(view, '#from', await trackX(view, 4));
  assert.equal(prepares(await view.take()).length, 1);
  const { y } = await middle(view, '#track');
  const start = await middle(view, '#to');
  await view.page.mouse.click(start.x, start.y);
  assert.deepEqual(prepares(await view.take()).map((m) => [m.from > 3.9, m.to]), [[true, 10.02]]);

  // Inside the kept range it plays from the place clicked, before it from the start of the range
  // (which lies between two ticks of the video's clock: it must not seek there for ever).
  for (const [at, low, high] of [[7, 6.95, 9], [1, 3.95, 6]]) {
    await view.page.mouse.click(await trackX(view, at), y);
    await view.page.waitForFunction((l) => {
      const v = document.getElementById('video');
      return !v.paused && v.currentTime > l + 0.1;
    }, low, { timeout: 10_000 });
    const state = await videoState(view);
    assert.equal(state.paused, false, `${at}`);
    assert.ok(state.time >= low && state.time <= high, `${at}: ${state.time}`);
    const playhead = await view.page.locator('#playhead').boundingBox();
    assert.ok(Math.abs(playhead.x + 1 - (await trackX(view, state.time))) < 20, `${at}: the playhead follows`);
  }
  assert.deepEqual(await view.take(), []);
  await view.page.close();
});

test('the video goes round inside the kept range', async () => {
  const view = await open();
  await drag(view, '#from', await trackX(view, 2));
  await drag(view, '#to', await trackX(view, 3));
  const [range] = prepares(await view.take()).slice(-1);
  await view.page.evaluate(() => {
    window.seen = [];
    const v = document.getElementById('video');
    const look = () => { window.seen.push(v.currentTime); requestAnimationFrame(look); };
    requestAnimationFrame(look);
  });
  // Round once: past the middle, then back near the start.
  await view.page.waitForFunction(({ from, to }) => {
    const s = window.seen;
    const late = s.findIndex((t) => t > (from + to) / 2 + 0.2);
    return late >= 0 && s.slice(late).some((t) => t < from + 0.2);
  }, range, { timeout: 10_000 });
  const seen = await view.page.evaluate(() => window.seen);
  assert.ok(seen.every((t) => t >= range.from - 0.05 && t <= range.to + 0.1), `${Math.min(...seen)} to ${Math.max(...seen)}`);
  await view.page.close();
});

test('the format switch asks only for the other format', async () => {
  const view = await open();
  await view.take();
  for (const [click, sent] of [['gif', []], ['video', ['video']], ['video', []], ['gif', ['gif']]]) {
    await view.page.click(`[data-format="${click}"]`);
    assert.deepEqual(prepares(await view.take()).map((m) => m.format), sent, click);
    assert.equal(await attribute(view, `[data-format="${click}"]`, 'aria-checked'), 'true');
  }
  await view.page.close();
});

test('the play button and the video toggle playing; icon and tooltip follow', async () => {
  const view = await open();
  await playing(view);
  for (const [target, paused, tooltip] of [['#play', true, 'Play'], ['#play', false, 'Pause'], ['#video', true, 'Play'], ['#video', false, 'Pause']]) {
    await view.page.click(target);
    // The icon follows the video's own event, which comes a moment after the state.
    await view.page.waitForFunction(([p, title]) => document.getElementById('video').paused === p
      && document.getElementById('play').title === title, [paused, tooltip]);
    assert.equal(await attribute(view, '#play-icon', 'd'), paused ? 'M 6.5 4.5 L 15.5 10 L 6.5 15.5 Z' : 'M 6 4.5 H 8.5 V 15.5 H 6 Z M 11.5 4.5 H 14 V 15.5 H 11.5 Z');
  }
  await view.page.close();
});

test('keys by their place, in a Russian layout; buttons; other keys and the context menu', async () => {
  const view = await open();
  await playing(view);
  await view.take();
  await view.page.evaluate(() => {
    window.keys = [];
    window.addEventListener('keydown', (e) => window.keys.push([e.code, e.defaultPrevented]));
  });
  const keys = await keyboardOf(view.page);
  const C = { key: 'с', code: 'KeyC', keyCode: 67 };
  const S = { key: 'ы', code: 'KeyS', keyCode: 83 };
  // Dvorak's C lies where QWERTY has I: not the copy key.
  const dvorakC = { key: 'c', code: 'KeyI', keyCode: 67 };
  for (const [chord, sent] of [
    [['Control', C], ['copy']],
    [['Control', S], ['save']],
    [['Control', 'Shift', S], ['saveAs']],
    [['Control', dvorakC], []],
    [['Control', 'A'], []],
    [[C], []],
  ]) {
    await keys.chord(...chord);
    assert.deepEqual(await view.types(), sent, JSON.stringify(chord));
  }
  // A held key sends once.
  await keys.down('Control');
  await keys.down(S);
  await keys.down(S, { repeat: true });
  await keys.up(S);
  await keys.up('Control');
  assert.deepEqual(await view.types(), ['save']);
  const prevented = await view.page.evaluate(() => window.keys.filter(([code]) => code.startsWith('Key')));
  assert.deepEqual(prevented, [
    ['KeyC', true], ['KeyS', true], ['KeyS', true], ['KeyI', false], ['KeyA', false], ['KeyC', false], ['KeyS', true], ['KeyS', true],
  ]);

  // Space plays and pauses while the page itself has the focus; on a button it presses it.
  for (const paused of [true, false]) {
    await keys.press('Space');
    await view.page.waitForFunction((p) => document.getElementById('video').paused === p, paused);
  }
  await view.page.focus('#copy');
  await keys.press('Space');
  assert.deepEqual(await view.types(), ['copy']);
  assert.equal((await videoState(view)).paused, false);

  await view.page.click('#copy');
  await view.page.click('#save');
  assert.deepEqual(await view.types(), ['copy', 'save']);
  assert.equal(await attribute(view, '#copy', 'title'), 'Ctrl+C');
  assert.equal(await attribute(view, '#save', 'title'), 'Ctrl+S');

  await view.page.evaluate(() => {
    window.menus = [];
    window.addEventListener('contextmenu', (e) => window.menus.push(e.defaultPrevented));
  });
  await view.page.click('#video', { button: 'right' });
  await view.page.click('#copy', { button: 'right' });
  assert.deepEqual(await view.page.evaluate(() => window.menus), [true, true]);
  await view.page.close();
});

test('reports: progress, the size made, the failure look and what a new "prepare" clears', async () => {
  const view = await open();
  const steps = [
    // [message, about text, failure look]
    [{ type: 'progress', percent: 42 }, 'Preparing… 42%', false],
    [{ type: 'prepared', bytes: 2516582, size: '1280×720' }, '2.4 MB · 1280×720', false],
    [{ type: 'prepared', bytes: 5000, size: '200×150' }, '4.9 KB · 200×150', false],
    [{ type: 'prepared', bytes: 500 * 1024, size: '1×1' }, '500 KB · 1×1', false],
    [{ type: 'prepared', bytes: 1000 * 1024, size: '1×1' }, '1.0 MB · 1×1', false],
    [{ type: 'prepared', bytes: 1048576, size: '1×1' }, '1.0 MB · 1×1', false],
    [{ type: 'prepared', bytes: 23 * 1048576, size: '1×1' }, '23 MB · 1×1', false],
    [{ type: 'failed', problem: '<b>The disk is full.</b> (os error 112)' }, '<b>The disk is full.</b> (os error 112)', true],
    [{ type: 'unknown', problem: 'ignored' }, '<b>The disk is full.</b> (os error 112)', true],
  ];
  for (const [message, shown, wrong] of steps) {
    await view.send(message);
    assert.equal(await text(view, '#about'), shown, message.type);
    assert.equal(await view.page.locator('#about.wrong').count(), wrong ? 1 : 0, message.type);
  }
  assert.equal(await view.page.locator('#about b').count(), 0, 'a problem is text, not markup');
  assert.equal(await view.page.locator('#about').evaluate((e) => getComputedStyle(e).color), 'rgb(255, 138, 128)');
  await view.page.click('[data-format="video"]');
  assert.equal(await text(view, '#about'), 'Preparing…');
  assert.equal(await view.page.locator('#about.wrong').count(), 0);
  assert.deepEqual(await view.page.locator('#about').evaluate((e) => getComputedStyle(e).color), 'rgb(168, 168, 168)');
  await view.page.close();
});

test('the length of the kept range as a clock', async () => {
  for (const [seconds, clock] of [[5.3, '0:05.3'], [5.26, '0:05.3'], [59.96, '1:00.0'], [62, '1:02.0'], [720.5, '12:00.5'], [0, '0:00.0']]) {
    const view = await open({ edit: (m) => { m.seconds = seconds; } });
    assert.equal(await text(view, '#length'), clock, `${seconds}`);
    await view.page.close();
  }
});

test('in Arabic the bar runs right to left, the timeline left to right', async () => {
  const view = await open({ init: 'ar' });
  await playing(view);
  const texts = view.init.texts;
  assert.deepEqual(texts, JSON.parse(sourceFile('data/translations/ar.json')).recorded);
  assert.equal(await text(view, '#save'), 'حفظ');
  const shown = await view.page.evaluate(() => ({ lang: document.documentElement.lang, dir: document.documentElement.dir }));
  assert.deepEqual(shown, { lang: 'ar', dir: 'rtl' });
  for (const [, key, value] of await textsByKey(view.page)) assert.equal(value, texts[key] ?? ENGLISH[key], key);
  assert.equal(await attribute(view, '#play', 'title'), texts.pause ?? ENGLISH.pause);
  const x = async (selector) => (await view.page.locator(selector).boundingBox()).x;
  assert.ok(await x('#play') > await x('#save'), 'the play button on the right, Save on the left');
  assert.ok(await x('[data-format="gif"]') > await x('[data-format="video"]'));
  assert.ok(await x('#from') < await x('#to'), 'the start of the recording on the left');
  assert.equal(await view.page.locator('.timeline').evaluate((e) => getComputedStyle(e).direction), 'ltr');
  await drag(view, '#from', await trackX(view, 3));
  const [sent] = prepares(await view.take()).slice(-1);
  assert.ok(Math.abs(sent.from - 3) < 0.05 && sent.to === 12, JSON.stringify(sent));
  // The picture's size reads as written among the Arabic words.
  await view.send({ type: 'prepared', bytes: 2516582, size: '1280×720' });
  assert.equal(await text(view, '#about'), `2.4 ${texts.megabytes} · 1280×720`);
  const [width, height] = await view.page.evaluate(() => {
    const node = [...document.getElementById('about').querySelectorAll('*')].map((e) => e.firstChild)
      .find((n) => n && n.nodeType === Node.TEXT_NODE && n.data === '1280×720');
    const at = (start, end) => {
      const range = document.createRange();
      range.setStart(node, start);
      range.setEnd(node, end);
      return range.getBoundingClientRect().x;
    };
    return [at(0, 4), at(5, 8)];
  });
  assert.ok(width < height, `1280 at ${width}, 720 at ${height}`);
  await view.page.close();

  // A text the language lacks is the English one.
  const partial = await open({ init: 'ar', edit: (m) => { delete m.texts.copy; m.texts.save = 7; } });
  assert.deepEqual([await text(partial, '#copy'), await text(partial, '#save'), await text(partial, '[data-format="video"]')],
    ['Copy', 'Save', texts.video]);
  await partial.page.close();
});

test('every document has the page\'s texts in its "recorded" section, and nothing else there', () => {
  const documents = readdirSync(new URL('../../data/translations/', import.meta.url)).filter((f) => f.endsWith('.json'));
  assert.equal(documents.length, 49);
  const keys = Object.keys(ENGLISH).sort();
  assert.equal(keys.length, 10);
  const problems = [];
  for (const file of documents) {
    const section = JSON.parse(sourceFile(`data/translations/${file}`)).recorded || {};
    for (const key of keys) {
      if (typeof section[key] !== 'string' || section[key] === '') problems.push(`${file}: ${key} is missing`);
    }
    for (const key of Object.keys(section)) if (!keys.includes(key)) problems.push(`${file}: ${key} is not the page's`);
  }
  assert.deepEqual(problems, []);
});

test('the look: strips, colours and the shape of the handles', async () => {
  const view = await open();
  const style = (selector, property, pseudo) => view.page.locator(selector).first()
    .evaluate((e, [p, s]) => getComputedStyle(e, s).getPropertyValue(p), [property, pseudo ?? null]);
  for (const [selector, property, value, pseudo] of [
    ['body', 'background-color', 'rgb(28, 28, 28)'],
    ['body', 'color', 'rgb(237, 237, 237)'],
    ['body', 'font-size', '14px'],
    ['body', 'line-height', '19.6px'],
    ['body', 'font-family', '"Segoe UI Variable Text", "Segoe UI", system-ui, sans-serif'],
    ['body', 'cursor', 'default'],
    ['.timeline', 'touch-action', 'none'],
    ['body', 'overflow', 'hidden'],
    ['body', 'user-select', 'none'],
    ['.stage', 'background-color', 'rgb(17, 17, 17)'],
    ['.timeline', 'height', '44px'],
    ['.bar', 'height', '52px'],
    ['.bar', 'column-gap', '10px'],
    ['#track', 'background-color', 'rgba(255, 255, 255, 0.1)'],
    ['#kept', 'background-color', 'rgba(242, 193, 78, 0.16)'],
    ['#kept', 'border-top', '2px solid rgb(242, 193, 78)'],
    ['#playhead', 'width', '2px'],
    ['#playhead', 'pointer-events', 'none'],
    ['#from', 'width', '12px'],
    ['#from', 'cursor', 'ew-resize'],
    ['#from', 'background-color', 'rgb(242, 193, 78)'],
    ['#from', 'width', '2px', '::after'],
    ['#from', 'background-color', 'rgba(0, 0, 0, 0.45)', '::after'],
    ['#play', 'width', '32px'],
    ['#play', 'height', '32px'],
    ['#copy', 'background-color', 'rgb(56, 56, 56)'],
    ['#copy', 'border', '1px solid rgba(255, 255, 255, 0.14)'],
    ['#save', 'background-color', 'rgb(47, 111, 235)'],
    ['#save', 'color', 'rgb(255, 255, 255)'],
    ['[data-format="gif"]', 'background-color', 'rgb(56, 56, 56)'],
    ['[data-format="video"]', 'background-color', 'rgba(0, 0, 0, 0)'],
    ['[data-format="video"]', 'color', 'rgb(168, 168, 168)'],
    ['#about', 'font-size', '13px'],
    ['#about', 'text-overflow', 'ellipsis'],
    ['#length', 'font-variant-numeric', 'tabular-nums'],
  ]) {
    assert.equal(await style(selector, property, pseudo), value, `${selector}${pseudo ?? ''} ${property}`);
  }
  const track = await view.page.locator('#track').boundingBox();
  const handle = await view.page.locator('#from').boundingBox();
  const playhead = await view.page.locator('#playhead').boundingBox();
  assert.equal(handle.height, track.height + 6);
  assert.equal(playhead.height, track.height + 2);
  assert.equal(track.height, 44 - 16);
  await view.page.hover('#save');
  assert.equal(await style('#save', 'background-color'), 'rgb(67, 128, 243)');
  // Focus shows for the keyboard only.
  await view.page.click('#copy');
  assert.equal(await style('#copy', 'outline-style'), 'none');
  const keys = await keyboardOf(view.page);
  await keys.press('Tab');
  assert.equal(await view.page.evaluate(() => document.activeElement.id), 'save');
  assert.equal(await style('#save', 'outline'), 'rgb(121, 166, 255) solid 2px');
  assert.equal(await style('#save', 'outline-offset'), '2px');
  await view.page.close();
});

test('a picture of the page for a person to look at', async () => {
  for (const [init, name] of [['voice', 'recorded.png'], ['ar', 'recorded-ar.png']]) {
    const view = await open({ init, viewport: { width: 640, height: 456 } });
    await playing(view);
    await drag(view, '#from', await trackX(view, 1.5));
    await view.send({ type: 'prepared', bytes: 2516582, size: '640×360' });
    await view.page.waitForFunction(() => {
      const v = document.getElementById('video');
      return !v.seeking && v.currentTime >= 1.5;
    });
    await view.page.screenshot({ path: join(outputDir('recorded'), name) });
    await view.page.close();
  }
});
