// What the stage and the caption show for given words, buttons, hotkeys and languages:
// the word merge, the buttons' roles, key caps and isolates, fitting and direction of text,
// the clock, and the cases of the chapters that follow the settings.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './support/browser.mjs';
import { clipState, mountClip, openClipPage } from './support/clip_harness.mjs';

let browser;
let page;
before(async () => {
  browser = await launch();
  page = await openClipPage(browser, { viewport: { width: 1116, height: 700 } });
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  await mountClip(page, { autoplay: false });
});
after(async () => {
  assert.deepEqual(page.errors, []);
  await browser.close();
});

// Shows a chapter at a moment with these options (the others back at their defaults).
async function show(chapter, ms, options = {}) {
  await page.evaluate(([id, at, o]) => {
    const defaults = { language: 'en', direction: 'ltr', hotkey: null, buttons: null, words: null, icons: null, chapters: null };
    window.player.update({ ...defaults, ...o });
    window.player.go(TessivoClip.chapters.indexOf(id));
    window.player.seek(at);
  }, [chapter, ms, options]);
}
// The texts of the stage's elements matching a selector, as drawn and visible.
const texts = (selector) => page.evaluate((sel) => [...document.getElementById('clip').shadowRoot.querySelectorAll(`svg ${sel}`)]
  .filter((n) => !n.closest('[visibility="hidden"]'))
  .map((n) => n.textContent), selector);
const captionKeys = () => page.evaluate(() => [...document.getElementById('clip').shadowRoot.querySelectorAll('.caption kbd')].map((k) => k.textContent));

test('words merge into the English ones: whole lists of strings, texts that are not empty, keys added', async () => {
  const cases = [
    // [words, what the explorer's places and address show]
    [{ picture: { explorer: { places: ['A', 'B', 'C', 'D', 'E', 'F'] } } }, ['A', 'B', 'C', 'D', 'E', 'F']],
    [{ picture: { explorer: { places: ['A', 'B'] } } }, ['Home', 'Desktop', 'Downloads', 'Documents', 'Pictures', 'Music']],
    [{ picture: { explorer: { places: ['A', 'B', 'C', 'D', 'E', 6] } } }, ['Home', 'Desktop', 'Downloads', 'Documents', 'Pictures', 'Music']],
    [{ picture: { explorer: { places: 'Home' } } }, ['Home', 'Desktop', 'Downloads', 'Documents', 'Pictures', 'Music']],
  ];
  for (const [words, places] of cases) {
    await show('save', 4500, { words });
    assert.deepEqual(await texts('.place'), places, JSON.stringify(words));
  }
  await show('save', 4500, { words: { picture: { explorer: { pictures: '', screenshots: 'Bildschirmfotos' } } } });
  assert.deepEqual(await texts('.address'), ['Pictures   ›   Bildschirmfotos']);
  await show('freeze', 600, { words: { keys: { PrintScreen: 'Druck', Ctrl: 'Strg', Alt: '' }, ui: { pause: 'Halt', chapters: 7 } } });
  assert.deepEqual(await captionKeys(), ['Druck']);
  await show('mask', 6000, { words: { keys: { Ctrl: 'Strg', Alt: '' } } });
  assert.deepEqual(await captionKeys(), ['Strg', 'M']);
  const labels = await page.evaluate(() => {
    const root = document.getElementById('clip').shadowRoot;
    return [root.querySelector('.play').getAttribute('aria-label'), root.querySelector('.chapters').getAttribute('aria-label')];
  });
  assert.deepEqual(labels, ['Play', 'Chapters']);
});

