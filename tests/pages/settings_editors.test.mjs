// The settings page's own editors: the hotkey recorder, the palette, the line width, the
// panels with their picture, the saving folder and name, and the query buttons.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './support/browser.mjs';
import { keyboardOf } from './support/keys.mjs';
import { ENGLISH, fixture, openSettings, saves, section, text, visible } from './support/settings_page.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const open = (options) => openSettings(browser, options);
const base = () => fixture('settings-init-en.json').settings;
const inForce = (view, edit) => {
  const settings = base();
  edit(settings);
  return view.send({ type: 'settings', settings });
};
const english = (key, values = {}) => ENGLISH[key].replace(/\{(\w+)\}/g, (_, n) => values[n]);
const isolated = (s) => `\u2066${s}\u2069`;

// ---- The hotkey recorder
const FIELD = '[data-editor="hotkey"] .hotkey-field';
const caps = (view) => view.page.locator(`${FIELD} .keycap`).allTextContents();

const RECORDINGS = [
  // [what, keys, the hotkey saved or null, the error line while it still records]
  ['Shift+F8', [['chord', 'Shift', 'F8']], 'Shift+F8'],
  ['Shift+A is typing', [['chord', 'Shift', 'A']], null, english('keyAlone', { keys: isolated('Shift + A') })],
  ['Ctrl, Shift and Space', [['chord', 'Control', 'Shift', 'Space']], 'Ctrl+Shift+Space'],
  ['Alt with Backquote at 192', [['chord', 'Alt', { key: '`', code: 'Backquote', keyCode: 192 }]], 'Alt+~'],
  ['Alt with Backquote at 220', [['chord', 'Alt', { key: '^', code: 'Backquote', keyCode: 220 }]], 'Alt+~'],
  ['a lone Print Screen release', [['up', 'PrintScreen']], 'PrintScreen'],
  ['Ctrl held with a Print Screen release', [['down', 'Control'], ['up', 'PrintScreen'], ['up', 'Control']], 'Ctrl+PrintScreen'],
  ['Win, Ctrl and Alt with a digit', [['chord', 'Meta', 'Alt', 'Control', '5']], 'Win+Ctrl+Alt+5'],
  ['KeyY at 90 on a German layout', [['chord', 'Control', { key: 'z', code: 'KeyY', keyCode: 90 }]], 'Ctrl+Z'],
  ['F13 alone', [['press', 'F13']], 'F13'],
  ['an unknown key', [['chord', 'Control', 'ContextMenu']], null, ENGLISH.keyUnknown],
  ['Escape', [['press', 'Escape']], null, ''],
];

test('the recorder: each combination, its messages and what it shows', async () => {
  const view = await open();
  const keys = await keyboardOf(view.page);
  for (const [what, actions, saved, error] of RECORDINGS) {
    await inForce(view, (s) => { s.hotkey = 'Ctrl+Shift+S'; });
    await view.page.click(FIELD);
    assert.equal(await text(view, FIELD), ENGLISH.pressKeys, what);
    for (const [kind, ...specs] of actions) {
      if (kind === 'chord') await keys.chord(...specs);
      else await keys[kind](specs[0]);
    }
    const messages = await view.take();
    const stopped = error === undefined || what === 'Escape';
    const want = [{ type: 'record', on: true }];
    if (stopped) want.push({ type: 'record', on: false });
    assert.deepEqual(messages.filter((m) => m.type === 'record'), want, what);
    assert.deepEqual(saves(messages).map((s) => s.hotkey), saved ? [saved] : [], what);
    if (saved) assert.deepEqual(messages.map((m) => m.type), ['record', 'record', 'save'], `${what}: off before the save`);
    assert.equal(await text(view, '#hotkey-error'), error ?? '', what);
    const recording = await view.page.locator(FIELD).evaluate((e) => e.classList.contains('recording'));
    assert.equal(recording, !stopped, what);
    if (recording) {
      await keys.press('Escape');
      assert.deepEqual(await view.take(), [{ type: 'record', on: false }], what);
    }
  }
  await view.page.close();
});

