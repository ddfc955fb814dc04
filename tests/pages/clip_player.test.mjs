// The presentation's player on the page clock: it plays, moves on and stops only as that
// clock runs; per frame it only sets attributes; it follows visibility, reduced motion,
// keys, updates and the direction of the language.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './support/browser.mjs';
import { clipState, mountClip, openClipPage, stageMarkup, until } from './support/clip_harness.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

const DURATIONS = { freeze: 12400, magic: 8000, cover: 8400, mask: 9400, fix: 8800, 'copy-text': 9200, save: 7600,
  record: 13000, ask: 9800, voice: 10000, translate: 7800, search: 7800, languages: 9600, settings: 9800 };
const started = (page) => page.evaluate(() => !document.getElementById('clip').shadowRoot.querySelector('.clip').classList.contains('paused'));
const chapterTime = async (page) => {
  const state = await clipState(page);
  return state.fraction * DURATIONS[state.chapter];
};

async function playing(options = {}, pageOptions = {}) {
  const page = await openClipPage(browser, pageOptions);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.errors = errors;
  await mountClip(page, options);
  await until(page, () => !document.getElementById('clip').shadowRoot.querySelector('.clip').classList.contains('paused'));
  return page;
}

test('time is the page clock: it stands still, runs into the next chapter, and never jumps', async () => {
  const page = await playing();
  const first = await stageMarkup(page);
  const before = await clipState(page);
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(await stageMarkup(page), first, 'the picture moved while the clock stood');
  assert.deepEqual(await clipState(page), before);

  await page.clock.runFor(1500);
  assert.notEqual(await stageMarkup(page), first, 'the picture stayed the same over 1.5 s');
  const at = await chapterTime(page);
  assert.ok(Math.abs(at - 1500) <= 40, `chapter time ${at} after 1.5 s`);

  await page.clock.runFor(DURATIONS.freeze - 1500 + 100);
  const next = await clipState(page);
  assert.equal(next.chapter, 'magic');
  assert.equal(next.title, 'Magic pencilM');
  assert.equal(next.sentence, 'Circle something roughly, and get a neat oval or rectangle.');
  assert.deepEqual(await page.evaluate(() => window.__shown), [1]);

  const from = await chapterTime(page);
  await page.clock.fastForward(5000);
  const to = await chapterTime(page);
  assert.ok(to - from > 0 && to - from <= 101, `one jump of 5 s moved the chapter by ${to - from} ms`);
  assert.equal(await page.evaluate(() => window.__frames.most), 1);
  assert.deepEqual(page.errors, []);
});

test('per frame only attributes change: no element comes or goes between two builds of a chapter', async () => {
  const page = await playing();
  const ids = await page.evaluate(() => TessivoClip.chapters);
  for (const [i, id] of ids.entries()) {
    await page.evaluate((index) => {
      window.player.go(index);
      window.__moved = 0;
      window.__observer = new MutationObserver((records) => {
        for (const r of records) {
          for (const n of [...r.addedNodes, ...r.removedNodes]) if (n.nodeType === Node.ELEMENT_NODE) window.__moved++;
        }
      });
      window.__observer.observe(document.getElementById('clip').shadowRoot, { childList: true, subtree: true });
    }, i);
    await page.clock.runFor(DURATIONS[id] - 60);
    const moved = await page.evaluate(() => {
      window.__observer.takeRecords();
      window.__observer.disconnect();
      return window.__moved;
    });
    assert.equal(moved, 0, `${id}: elements were added or removed while it played`);
    assert.equal((await clipState(page)).chapter, id);
  }
  assert.equal(await page.evaluate(() => window.__frames.most), 1);
  assert.deepEqual(page.errors, []);
});