test('the buttons\' roles: defaults for a missing role, the first of each kind, translate by icon before mode', async () => {
  // No chat button: the ask chapters show "Ask Google" with G and send the askPrompt word.
  await show('ask', 4700, { buttons: [{ name: 'Übersetzen', mode: 'answer', key: 'T', icon: 'translate', prompt: 'x' }] });
  assert.deepEqual(await captionKeys(), ['G']);
  assert.match((await clipState(page)).sentence, /^\u2068G\u2069 asks/);
  await page.evaluate(() => window.player.seek(2100));
  assert.deepEqual(await texts('.button-face'), ['AЯ', 'G']);
  assert.deepEqual(await texts('.key-label'), ['G']);
  await page.evaluate(() => window.player.seek(4700));
  assert.deepEqual(await texts('.window-title'), ['A week in the Alps', 'IMG_2041.jpg — Photos', 'Who or what is in the picture? Explain. — Tessivo']);
  assert.deepEqual(await texts('.bubble-text'), ['Who or what is in the picture?', 'Explain.']);

  // A chat button with a prompt and no key: no cap, its name in the sentence, its prompt asked.
  await show('ask', 4700, { buttons: [{ name: 'Frag mal', mode: 'chat', key: null, icon: 'question', prompt: 'Was ist das?' }] });
  assert.deepEqual(await captionKeys(), []);
  assert.match((await clipState(page)).sentence, /^\u2068Frag mal\u2069 asks/);
  assert.deepEqual(await texts('.key-caps'), []);
  assert.ok((await texts('.window-title')).includes('Was ist das? — Tessivo'));
  assert.equal((await texts('.bubble-text'))[0], 'Was ist das?');
  await show('voice', 2400, { buttons: [{ name: 'Frag mal', mode: 'chat', icon: 'question', prompt: '' }] });
  assert.deepEqual(await captionKeys(), []);
  assert.deepEqual(await texts('.hint-text'), ['Speak · let go of Frag mal to ask']);

  const buttons = [
    { name: 'Suche', mode: 'images', key: 'J', icon: 'images' },
    { name: 'Antwort', mode: 'answer', key: 'A', icon: 'google' },
    { name: 'KI', mode: 'ai', key: 'B', icon: 'translate' },
    { name: 'Chat eins', mode: 'chat', key: 'C' },
    { name: 'Chat zwei', mode: 'chat', key: 'D' },
    { name: 'kaputt', mode: 'poem', key: 'X' },
    { mode: 'chat', key: 'Y' },
  ];
  for (const [chapter, key] of [['ask', 'C'], ['voice', 'C'], ['translate', 'B'], ['search', 'J']]) {
    await show(chapter, 1000, { buttons });
    assert.deepEqual(await captionKeys(), [key], chapter);
  }
  await show('translate', 700, { buttons: buttons.filter((b) => b.icon !== 'translate') });
  assert.deepEqual(await captionKeys(), ['A'], 'without a translate icon the first answer button');
  // The panel column: query buttons (letter, G, AЯ), then the image search.
  await show('freeze', 9800, { buttons });
  assert.deepEqual(await texts('.button-face'), ['G', 'AЯ', 'C', 'C']);
});

test('captions: the keyboard\'s labels, isolated replacements, unbreakable left-to-right runs', async () => {
  await show('freeze', 600, { hotkey: 'Ctrl+~', words: { keys: { '~': 'ё' } } });
  assert.deepEqual(await captionKeys(), ['Ctrl', 'ё']);
  assert.deepEqual(await texts('.key-label'), ['Ctrl', 'ё']);
  const freeze = await clipState(page);
  assert.equal(freeze.sentence.split('\u2068Ctrl + ё\u2069').length, 3);
  assert.equal(freeze.label, `One key for a screenshot: ${freeze.sentence}`);

  await show('freeze', 600, { hotkey: 'Ctrl+Shift+PrintScreen' });
  const runs = () => page.evaluate(() => [...document.getElementById('clip').shadowRoot.querySelectorAll('.caption p .run')]
    .map((r) => [r.textContent, r.dir, getComputedStyle(r).whiteSpace]));
  assert.deepEqual(await runs(), [['Ctrl + Shift + PrtSc', 'ltr', 'nowrap'], ['Ctrl + Shift + PrtSc', 'ltr', 'nowrap']]);
  await show('copy-text', 600);
  assert.deepEqual(await runs(), [['Ctrl + Shift + C', 'ltr', 'nowrap']]);
  await show('mask', 600, { words: { scenes: { mask: { caption: 'Ctrl + M und Strg\u00a0+\u00a0Z, nicht Ctrl+M noch Überlangername + X' } } } });
  assert.deepEqual((await runs()).map((r) => r[0]), ['Ctrl + M', 'Strg\u00a0+\u00a0Z']);
});