test('the recorder: held modifiers in order, repeats ignored, blur and window focus stop it', async () => {
  const view = await open({ edit: (m) => { m.settings.hotkey = 'Ctrl+Shift+S'; } });
  const keys = await keyboardOf(view.page);
  assert.deepEqual(await caps(view), ['Ctrl', 'Shift', 'S']);
  assert.equal(await view.page.locator(FIELD).getAttribute('dir'), 'ltr');
  await view.page.click(FIELD);
  await keys.down('Shift');
  await keys.down('Control');
  assert.equal(await text(view, FIELD), 'Ctrl+Shift+…');
  await keys.down('D', { repeat: true });
  assert.deepEqual(await view.types(), ['record']);
  await keys.up('Shift');
  assert.equal(await text(view, FIELD), 'Ctrl+…');
  await keys.down('Shift');
  await keys.down('D');
  await keys.up('D');
  await keys.up('Shift');
  await keys.up('Control');
  assert.deepEqual(saves(await view.take()).map((s) => s.hotkey), ['Ctrl+Shift+D']);
  assert.deepEqual(await caps(view), ['Ctrl', 'Shift', 'D']);

  // Leaving the field, and the window losing the focus, stop without a change.
  for (const leave of [
    () => view.page.click('[data-setting="autostart"]'),
    () => view.page.evaluate(() => window.dispatchEvent(new Event('blur'))),
  ]) {
    await view.send({ type: 'saved' });
    await view.page.click(FIELD);
    await keys.down('Control');
    await leave();
    await keys.press('F9');
    await keys.up('Control');
    const messages = (await view.take()).filter((m) => m.type !== 'save' || m.settings.hotkey !== 'Ctrl+Shift+D');
    assert.deepEqual(messages.filter((m) => m.type === 'record'), [{ type: 'record', on: true }, { type: 'record', on: false }]);
    assert.ok(!saves(messages).some((s) => s.hotkey !== 'Ctrl+Shift+D'));
  }
  await view.page.close();
});

test('the recorder: the reset brings back the default; a refused hotkey goes back with the reason', async () => {
  const view = await open();
  const keys = await keyboardOf(view.page);
  const reset = view.page.locator('[data-editor="hotkey"] .reset');
  assert.equal(await reset.isVisible(), false);
  assert.deepEqual(await caps(view), ['PrtSc']);
  await view.page.click(FIELD);
  await keys.chord('Shift', 'F8');
  assert.deepEqual(saves(await view.take()).map((s) => s.hotkey), ['Shift+F8']);
  await view.send({ type: 'problem', text: 'Another program holds <b>Shift+F8</b>.' });
  assert.deepEqual(await caps(view), ['PrtSc']);
  assert.equal(await text(view, '#hotkey-error'), 'Another program holds <b>Shift+F8</b>.');

  await view.page.click(FIELD);
  assert.equal(await text(view, '#hotkey-error'), '');
  await keys.chord('Control', 'Alt', 'K');
  await view.send({ type: 'saved' });
  await view.take();
  assert.equal(await reset.getAttribute('title'), english('bringBack', { value: isolated('PrtSc') }));
  await reset.click();
  assert.deepEqual(saves(await view.take()).map((s) => s.hotkey), ['PrintScreen']);
  assert.deepEqual(await caps(view), ['PrtSc']);
  assert.equal(await reset.isVisible(), false);
  await view.page.close();
});

// ---- The line width
test('the width: its label in each language, the stroke\'s ground, saving 250 ms later or on release', async () => {
  for (const [language, width, label] of [['en', 7, '7 px'], ['en', 4.5, '4.5 px'], ['ru', 4.5, '4,5 px']]) {
    const view = await open({ edit: (m) => { m.language = language; m.settings.width = width; } });
    assert.equal(await text(view, '.width-label'), label, `${language} ${width}`);
    await view.page.close();
  }
  const view = await open();
  await section(view, 'drawing');
  const ground = () => view.page.locator('.stroke rect').getAttribute('fill');
  assert.equal(await ground(), '#F1F1F1');
  await inForce(view, (s) => { s.colors = ['#FFEE58', '#000000']; });
  assert.equal(await ground(), '#3A3A3A');
  assert.equal(await view.page.locator('.stroke path').getAttribute('stroke'), '#FFEE58');

  const slider = view.page.locator('[data-editor="width"] input[type=range]');
  // Dragged: input events only; released: change.
  await slider.evaluate((e) => { e.value = '12'; e.dispatchEvent(new Event('input')); });
  assert.equal(await text(view, '.width-label'), '12 px');
  assert.equal(await view.page.locator('.stroke path').getAttribute('stroke-width'), '12');
  await view.page.clock.runFor(249);
  assert.deepEqual(saves(await view.take()), []);
  await view.page.clock.runFor(1);
  assert.deepEqual(saves(await view.take()).map((s) => s.width), [12]);
  await slider.evaluate((e) => { e.value = '20'; e.dispatchEvent(new Event('input')); e.dispatchEvent(new Event('change')); });
  assert.deepEqual(saves(await view.take()).map((s) => s.width), [20]);
  await view.page.clock.runFor(1000);
  assert.deepEqual(await view.take(), []);
  const reset = view.page.locator('[data-editor="width"] .reset');
  assert.equal(await reset.getAttribute('title'), english('bringBack', { value: isolated('4 px') }));
  await reset.click();
  assert.deepEqual(saves(await view.take()).map((s) => s.width), [4]);
  assert.equal(await reset.isVisible(), false);
  await view.page.close();
});

