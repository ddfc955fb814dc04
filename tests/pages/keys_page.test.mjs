// The keys page as the keys window shows it, fed the native side's own messages
// (tests/pages/fixtures/keys-*.json) and pressed with trusted keys through the key helper.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { launch, newPage } from './support/browser.mjs';
import { builtFile, sourceFile, sourceRoot } from './support/built_files.mjs';
import { keyboardOf } from './support/keys.mjs';
import { englishTable } from './support/page_texts.mjs';
import { openPageWindow } from './support/webview.mjs';

const html = builtFile('pages/keys.html');
const ENGLISH = englishTable(html);
const fixture = (name) => JSON.parse(sourceFile(`tests/pages/fixtures/keys-${name}.json`));
const LRI = '\u2066';
const PDI = '\u2069';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

// The page up after "init" (a fixture, edited by `edit`); the first "try" taken.
async function open({ init = 'en', edit } = {}) {
  const page = await newPage(browser, { viewport: { width: 720, height: 600 } });
  const view = await openPageWindow(page, html);
  assert.deepEqual(await view.types(), ['ready']);
  if (init) {
    const message = fixture(`init-${init}`);
    if (edit) edit(message);
    await view.send(message);
    assert.deepEqual(await view.take(), [{ type: 'try', hotkey: message.hotkey }]);
  }
  view.keys = await keyboardOf(page);
  return view;
}

const text = (view, selector) => view.page.locator(selector).first().textContent();
const shown = (view, selector) => view.page.locator(selector).first().isVisible();
const caps = (view) => view.page.locator('#field .keycap').allTextContents();
const tries = (messages) => messages.filter((m) => m.type === 'try').map((m) => m.hotkey);

test('the body stays invisible until "init", which sets language, direction and texts', async () => {
  const view = await open({ init: null });
  assert.equal(await shown(view, '#title'), false);
  await view.send(fixture('init-ar'));
  assert.equal(await shown(view, '#title'), true);
  assert.equal(await view.page.evaluate(() => document.documentElement.dir), 'rtl');
  assert.equal(await view.page.evaluate(() => document.documentElement.lang), 'ar');
  const arabic = JSON.parse(sourceFile('data/translations/ar.json')).keys ?? {};
  assert.equal(await text(view, '#title'), arabic.title ?? ENGLISH.title);
  // The keys stay left to right.
  assert.equal(await view.page.evaluate(() => document.getElementById('field').dir), 'ltr');
  await view.page.close();
});

test('keys are shown by their names; Print Screen alone is the first choice', async () => {
  const view = await open();
  assert.deepEqual(await caps(view), ['PrtSc']);
  assert.equal(await shown(view, '#hint'), true);
  assert.equal(await shown(view, '#back'), false);
  await view.send({ type: 'init', ...fixture('init-en'), names: { PrintScreen: 'Druck', Ctrl: 'Strg', '~': '^' } });
  await view.take();
  await view.keys.chord('Control', { key: '^', code: 'Backquote', keyCode: 220 });
  assert.deepEqual(await caps(view), ['Strg', '^']);
  assert.deepEqual(tries(await view.take()), ['Ctrl+~']);
  // The link back names the standard keys, isolated, and chooses them.
  assert.equal(await shown(view, '#hint'), false);
  assert.equal(await text(view, '#back'), `Back to ${LRI}Druck${PDI}`);
  await view.page.click('#back');
  assert.deepEqual(tries(await view.take()), ['PrintScreen']);
  assert.deepEqual(await caps(view), ['Druck']);
  await view.page.close();
});

test('Print Screen counts on its release; keyCode names letters, the code names the key left of 1', async () => {
  const view = await open();
  await view.keys.chord('Control', 'Shift', 'S');
  assert.deepEqual(tries(await view.take()), ['Ctrl+Shift+S']);
  // Windows lets the page see only the release of Print Screen.
  await view.keys.up('PrintScreen');
  assert.deepEqual(tries(await view.take()), ['PrintScreen']);
  await view.keys.down('Control');
  await view.keys.up('PrintScreen');
  await view.keys.up('Control');
  assert.deepEqual(tries(await view.take()), ['Ctrl+PrintScreen']);
  // A German layout's Z: its place is KeyY, its virtual key 90.
  await view.keys.chord('Alt', { key: 'z', code: 'KeyY', keyCode: 90 });
  assert.deepEqual(tries(await view.take()), ['Alt+Z']);
  // The key left of 1 by its place, whatever it types.
  await view.keys.chord('Alt', { key: 'ö', code: 'Backquote', keyCode: 192 });
  assert.deepEqual(tries(await view.take()), ['Alt+~']);
  // A held key's repeats choose nothing.
  await view.keys.down('Control');
  await view.keys.down('F5');
  await view.keys.down('F5', { repeat: true });
  await view.keys.up('F5');
  await view.keys.up('Control');
  assert.deepEqual(tries(await view.take()), ['Ctrl+F5']);
  await view.page.close();
});

