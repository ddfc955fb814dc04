// The language chooser's page as its window shows it, played by the native side's own "init"
// messages (tests/pages/fixtures/languages-init-*.json).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import { launch, newPage } from './support/browser.mjs';
import { builtFile, outputDir, sourceFile, sourceRoot } from './support/built_files.mjs';
import { keyboardOf } from './support/keys.mjs';
import { englishTable, textsByKey } from './support/page_texts.mjs';
import { openPageWindow } from './support/webview.mjs';

const html = builtFile('pages/languages.html');
const ENGLISH = englishTable(html);
const fixture = (name) => JSON.parse(sourceFile(`tests/pages/fixtures/languages-init-${name}.json`));

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

async function open(init = 'en', { edit, scale = 1 } = {}) {
  const page = await newPage(browser, { viewport: { width: 760, height: 610 }, deviceScaleFactor: scale });
  await page.clock.install({ time: Date.UTC(2025, 0, 1) });
  await page.clock.pauseAt(Date.UTC(2025, 0, 1, 0, 1));
  const view = await openPageWindow(page, html);
  assert.deepEqual(await view.types(), ['ready']);
  if (init) {
    const message = fixture(init);
    if (edit) edit(message);
    await view.send(message);
  }
  return view;
}

const codes = (view, list) => view.page.$$eval(`#${list} .tile`, (tiles) => tiles.map((t) => t.dataset.code));
const marked = (view) => view.page.$$eval('.tile.windows', (tiles) => tiles.map((t) => `${t.parentElement.id}:${t.dataset.code}`));
const focusedCode = (view) => view.page.evaluate(() => `${document.activeElement?.parentElement?.id}:${document.activeElement?.dataset?.code}`);

test('the body stays hidden until "init", then shows the English texts and the document speaks the language', async () => {
  const view = await open(null);
  assert.equal(await view.page.locator('h1').isVisible(), false);
  await view.send(fixture('en'));
  assert.equal(await view.page.locator('h1').isVisible(), true);
  const shown = await textsByKey(view.page);
  assert.equal(shown.length, Object.keys(ENGLISH).length - 1);  // "windows" is the badge's
  for (const [, key, value] of shown) assert.equal(value, ENGLISH[key], key);
  assert.deepEqual(await view.page.evaluate(() => [document.documentElement.lang, document.documentElement.dir, document.title]), ['en', 'ltr', 'Tessivo']);
  assert.deepEqual(await view.take(), []);
  await view.page.close();
});

test('the three lists, the Windows mark and the first focus', async () => {
  const un = ['en', 'zh', 'es', 'ar', 'fr', 'ru'];
  for (const { init, own, mark, focus, dir } of [
    { init: 'en', own: [], mark: ['un:en'], focus: 'un:en', dir: 'ltr' },
    { init: 'de', own: ['de'], mark: ['own:de'], focus: 'own:de', dir: 'ltr' },
    { init: 'ar', own: [], mark: ['un:fr'], focus: 'un:ar', dir: 'rtl' },
    { init: 'fil-ja', own: ['fil', 'ja'], mark: ['own:ja'], focus: 'own:fil', dir: 'ltr' },
    { init: 'en-windows-he', own: ['he'], mark: ['own:he'], focus: 'un:en', dir: 'ltr' },
  ]) {
    const view = await open(init);
    assert.deepEqual(await codes(view, 'own'), own, init);
    assert.equal(await view.page.locator('#own').isVisible(), own.length > 0, init);
    assert.deepEqual(await codes(view, 'un'), un, init);
    assert.deepEqual(await marked(view), mark, init);
    assert.equal(await focusedCode(view), focus, init);
    assert.equal(await view.page.evaluate(() => document.documentElement.dir), dir, init);
    const all = await view.page.$$eval('#all .tile .native', (n) => n.map((e) => [e.lang, e.textContent]));
    const natives = fixture(init).languages.map((r) => r.native);
    assert.deepEqual(all.map(([, name]) => name), [...natives].sort(new Intl.Collator('en').compare), init);
    assert.equal(new Set(all.map(([code]) => code)).size, 50);
    await view.page.close();
  }
});

test('the name in the page\'s language, left out when it equals the own name', async () => {
  const view = await open('de');
  const line = (code) => view.page.locator(`#all .tile[data-code="${code}"] .local`).allTextContents();
  assert.deepEqual(await line('fr'), ['Französisch']);
  assert.deepEqual(await line('de'), []);  // "Deutsch" twice
  await view.page.close();
  const english = await open('en');
  assert.deepEqual(await english.page.locator('#all .tile[data-code="en"] .local').allTextContents(), []);
  assert.deepEqual(await english.page.locator('#all .tile[data-code="ja"] .local').allTextContents(), ['Japanese']);
  await english.page.close();
});