// ---- Colours
const SWATCH = '[data-editor="colors"] .swatch';
const lastColors = async (view) => saves(await view.take()).map((s) => s.colors);
const EXTRAS = ['#00ACC1', '#EC407A', '#7CB342', '#6D4C41', '#3949AB', '#9E9E9E', '#FF7043', '#26A69A'];

test('colours: one left stays; the extras in order, then white each time', async () => {
  const view = await open({ edit: (m) => { m.settings.colors = ['#E53935']; } });
  await section(view, 'drawing');
  await view.page.hover(SWATCH);
  assert.equal(await visible(view, `${SWATCH} .remove`), false);
  await view.page.focus(SWATCH);
  await view.page.keyboard.press('Delete');
  assert.deepEqual(await view.take(), []);
  assert.equal(await view.page.locator(SWATCH).getAttribute('title'), '#E53935 is chosen at once');

  await view.page.click('.add-color');
  assert.deepEqual(await lastColors(view), [['#E53935', '#00ACC1']]);
  await inForce(view, (s) => { s.colors = [...EXTRAS]; });
  await view.page.click('.add-color');
  await view.page.click('.add-color');
  assert.deepEqual(await lastColors(view), [[...EXTRAS, '#FFFFFF'], [...EXTRAS, '#FFFFFF', '#FFFFFF']]);
  await inForce(view, (s) => { s.colors = Array(16).fill('#123456'); });
  assert.equal(await view.page.locator('.add-color').isVisible(), false);
  await view.page.close();
});

test('colours: picking replaces the colour live and saves once, 300 ms after the last change', async () => {
  const view = await open();
  await section(view, 'drawing');
  const second = view.page.locator(SWATCH).nth(1);
  await second.click();
  const chooser = view.page.locator('.chooser');
  assert.equal(await chooser.inputValue(), '#fb8c00');
  const pick = (value, type = 'input') => chooser.evaluate((e, [v, ty]) => { e.value = v; e.dispatchEvent(new Event(ty, { bubbles: true })); }, [value, type]);
  await pick('#123456');
  assert.equal(await second.getAttribute('title'), '#123456');
  await view.page.clock.runFor(200);
  await pick('#abcdef');
  await view.page.clock.runFor(299);
  assert.deepEqual(await view.take(), []);
  await view.page.clock.runFor(1);
  const sent = await lastColors(view);
  assert.deepEqual(sent.map((c) => c[1]), ['#ABCDEF']);
  await pick('#abcdef', 'change');
  assert.deepEqual(await view.take(), []);

  // The first colour strokes the width's picture.
  await view.page.locator(SWATCH).first().click();
  await pick('#00ff00');
  assert.equal(await view.page.locator('.stroke path').getAttribute('stroke'), '#00FF00');
  await pick('#00ff00', 'change');
  assert.deepEqual((await lastColors(view)).map((c) => c[0]), ['#00FF00']);
  await view.page.close();
});

test('colours: removed and undone at the old place; arrows and reset with undo', async () => {
  const view = await open();
  await section(view, 'drawing');
  const standard = base().colors;
  await view.page.hover(`${SWATCH} >> nth=2`);
  await view.page.click(`${SWATCH} >> nth=2 >> .remove`);
  assert.deepEqual(await lastColors(view), [standard.filter((_, i) => i !== 2)]);
  assert.equal(await text(view, '#toast-text'), 'The colour #FDD835 is removed.');
  await view.page.click('#toast-undo');
  assert.deepEqual(await lastColors(view), [standard]);

  await view.page.focus(`${SWATCH} >> nth=0`);
  await view.page.keyboard.press('ArrowRight');
  const moved = [standard[1], standard[0], ...standard.slice(2)];
  assert.deepEqual(await lastColors(view), [moved]);
  assert.equal(await view.page.evaluate(() => document.activeElement.dataset.index), '1');
  await view.page.keyboard.press('ArrowLeft');
  assert.deepEqual(await lastColors(view), [standard]);

  await inForce(view, (s) => { s.colors = ['#ffffff', '#000000']; });
  const reset = view.page.locator('[data-editor="colors"] .reset');
  await reset.click();
  assert.deepEqual(await lastColors(view), [standard]);
  assert.equal(await text(view, '#toast-text'), ENGLISH.colorsDefault);
  assert.equal(await reset.isVisible(), false);
  await view.page.click('#toast-undo');
  assert.deepEqual(await lastColors(view), [['#ffffff', '#000000']]);
  // The default palette in small letters is the default one.
  await inForce(view, (s) => { s.colors = standard.map((c) => c.toLowerCase()); });
  assert.equal(await reset.isVisible(), false);
  await view.page.close();
});