test('keys alone that would get in the way of typing are refused; F keys and Pause are not', async () => {
  const view = await open();
  const keyAlone = (keys) => ENGLISH.keyAlone.replace('{keys}', `${LRI}${keys}${PDI}`);
  for (const [press, shownAs] of [[['A'], 'A'], [['Shift', 'A'], 'Shift + A'], [['Shift', '7'], 'Shift + 7']]) {
    await view.keys.chord(...press);
    assert.equal(await text(view, '#problem'), keyAlone(shownAs), press.join('+'));
    assert.deepEqual(await view.take(), [], press.join('+'));
    assert.deepEqual(await caps(view), ['PrtSc']);
  }
  await view.keys.press('F8');
  assert.deepEqual(tries(await view.take()), ['F8']);
  assert.equal(await text(view, '#problem'), '');
  await view.keys.press({ key: 'Pause', code: 'Pause', keyCode: 19 });
  assert.deepEqual(tries(await view.take()), ['Pause']);
  await view.keys.chord('Shift', 'F3');
  assert.deepEqual(tries(await view.take()), ['Shift+F3']);
  // A key the program can't take changes nothing.
  await view.keys.chord('Control', { key: 'ArrowUp', code: 'ArrowUp', keyCode: 38 });
  assert.equal(await text(view, '#problem'), ENGLISH.keyUnknown);
  assert.deepEqual(await caps(view), ['Shift', 'F3']);
  assert.deepEqual(await view.take(), []);
  await view.page.close();
});

test('held modifiers show as caps, then "…"; their release goes back to the keys', async () => {
  const view = await open();
  await view.keys.down('Control');
  await view.keys.down('Alt');
  assert.deepEqual(await caps(view), ['Ctrl', 'Alt']);
  assert.match(await text(view, '#field'), /…$/);
  await view.keys.up('Alt');
  assert.deepEqual(await caps(view), ['Ctrl']);
  await view.keys.up('Control');
  assert.deepEqual(await caps(view), ['PrtSc']);
  await view.page.close();
});

test('Enter and the button send "next"; Tab and Escape keep their meaning', async () => {
  const view = await open();
  await view.keys.chord('Control', 'Shift', 'S');
  await view.take();
  await view.keys.press({ key: 'Enter', code: 'Enter', keyCode: 13 });
  assert.deepEqual(await view.take(), [{ type: 'next', hotkey: 'Ctrl+Shift+S' }]);
  await view.page.click('#next');
  assert.deepEqual(await view.take(), [{ type: 'next', hotkey: 'Ctrl+Shift+S' }]);
  await view.keys.press('Tab');
  await view.keys.press('Escape');
  assert.deepEqual(await view.take(), []);
  assert.deepEqual(await caps(view), ['Ctrl', 'Shift', 'S']);
  await view.page.close();
});

test('status: free, taken, and nothing for an answer about other keys', async () => {
  const view = await open();
  await view.keys.chord('Control', 'Shift', 'S');
  await view.take();
  await view.send(fixture('tried-free'));
  assert.equal(await text(view, '#status'), `\u2713 ${ENGLISH.free}`);
  await view.send(fixture('tried-taken'));
  assert.equal(await text(view, '#status'), `\u26A0 ${ENGLISH.taken}`);
  await view.keys.chord('Control', 'Shift', 'D');
  assert.equal(await text(view, '#status'), '');
  await view.send(fixture('tried-taken'));  // about Ctrl+Shift+S
  assert.equal(await text(view, '#status'), '');
  await view.send({ type: 'problem', text: 'The keys were not written.' });
  assert.equal(await text(view, '#problem'), 'The keys were not written.');
  await view.page.close();
});