test('fitting: a long word shrinks to at most 70 % and then ends in "…"; clusters stay whole', async () => {
  const fitted = () => page.evaluate(() => {
    const title = document.getElementById('clip').shadowRoot.querySelector('[data-name="notepad"] .window-title');
    return { text: title.textContent, size: Number(title.getAttribute('font-size')), width: title.getComputedTextLength() };
  });
  const room = 262 - 12 - 96;
  const word = 'Rindfleischetikettierungsüberwachungsaufgabenübertragungsgesetz';
  await show('copy-text', 6600, { words: { picture: { notepad: word } } });
  const long = await fitted();
  assert.ok(long.text.endsWith('…') && word.startsWith(long.text.slice(0, -1)), long.text);
  assert.ok(long.size >= 11.5 * 0.7 - 0.01 && long.size < 11.5, `size ${long.size}`);
  assert.ok(long.width <= room + 1, `width ${long.width}`);

  await show('copy-text', 6600, { words: { picture: { notepad: 'Unbenannt — Texteditorfenster' } } });
  const shrunk = await fitted();
  assert.equal(shrunk.text, 'Unbenannt — Texteditorfenster');
  assert.ok(shrunk.size < 11.5 && shrunk.width <= room + 1, JSON.stringify(shrunk));

  await show('copy-text', 6600, { words: { picture: { notepad: 'Editor' } } });
  assert.deepEqual([(await fitted()).text, (await fitted()).size], ['Editor', 11.5]);

  const family = '👨‍👩‍👧‍👦';
  await show('copy-text', 6600, { words: { picture: { notepad: family.repeat(40) } } });
  const cut = (await fitted()).text;
  assert.ok(cut.endsWith('…'));
  const clusters = [...new Intl.Segmenter('en', { granularity: 'grapheme' }).segment(cut.slice(0, -1))].map((s) => s.segment);
  assert.ok(clusters.length > 0 && clusters.every((c) => c === family), JSON.stringify(clusters));
});

test('right to left by the script of the first letter: such hints stand at their right end', async () => {
  const cases = [
    ['Mask private data · Ctrl+M', 'start'],
    ['إخفاء البيانات · Ctrl+M', 'end'],
    ['  «(123) إخفاء»', 'end'],
    ['123 מידע פרטי', 'end'],
    ['ޑޭޓާ ފޮރުވުން', 'end'],
    ['ܛܫܝܐ', 'end'],
    ['ߞߊ߬ ߛߊ߲', 'end'],
    ['Ctrl+M إخفاء', 'start'],
    ['Скрыть данные', 'start'],
    ['個人情報を隠す', 'start'],
  ];
  for (const [hintText, anchor] of cases) {
    await show('mask', 2000, { words: { program: { maskHint: hintText } } });
    const drawn = await page.evaluate(() => {
      const node = document.getElementById('clip').shadowRoot.querySelector('.hint-text');
      return { text: node.textContent, anchor: node.getAttribute('text-anchor') };
    });
    assert.deepEqual(drawn, { text: hintText, anchor }, hintText);
  }
});

test('the taskbar clock: 25 October 2026, 14:32 in the language, with Latin digits', async () => {
  const cases = [
    ['en', '2:32 PM', '10/25/2026'],
    ['de', '14:32', '25.10.2026'],
    ['ja', '14:32', '2026/10/25'],
    ['ru', '14:32', '25.10.2026'],
    ['ar', /^2:32\s\u0645$/u, /^25.?\/10.?\/2026$/u],
    ['fa', /^14:32$/u, /^[0-9/]+$/u],
    ['hi', /^2:32\spm$/iu, '25/10/2026'],
  ];
  for (const [language, time, date] of cases) {
    await show('languages', 600, { language });
    const [shownTime, shownDate] = [(await texts('.clock-time'))[0], (await texts('.clock-date'))[0]];
    const normal = shownTime.replace(/[\u202f\u00a0]/g, ' ');
    if (typeof time === 'string') assert.equal(normal, time, language);
    else assert.match(normal, time, language);
    if (typeof date === 'string') assert.equal(shownDate, date, language);
    else assert.match(shownDate, date, language);
    assert.doesNotMatch(shownTime + shownDate, /[\u0660-\u0669\u06f0-\u06f9\u0966-\u096f]/u, language);
  }
});