test('update rebuilds only on a real change; a new hotkey brings its key caps', async () => {
  const options = { hotkey: 'PrintScreen', words: { ui: { play: 'Los' } }, buttons: [{ name: 'Frag', mode: 'chat', key: 'Q' }] };
  const page = await playing(options);
  await page.evaluate(() => {
    window.__layer = document.getElementById('clip').shadowRoot.querySelector('svg > g.chapter');
  });
  await page.evaluate((o) => window.player.update(JSON.parse(JSON.stringify(o))), options);
  await page.evaluate(() => window.player.update({ onChapter: () => {} }));
  assert.ok(await page.evaluate(() => window.__layer.isConnected), 'equal options rebuilt the stage');

  await page.evaluate(() => window.player.update({ hotkey: 'Ctrl+Alt+Q' }));
  assert.ok(!(await page.evaluate(() => window.__layer.isConnected)));
  const state = await clipState(page);
  assert.equal(state.title, 'One key for a screenshotCtrl+Alt+Q');
  assert.match(state.sentence, /^\u2068Ctrl \+ Alt \+ Q\u2069 freezes the screen/);
  const caps = await page.evaluate(() => [...document.getElementById('clip').shadowRoot.querySelectorAll('svg .key-label')].map((n) => n.textContent));
  assert.deepEqual(caps, ['Ctrl', 'Alt', 'Q']);

  // "buttons": null is the default buttons again.
  await page.evaluate(() => window.player.go(8));
  assert.match((await clipState(page)).title, /Q$/);
  await page.evaluate(() => window.player.update({ buttons: null }));
  assert.match((await clipState(page)).title, /G$/);
  assert.equal(await page.evaluate(() => window.__frames.most), 1);
});

test('play, pause, go, seek, the end and destroy', async () => {
  const page = await playing({ chapters: ['fix', 'nothing', 'mask'], onEnd: true });
  assert.equal((await clipState(page)).chapter, 'fix');
  await page.evaluate(() => window.player.pause());
  const paused = await chapterTime(page);
  await page.clock.runFor(2000);
  assert.equal(await chapterTime(page), paused);
  assert.equal(await started(page), false);
  await page.evaluate(() => window.player.play());
  await page.clock.runFor(1000);
  assert.ok(Math.abs((await chapterTime(page)) - paused - 1000) <= 40);

  await page.evaluate(() => window.player.seek(4000));
  assert.equal(Math.round(await chapterTime(page)), 4000);
  assert.equal(await started(page), false);

  await page.evaluate(() => window.player.go(7));
  assert.equal((await clipState(page)).chapter, 'mask', 'go clamps to the last chapter');
  await page.clock.runFor(DURATIONS.mask + 500);
  assert.equal(await page.evaluate(() => window.__ended), 1);
  const end = await clipState(page);
  assert.equal(end.chapter, 'mask');
  assert.equal(end.fraction, 1);
  assert.equal(end.paused, true);
  await page.evaluate(() => window.player.play());
  assert.equal((await clipState(page)).chapter, 'fix', 'play after the end starts at the first chapter');

  await page.evaluate(() => window.player.destroy());
  assert.equal(await page.evaluate(() => document.getElementById('clip').shadowRoot.childNodes.length), 0);
  assert.equal(await page.evaluate(() => window.__frames.waiting()), 0);
  await page.keyboard.press('End');
  await page.clock.runFor(1000);
  assert.equal(await page.evaluate(() => window.__frames.waiting()), 0);
});

test('a single chapter starts over, with its own progress line', async () => {
  const page = await playing({ chapters: ['magic'] });
  assert.equal(await page.evaluate(() => !!document.getElementById('clip').shadowRoot.querySelector('.stage .line')), true);
  assert.equal(await page.evaluate(() => !!document.getElementById('clip').shadowRoot.querySelector('.chapters')), false);
  await page.clock.runFor(DURATIONS.magic + 400);
  const state = await clipState(page);
  assert.equal(state.chapter, 'magic');
  assert.ok(state.fraction < 0.1, `after the end it stands at ${state.fraction}`);
});

test('the keyboard: arrows, pages, ends and Space; other handlers, modifiers and text fields keep their keys', async () => {
  const page = await playing({}, { after: '<input id="field"><button id="other">x</button>' });
  const chapter = async () => (await clipState(page)).chapter;
  await page.keyboard.press('ArrowRight');
  assert.equal(await chapter(), 'magic');
  await page.keyboard.press('PageDown');
  assert.equal(await chapter(), 'cover');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('PageUp');
  assert.equal(await chapter(), 'freeze');
  await page.keyboard.press('End');
  assert.equal(await chapter(), 'settings');
  await page.keyboard.press('Home');
  assert.equal(await chapter(), 'freeze');
  await page.keyboard.press('Space');
  assert.equal(await started(page), false);
  await page.keyboard.press('Space');
  assert.equal(await started(page), true);

  await page.keyboard.press('Control+ArrowRight');
  await page.keyboard.press('Alt+ArrowRight');
  assert.equal(await chapter(), 'freeze');
  await page.focus('#field');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('End');
  assert.equal(await chapter(), 'freeze');
  await page.focus('#other');
  await page.keyboard.press('Space');
  assert.equal(await started(page), true, 'Space on a button is the button\'s');
  await page.evaluate(() => document.addEventListener('keydown', (e) => e.key === 'PageDown' && e.preventDefault(), { capture: true }));
  await page.keyboard.press('PageDown');
  assert.equal(await chapter(), 'freeze', 'a key another handler took');
  await page.evaluate(() => window.player.update({ keyboard: false }));
  await page.focus('body');
  await page.keyboard.press('ArrowRight');
  assert.equal(await chapter(), 'freeze');
});