test('the note about Windows\' screen capture: asked, done, later and Windows Settings', async () => {
  const view = await open();
  assert.equal(await shown(view, '#note'), false);
  await view.send(fixture('tried-print-screen-windows'));
  assert.equal(await shown(view, '#note'), true);
  assert.equal(await text(view, '#note-text'), ENGLISH.snipping);
  assert.equal(await text(view, '#note-button'), ENGLISH.turnOff);
  assert.equal(await text(view, '#status'), '');
  // Turned off and the key free at once: done.
  await view.page.click('#note-button');
  assert.deepEqual(await view.take(), [{ type: 'snipping' }]);
  await view.send({ type: 'snipped', done: true });
  assert.deepEqual(tries(await view.take()), ['PrintScreen']);
  await view.send(fixture('tried-print-screen-free'));
  assert.equal(await text(view, '#note-text'), ENGLISH.snippingOff);
  assert.equal(await shown(view, '#note-button'), false);
  await view.page.close();

  // Turned off but still taken: later, with Windows Settings.
  const later = await open();
  await later.send(fixture('tried-print-screen-windows'));
  await later.page.click('#note-button');
  await later.take();
  await later.send({ type: 'snipped', done: true });
  await later.take();
  await later.send(fixture('tried-print-screen-taken'));
  assert.equal(await text(later, '#note-text'), ENGLISH.snippingLater);
  assert.equal(await text(later, '#note-button'), ENGLISH.openSettings);
  assert.equal(await text(later, '#status'), '');  // not "taken": the note says why
  await later.page.click('#note-button');
  assert.deepEqual(await later.take(), [{ type: 'windowsSettings' }]);
  // Other keys hide the note.
  await later.keys.chord('Control', 'F2');
  assert.equal(await shown(later, '#note'), false);
  await later.page.close();

  // The switch could not be written: later at once.
  const failed = await open();
  await failed.send(fixture('tried-print-screen-windows'));
  await failed.page.click('#note-button');
  await failed.take();
  await failed.send({ type: 'snipped', done: false });
  assert.deepEqual(tries(await failed.take()), ['PrintScreen']);
  assert.equal(await text(failed, '#note-text'), ENGLISH.snippingLater);
  await failed.page.close();
});

test('the tip proposes Alt+~ with its link, unless those are the keys or there is no key left of 1', async () => {
  const view = await open({ init: 'de' });
  assert.equal(await shown(view, '#tip'), true);
  const german = JSON.parse(sourceFile('data/translations/de.json')).keys ?? {};
  const tip = (german.tip ?? ENGLISH.tip).replace('{keys}', `${LRI}Alt + ^${PDI}`);
  assert.equal(await text(view, '#tip'), `${tip} ${german.use ?? ENGLISH.use}`);
  assert.equal(await text(view, '#tip b'), `${LRI}Alt + ^${PDI}`);
  await view.page.click('#use');
  assert.deepEqual(tries(await view.take()), ['Alt+~']);
  assert.equal(await shown(view, '#tip'), false);
  await view.page.close();

  const none = await open({ init: 'no-tip' });
  assert.equal(await shown(none, '#tip'), false);
  await none.page.close();
});

test('getting the focus back asks again; the context menu stays shut', async () => {
  const view = await open();
  await view.page.evaluate(() => window.dispatchEvent(new Event('focus')));
  assert.deepEqual(tries(await view.take()), ['PrintScreen']);
  const prevented = await view.page.evaluate(() => {
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.getElementById('title').dispatchEvent(event);
    return event.defaultPrevented;
  });
  assert.equal(prevented, true);
  await view.page.close();
});

test('texts enter as text: markup in a translation stays visible', async () => {
  const view = await open({ edit: (m) => { m.texts = { title: '<img src=x onerror=alert(1)>', backTo: '<b>{keys}</b>' }; } });
  assert.equal(await text(view, '#title'), '<img src=x onerror=alert(1)>');
  assert.equal(await view.page.locator('img').count(), 0);
  await view.keys.press('F9');
  assert.equal(await text(view, '#back'), `<b>${LRI}PrtSc${PDI}</b>`);
  await view.page.close();
});

test('one complete document: no duplicate ids, no request, every key with an English text', async () => {
  const view = await open();
  const ids = await view.page.evaluate(() => [...document.querySelectorAll('[id]')].map((e) => e.id));
  assert.deepEqual(ids.filter((id, i) => ids.indexOf(id) !== i), []);
  assert.doesNotMatch(html, /<(link|img|iframe)\b|\bsrc=|\burl\(|@import/);
  const keys = await view.page.evaluate(() => [...document.querySelectorAll('[data-t]')].map((e) => e.dataset.t));
  for (const key of keys) assert.ok(Object.hasOwn(ENGLISH, key), key);
  await view.messages();  // throws on a request or a fault
  await view.page.close();
});

test('every document of the translations has the page\'s texts with their placeholders', () => {
  const folder = join(sourceRoot, 'data', 'translations');
  const documents = readdirSync(folder).filter((f) => f.endsWith('.json') && f !== 'en.json');
  assert.equal(documents.length, 49);
  const placeholders = (s) => [...s.matchAll(/\{[A-Za-z]*\}/g)].map((m) => m[0]).sort();
  for (const file of documents) {
    const section = JSON.parse(sourceFile(`data/translations/${file}`)).keys ?? {};
    for (const [key, english] of Object.entries(ENGLISH)) {
      assert.equal(typeof section[key], 'string', `${file}: keys.${key}`);
      assert.deepEqual(placeholders(section[key]), placeholders(english), `${file}: keys.${key}`);
    }
  }
});