test('markup in a button name and in a translation is shown as text', async () => {
  const name = '<img src=x onerror="window.__markup=1"><b>Bold</b>';
  const words = { scenes: { ask: { title: '<i>Ask</i> & <script>window.__markup=2</script>' } }, picture: { ai: { followUp: '<u>deep</u>' } } };
  await show('ask', 7000, { buttons: [{ name, mode: 'chat', prompt: '<em>prompt</em>' }], words });
  const state = await clipState(page);
  assert.equal(state.title, '<i>Ask</i> & <script>window.__markup=2</script>');
  assert.ok(state.sentence.includes(name));
  await show('settings', 6000, { buttons: [{ name, mode: 'chat', prompt: '<em>prompt</em>' }], words });
  assert.deepEqual(await texts('.button-name'), [name]);
  const found = await page.evaluate(() => {
    const root = document.getElementById('clip').shadowRoot;
    return { elements: root.querySelectorAll('img, b, u, em, script, .caption i, svg i').length, markup: window.__markup ?? null };
  });
  assert.deepEqual(found, { elements: 0, markup: null });
});

test('the chapters follow language, buttons and file-name template', async () => {
  const sign = async () => (await texts('.sign-text'))[0];
  await show('translate', 4300, { language: 'ru' });
  assert.equal(await sign(), 'ÖFFNUNGSZEITEN');
  for (const language of ['en', 'de', 'uk']) {
    await show('translate', 4300, { language });
    assert.equal(await sign(), 'РЕЖИМ РАБОТЫ', language);
  }

  const buttons = ['Eins', 'Zwei', 'Drei', 'Vier'].map((name, i) => ({ name, mode: ['chat', 'answer', 'ai', 'images'][i], key: String(i + 1) }));
  await show('settings', 6000, { buttons });
  assert.deepEqual(await texts('.button-name'), ['Eins', 'Zwei', 'Drei']);

  const words = { program: { fileName: 'Bild {date} um {time}' } };
  await show('save', 4500, { words });
  assert.deepEqual(await texts('.file-name'), ['Bild 2026-10-21 um', '09-12-44.png', 'Bild 2026-10-23 um', '18-40-02.png',
    'Bild 2026-10-24 um', '11-05-31.png', 'Bild 2026-10-25 um', '14-32-05.png']);
  await page.evaluate(() => window.player.seek(2200));
  assert.equal((await texts('.notification-path')).join(''), 'C:\\Users\\…\\Pictures\\Screenshots\\Bild 2026-10-25 um 14-32-05.png');
  await show('settings', 4500, { words });
  assert.deepEqual(await texts('.example-name'), ['Bild 2026-10-25 um 14-32-05.png']);

  const badge = () => page.evaluate(() => [...document.getElementById('clip').shadowRoot.querySelectorAll('.tile')]
    .filter((t) => t.querySelector('.windows-badge')).map((t) => t.dataset.code));
  await show('languages', 600, { language: 'fr' });
  assert.deepEqual(await badge(), ['fr']);
  await show('languages', 600, { language: 'de' });
  assert.deepEqual(await badge(), []);
  assert.equal(await page.evaluate(() => document.getElementById('clip').shadowRoot.querySelectorAll('.tile').length), 56);
});

test('given icons are drawn in place of the built-in ones', async () => {
  const icons = { MagicPencil: [{ line: 'M 1 1 L 19 19' }, { dot: [10, 10, 2] }, { fill: 5 }], Nothing: 'x' };
  await show('magic', 4700, { icons });
  const drawn = await page.evaluate(() => {
    const root = document.getElementById('clip').shadowRoot;
    const paths = [...root.querySelectorAll('svg .panels path')].map((p) => p.getAttribute('d'));
    return [paths.filter((d) => d === 'M 1 1 L 19 19').length, paths.filter((d) => d.startsWith('M 2.5 11.5')).length,
      root.querySelectorAll('svg .panels circle[r="2"]').length];
  });
  assert.deepEqual(drawn, [1, 0, 1], 'the given magic pencil replaces the built-in one');
});