test('right to left: caption and list mirrored, Arrow Left goes forward, the picture and the keys stay left to right', async () => {
  const page = await playing({ direction: 'rtl', language: 'ar', hotkey: 'Ctrl+PrintScreen' });
  await page.clock.runFor(500);
  const look = await page.evaluate(() => {
    const root = document.getElementById('clip').shadowRoot;
    const style = (sel) => getComputedStyle(root.querySelector(sel));
    return {
      box: style('.clip').direction,
      caption: style('.caption p').direction,
      list: style('.chapters').direction,
      stage: style('.stage > svg').direction,
      keys: style('.caption .keys').direction,
      bar: [...root.querySelectorAll('.chapters .current .bar rect')].map((r) => [r.getAttribute('x'), r.getAttribute('width')])[0],
      listLeft: root.querySelector('.chapters').getBoundingClientRect().left,
      stageLeft: root.querySelector('.stage').getBoundingClientRect().left,
    };
  });
  assert.equal(look.box, 'rtl');
  assert.equal(look.caption, 'rtl');
  assert.equal(look.list, 'rtl');
  assert.equal(look.stage, 'ltr');
  assert.equal(look.keys, 'ltr');
  assert.equal(Number(look.bar[0]) + Number(look.bar[1]), 1, 'the progress grows from the right');
  assert.ok(Number(look.bar[1]) > 0);
  assert.ok(look.listLeft < look.stageLeft, 'the chapter column stands on the left');
  await page.keyboard.press('ArrowLeft');
  assert.equal((await clipState(page)).chapter, 'magic');
  await page.keyboard.press('ArrowRight');
  assert.equal((await clipState(page)).chapter, 'freeze');
});

test('with reduced motion the poster waits until play; the preference is followed live', async () => {
  const page = await openClipPage(browser, { reducedMotion: 'reduce' });
  await mountClip(page);
  await page.clock.runFor(3000);
  const poster = await clipState(page);
  assert.equal(poster.chapter, 'freeze');
  assert.equal(poster.paused, true);
  assert.equal(poster.fraction, 0);
  assert.equal(await page.evaluate(() => window.__frames.calls), 0);
  await page.evaluate(() => document.getElementById('clip').shadowRoot.querySelector('.play').click());
  await page.clock.runFor(1240);
  assert.ok(Math.abs((await chapterTime(page)) - 1240) <= 40);

  const live = await openClipPage(browser, { reducedMotion: 'reduce' });
  await mountClip(live);
  await live.clock.runFor(1000);
  assert.equal(await started(live), false);
  await live.emulateMedia({ reducedMotion: 'no-preference' });
  await until(live, () => !document.getElementById('clip').shadowRoot.querySelector('.clip').classList.contains('paused'));
});

test('the visibility watch: nothing starts below the fold, playing stops while out of view', async () => {
  const page = await openClipPage(browser, { before: '<div style="height:2000px"></div>', after: '<div style="height:2000px"></div>' });
  await mountClip(page);
  await page.clock.runFor(2000);
  assert.equal(await started(page), false);
  assert.equal(await page.evaluate(() => window.__frames.calls), 0);
  await page.evaluate(() => document.getElementById('clip').scrollIntoView());
  await until(page, () => !document.getElementById('clip').shadowRoot.querySelector('.clip').classList.contains('paused'));
  await page.clock.runFor(1000);
  const shown = await chapterTime(page);
  assert.ok(shown > 900);
  await page.evaluate(() => window.scrollTo(0, 0));
  await new Promise((resolve) => setTimeout(resolve, 300));
  await page.clock.runFor(2000);
  assert.ok((await chapterTime(page)) - shown < 150, 'it played on out of view');
  assert.equal(await page.evaluate(() => window.__frames.waiting()), 0);
  await page.evaluate(() => document.getElementById('clip').scrollIntoView());
  await new Promise((resolve) => setTimeout(resolve, 300));
  await page.clock.runFor(1000);
  assert.ok((await chapterTime(page)) - shown > 800);
  assert.equal(await page.evaluate(() => window.__frames.most), 1);
});
