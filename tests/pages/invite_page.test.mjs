// The sign-in invitation's page as the program shows it: the speech the native side writes in
// its place (tests/pages/fixtures/invite-speech-*.json), the size report, the half-minute timer
// that the mouse on the card holds, the texts as text, and nothing leaving the page.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { launch, newPage } from './support/browser.mjs';
import { builtFile, sourceFile } from './support/built_files.mjs';
import { englishTable } from './support/page_texts.mjs';
import { openPageWindow } from './support/webview.mjs';

const page = builtFile('pages/invite.html');
const ENGLISH = englishTable(page);
const speechOf = (name) => JSON.parse(sourceFile(`tests/pages/fixtures/invite-speech-${name}.json`)).speech;
// As the program does it: the marker replaced by the speech's text, once.
const documentWith = (speech) => page.replace('{{speech}}', () => speech);
const START = Date.UTC(2025, 0, 1);

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

// The page loaded with the speech, on a clock that moves only when told; the mouse away.
async function open(name = 'en') {
  const tab = await newPage(browser, { viewport: { width: 420, height: 240 } });
  await tab.clock.install({ time: START });
  await tab.clock.pauseAt(START + 60_000);
  await tab.mouse.move(410, 230);
  return openPageWindow(tab, documentWith(speechOf(name)));
}
const cardBox = (view) => view.page.evaluate(() => {
  const r = document.getElementById('card').getBoundingClientRect();
  return { width: r.width, height: r.height, left: r.left, top: r.top };
});

test('the page reports its card\'s size once, rounded up, and nothing else at load', async () => {
  for (const name of ['en', 'de', 'ar']) {
    const view = await open(name);
    const messages = await view.take();
    assert.equal(messages.length, 1, name);
    const [size] = messages;
    const box = await cardBox(view);
    assert.deepEqual(size, { type: 'size', width: Math.ceil(box.width), height: Math.ceil(box.height) }, name);
    assert.equal(size.width, 380, name);
    assert.ok(Number.isInteger(size.height) && size.height >= box.height && size.height < box.height + 1, name);
    await view.page.close();
  }
});

test('a card taller than a whole number of pixels is reported one pixel up', async () => {
  // Its lines are 19.6 and 18.2 pixels high; a long explanation gives a fraction.
  const speech = JSON.stringify({ language: 'en', rightToLeft: false, texts: { why: 'word '.repeat(37) } });
  const tab = await newPage(browser, { viewport: { width: 420, height: 400 } });
  const view = await openPageWindow(tab, documentWith(speech));
  const [size] = await view.take();
  const box = await cardBox(view);
  assert.notEqual(box.height, Math.floor(box.height), 'the height has a fraction');
  assert.equal(size.height, Math.floor(box.height) + 1);
  await tab.close();
});

test('texts: the translation, then English; the language, direction and title follow', async () => {
  const german = JSON.parse(sourceFile('data/translations/de.json')).invite || {};
  for (const { name, lang, dir, table } of [
    { name: 'en', lang: 'en', dir: 'ltr', table: {} },
    { name: 'de', lang: 'de', dir: 'ltr', table: german },
    { name: 'ar', lang: 'ar', dir: 'rtl', table: JSON.parse(sourceFile('data/translations/ar.json')).invite || {} },
  ]) {
    const view = await open(name);
    const shown = await view.page.evaluate(() => ({
      lang: document.documentElement.lang,
      dir: document.documentElement.dir,
      title: document.title,
      texts: Object.fromEntries([...document.querySelectorAll('[data-t]')].map((e) => [e.dataset.t, e.textContent])),
    }));
    assert.equal(shown.lang, lang);
    assert.equal(shown.dir, dir);
    const want = Object.fromEntries(Object.keys(ENGLISH).map((k) => [k, table[k] ?? ENGLISH[k]]));
    assert.deepEqual(shown.texts, want, name);
    assert.equal(shown.title, want.title);
    await view.page.close();
  }
});

test('texts with markup and "</script>" enter the page as text', async () => {
  const view = await open('markup');
  const shown = await view.page.evaluate(() => ({
    title: document.querySelector('h1').textContent,
    why: document.querySelector('.why').textContent,
    signIn: document.getElementById('sign-in').textContent,
    later: document.getElementById('later').textContent,
    made: document.querySelectorAll('b, i, img, main script').length,
    hit: window.hit,
  }));
  assert.deepEqual(shown, {
    title: '<b>Bold</b></script><script>window.hit = 1</script>',
    why: '<img src=x onerror="window.hit = 2">',
    signIn: 'Sign <i>in</i>',
    later: 'Later',
    made: 0,
    hit: undefined,
  });
  assert.deepEqual((await view.take()).map((m) => m.type), ['size']);
  await view.page.close();
});

test('"later" after 30 s without the mouse; the mouse on the card holds it, leaving starts anew', async () => {
  const view = await open();
  assert.deepEqual(await view.types(), ['size']);
  await view.page.clock.runFor(29_999);
  assert.deepEqual(await view.types(), []);
  await view.page.clock.runFor(1);
  assert.deepEqual(await view.take(), [{ type: 'later' }]);
  await view.page.close();

  const held = await open();
  await held.take();
  await held.page.clock.runFor(20_000);
  const box = await cardBox(held);
  await held.page.mouse.move(box.left + 40, box.top + 30);
  await held.page.clock.runFor(600_000);
  assert.deepEqual(await held.types(), [], 'the mouse rests on the card');
  await held.page.mouse.move(410, 230);
  await held.page.clock.runFor(29_999);
  assert.deepEqual(await held.types(), []);
  await held.page.clock.runFor(1);
  assert.deepEqual(await held.types(), ['later']);
  await held.page.close();
});

test('the buttons send "signIn" and "later"; the logo is the program\'s', async () => {
  const view = await open();
  await view.take();
  await view.page.click('#sign-in');
  await view.page.click('#later');
  assert.deepEqual(await view.take(), [{ type: 'signIn' }, { type: 'later' }]);
  const logo = await view.page.evaluate(() => ({
    fill: document.querySelector('#logo rect').getAttribute('fill'),
    radius: document.querySelector('#logo rect').getAttribute('rx'),
    path: document.querySelector('#logo path').getAttribute('d'),
    size: document.getElementById('logo').getBoundingClientRect().width,
  }));
  assert.deepEqual(logo, { fill: '#2f6feb', radius: '3.5', path: 'M 4 7 V 4 H 7 M 9 4 H 12 V 7 M 12 9 V 12 H 9 M 7 12 H 4 V 9', size: 36 });
  const ids = await view.page.evaluate(() => [...document.querySelectorAll('[id]')].map((e) => e.id));
  assert.deepEqual(ids, [...new Set(ids)], 'no id twice');
  assert.deepEqual(view.page.refused, [], 'no request left the page');
  await view.page.close();
});

test('every English text of the page is in the "invite" section of all 49 documents', () => {
  const folder = 'data/translations';
  const documents = readdirSync(new URL(`../../${folder}`, import.meta.url)).filter((f) => f.endsWith('.json'));
  assert.equal(documents.length, 49);
  const missing = [];
  for (const file of documents) {
    const section = JSON.parse(sourceFile(`${folder}/${file}`)).invite || {};
    for (const key of Object.keys(ENGLISH)) {
      if (typeof section[key] !== 'string' || section[key] === '') missing.push(`${file}: ${key}`);
    }
  }
  assert.deepEqual(missing, []);
});