test('click, Enter and Space choose; Escape closes; with Ctrl or Alt held keys are left alone', async () => {
  const view = await open('de');
  const keys = await keyboardOf(view.page);
  await keys.press({ key: 'Enter', code: 'Enter', keyCode: 13 });
  assert.deepEqual(await view.take(), [{ type: 'choose', language: 'de' }]);
  await view.page.click('#all .tile[data-code="ja"]');
  assert.deepEqual(await view.take(), [{ type: 'choose', language: 'ja' }]);
  await keys.press('Space');
  assert.deepEqual(await view.take(), [{ type: 'choose', language: 'ja' }]);
  await keys.chord('Control', { key: 'Enter', code: 'Enter', keyCode: 13 });
  await keys.chord('Alt', 'Escape');
  assert.deepEqual(await view.take(), []);
  await keys.press('Escape');
  assert.deepEqual(await view.take(), [{ type: 'close' }]);
  await view.page.close();
});

const arrow = (name) => ({ key: `Arrow${name}`, code: `Arrow${name}`, keyCode: { Left: 37, Up: 38, Right: 39, Down: 40 }[name] });

test('arrows move by order and by geometry, reversed right to left', async () => {
  for (const { init, right, left } of [
    { init: 'fil-ja', right: 'own:ja', left: 'own:fil' },
    { init: 'ar', right: 'un:es', left: 'un:ru' },
  ]) {
    const view = await open(init);
    const keys = await keyboardOf(view.page);
    if (init === 'ar') {
      // From "ar" (fourth of the UN list): right goes back to "es", left on to "fr".
      await keys.press(arrow('Right'));
      assert.equal(await focusedCode(view), right, init);
      await keys.press(arrow('Left'));
      await keys.press(arrow('Left'));
      assert.equal(await focusedCode(view), 'un:fr', init);
    } else {
      await keys.press(arrow('Right'));
      assert.equal(await focusedCode(view), right, init);
      await keys.press(arrow('Left'));
      assert.equal(await focusedCode(view), left, init);
    }
    await view.page.close();
  }
  const view = await open('en');
  const keys = await keyboardOf(view.page);
  // en is first of the UN row of three: down is the tile under it, at its centre.
  await keys.press(arrow('Down'));
  assert.equal(await focusedCode(view), 'un:ar');
  await keys.press(arrow('Right'));
  await keys.press(arrow('Down'));
  const below = await view.page.evaluate(() => {
    const a = document.activeElement.getBoundingClientRect();
    return [document.activeElement.parentElement.id, Math.round(a.left)];
  });
  const fr = await view.page.locator('#un .tile[data-code="fr"]').boundingBox();
  assert.deepEqual(below, ['all', Math.round(fr.x)]);
  await keys.press(arrow('Up'));
  assert.equal(await focusedCode(view), 'un:fr');
  await keys.press(arrow('Up'));
  await keys.press(arrow('Up'));
  assert.equal(await focusedCode(view), 'un:zh');  // the first row: nothing above
  await keys.press({ key: 'End', code: 'End', keyCode: 35 });
  const last = await view.page.$eval('#all .tile:last-child', (t) => t.dataset.code);
  assert.equal(await focusedCode(view), `all:${last}`);
  await keys.press(arrow('Down'));
  assert.equal(await focusedCode(view), `all:${last}`);
  await keys.press({ key: 'Home', code: 'Home', keyCode: 36 });
  assert.equal(await focusedCode(view), 'un:en');
  // With no tile focused any arrow goes to the first tile.
  await view.page.evaluate(() => document.activeElement.blur());
  await keys.press(arrow('Up'));
  assert.equal(await focusedCode(view), 'un:en');
  await view.page.close();
});

test('typing searches the full list: decomposed, in both names and the code, within 1000 ms', async () => {
  const view = await open('en');
  const keys = await keyboardOf(view.page);
  const type = async (text) => {
    for (const ch of text) await keys.press(ch === ' ' ? 'Space' : { key: ch, code: 'KeyA', keyCode: 65 });
  };
  const pause = (ms) => view.page.clock.runFor(ms);
  await type('ces');
  assert.equal(await focusedCode(view), 'all:cs');  // Čeština
  await pause(1001);
  await type('s');
  assert.equal(await focusedCode(view), 'all:es');  // "Spanish", its English name
  await pause(1001);
  await type('bahasa m');  // a Space within the pause extends the search
  assert.equal(await focusedCode(view), 'all:ms');
  await pause(999);
  await type('x');  // no match: the focus stays
  assert.equal(await focusedCode(view), 'all:ms');
  await pause(1001);
  await type('uk');
  assert.equal(await focusedCode(view), 'all:uk');  // by its code
  assert.deepEqual(await view.take(), []);
  await pause(1001);
  await keys.press('Space');  // after the pause a Space chooses
  assert.deepEqual(await view.take(), [{ type: 'choose', language: 'uk' }]);
  await view.page.close();
});