// ---- Saving
test('the folder: the default tag, the dialog and Explorer with the folder as typed, the answer', async () => {
  const view = await open({ edit: (m) => { m.settings.save.folder = '  D:\\Shots\\2024 '; } });
  await section(view, 'saving');
  const place = '[data-editor="folder"]';
  assert.equal(await text(view, `${place} .path`), 'D:\\Shots\\2024');
  assert.equal(await view.page.locator(`${place} .path wbr`).count(), 2);
  assert.equal(await view.page.locator(`${place} .folder-box`).getAttribute('title'), 'D:\\Shots\\2024');
  assert.equal(await visible(view, `${place} .tag`), false);
  await view.page.click(`${place} .btn >> text=${ENGLISH.pick}`);
  await view.page.click(`${place} [title="${ENGLISH.openFolderTitle}"]`);
  assert.deepEqual(await view.take(), [
    { type: 'pickFolder', folder: '  D:\\Shots\\2024 ' }, { type: 'openFolder', folder: '  D:\\Shots\\2024 ' }]);

  for (const [path, folder] of [
    ['c:\\users\\ana\\PICTURES\\Screenshots\\', ''],
    ['E:\\Pictures\\', 'E:\\Pictures\\'],
    ['C:\\Users\\Ana\\Pictures\\Screenshots/\\', ''],
    ['C:/Users/Ana/Pictures/Screenshots', 'C:/Users/Ana/Pictures/Screenshots'],
  ]) {
    await view.send({ type: 'folder', path });
    assert.deepEqual(saves(await view.take()).map((s) => s.save.folder), [folder], path);
    assert.equal(await visible(view, `${place} .tag`), folder === '', path);
    assert.equal(await text(view, `${place} .path`), folder || 'C:\\Users\\Ana\\Pictures\\Screenshots', path);
    await view.send({ type: 'folder', path: 'E:\\Other' });
    await view.take();
  }
  await view.page.click(`${place} .btn >> text=${ENGLISH.byDefault}`);
  assert.deepEqual(saves(await view.take()).map((s) => s.save.folder), ['']);
  assert.equal(await visible(view, `${place} .btn >> text=${ENGLISH.byDefault}`), false);
  await view.page.close();
});

test('the file name: inserting at the caret, the example, typing saves 400 ms later or on leaving', async () => {
  const view = await open();
  await section(view, 'saving');
  const field = view.page.locator('[data-editor="name"] input');
  const names = async () => saves(await view.take()).map((s) => s.save.name);
  const example = () => text(view, '[data-editor="name"] .example');
  assert.equal(await example(), 'For example: Screenshot 2024-05-06 12-01-00.png');
  await field.fill('{date}:{time}');
  assert.equal(await example(), 'For example: 2024-05-06-12-01-00.png');

  for (const [value, from, to, button, want, caret] of [
    ['Shot', 4, 4, 'plusDate', 'Shot {date}', 11],
    ['Shot ', 5, 5, 'plusTime', 'Shot {time}', 11],
    ['Shot', 0, 4, 'plusTime', '{time}', 6],
    ['A B', 1, 1, 'plusDate', 'A {date} B', 8],
  ]) {
    await field.fill(value);
    await view.page.clock.runFor(400);
    await view.take();
    await field.evaluate((e, [a, b]) => e.setSelectionRange(a, b), [from, to]);
    await view.page.click(`[data-editor="name"] .btn >> text=${ENGLISH[button]}`);
    assert.deepEqual(await names(), [want], value);
    assert.deepEqual(await field.evaluate((e) => [e === document.activeElement, e.selectionStart, e.selectionEnd]), [true, caret, caret], value);
  }

  await field.fill('{date}:{time}');
  await view.page.clock.runFor(400);
  await view.take();
  await field.press('End');
  await field.pressSequentially('ab');
  await view.page.clock.runFor(399);
  assert.deepEqual(await names(), []);
  await view.page.clock.runFor(1);
  assert.deepEqual(await names(), ['{date}:{time}ab']);
  await field.press('Backspace');
  await view.page.click('[data-setting="save.ask"] .track');
  assert.deepEqual(await names(), ['{date}:{time}a', '{date}:{time}a']);
  await field.focus();
  await field.press('x');
  await field.press('Backspace');
  await view.page.clock.runFor(1000);
  assert.deepEqual(await names(), []);

  await field.fill(' :? ');
  assert.equal(await example(), 'For example: --.png');
  await field.fill('  ');
  assert.equal(await example(), 'For example: —');
  assert.match(await field.getAttribute('class'), /invalid/);
  assert.equal(await text(view, '#name-error'), ENGLISH.nameEmpty);
  await view.page.clock.runFor(1000);
  assert.deepEqual(await names(), []);
  await view.page.click('[data-editor="name"] .reset');
  assert.deepEqual(await names(), ['Screenshot {date} {time}']);
  assert.equal(await field.inputValue(), 'Screenshot {date} {time}');
  await view.page.close();
});