test('texts enter as text; ids are unique; nothing outside is reached', async () => {
  const view = await open('en', { edit: (m) => { m.texts = { title: '<img src=x onerror=alert(1)>', windows: '<b>W</b>' }; } });
  assert.equal(await view.page.locator('h1').textContent(), '<img src=x onerror=alert(1)>');
  assert.equal(await view.page.locator('.badge').textContent(), '<b>W</b>');
  assert.equal(await view.page.locator('img, b').count(), 0);
  const ids = await view.page.$$eval('[id]', (all) => all.map((e) => e.id));
  assert.equal(new Set(ids).size, ids.length, ids.join(' '));
  assert.ok(ids.filter((id) => id.startsWith('tessivo-flag-')).length > 10);
  const links = await view.page.$$eval('[src], [href]', (all) => all.map((e) => e.outerHTML.slice(0, 80)));
  assert.deepEqual(links, []);
  assert.deepEqual(view.page.refused, []);
  await view.messages();
  await view.page.close();
});

test('every English key is in every translation document\'s "languages" section', () => {
  const dir = join(sourceRoot, 'data/translations');
  const documents = readdirSync(dir).filter((f) => f.endsWith('.json'));
  assert.equal(documents.length, 49);
  const holes = (text) => (text.match(/\{[^}]*\}/g) || []).sort();
  for (const file of documents) {
    const section = JSON.parse(sourceFile(`data/translations/${file}`)).languages || {};
    for (const [key, english] of Object.entries(ENGLISH)) {
      assert.equal(typeof section[key], 'string', `${file}: ${key}`);
      assert.deepEqual(holes(section[key]), holes(english), `${file}: ${key}`);
    }
  }
});

// A PNG as Chromium's screenshots are: 8 bits, RGB or RGBA, not interlaced.
function pixels(png) {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 4;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      out[y * stride + x] = (v + predictor) & 255;
    }
  }
  return { width, height, at: (x, y) => [...out.subarray(y * stride + x * channels, y * stride + x * channels + 3)] };
}

const hex = (h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16));

test('the flags as drawn: stripes, a disc, a cross, the Union flag and the plain field', async () => {
  const view = await open('en', { scale: 4, edit: (m) => { m.languages.push({ code: 'xx', native: 'Zz' }); } });
  // Points in the flag's own 30 by 20 field, away from its edges.
  const table = [
    ['de', [[15, 3, '#000000'], [15, 10, '#dd0000'], [15, 17, '#ffce00']]],
    ['fr', [[4, 10, '#0055a4'], [15, 10, '#ffffff'], [26, 10, '#ef4135']]],
    ['es', [[15, 2, '#aa151b'], [15, 10, '#f1bf00'], [15, 18, '#aa151b']]],
    ['ja', [[15, 10, '#bc002d'], [3, 3, '#ffffff'], [27, 17, '#ffffff']]],
    ['bn', [[13.5, 10, '#f42a41'], [27, 3, '#006a4e']]],
    ['sv', [[11, 10, '#fecc00'], [11, 2, '#fecc00'], [25, 10, '#fecc00'], [4, 4, '#006aa7'], [24, 16, '#006aa7']]],
    ['ka', [[15, 10, '#e8112d'], [15, 2, '#e8112d'], [3, 10, '#e8112d'], [11, 5, '#ffffff']]],
    ['en', [[15, 10, '#c8102e'], [15, 2, '#c8102e'], [2, 10, '#c8102e'], [8.33, 2, '#012169'], [12.33, 2, '#ffffff']]],
    ['xx', [[15, 10, '#3a3a3a'], [3, 3, '#3a3a3a']]],
  ];
  for (const [code, points] of table) {
    const flag = view.page.locator(`#all .tile[data-code="${code}"] > .flag`);
    await flag.scrollIntoViewIfNeeded();
    const shot = pixels(await flag.screenshot({ scale: 'device', animations: 'disabled' }));
    for (const [x, y, colour] of points) {
      const got = shot.at(Math.floor((x / 30) * shot.width), Math.floor((y / 20) * shot.height));
      const far = got.some((v, i) => Math.abs(v - hex(colour)[i]) > 8);
      assert.ok(!far, `${code} at (${x}, ${y}): ${got} is not ${colour}`);
    }
  }
  await view.page.close();
});

test('a picture of the chooser for a person to look at', async () => {
  const view = await open('fil-ja');
  await view.page.locator('#un .tile[data-code="zh"]').hover();
  const file = join(outputDir('languages'), 'chooser-fil-ja.png');
  writeFileSync(file, await view.page.screenshot({ animations: 'disabled' }));
  const rtl = await open('ar');
  writeFileSync(join(outputDir('languages'), 'chooser-ar.png'), await rtl.page.screenshot({ animations: 'disabled', fullPage: true }));
  await view.page.close();
  await rtl.page.close();
});
