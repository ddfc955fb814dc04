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

// ---- Panels
const rectOf = (view, panel) => view.page.locator(`.panel-picture rect[data-panel="${panel}"]`).evaluate((e) =>
  ['x', 'y', 'width', 'height'].map((a) => Number(e.getAttribute(a))));
// The standard buttons give the actions panel the groups 2, 1, 1 and 3: 2 x 1.2 + 7 x 6 + 3 x 2.4
// = 51.6 long; the tools 8, 2 and 1: 2 x 1.2 + 11 x 6 + 2 x 2.4 = 73.2; both 6 + 2 x 1.2 = 8.4 thick.
const PICTURES = [
  ['the default', { tools: ['bottom', 'right'], queries: ['right', 'bottom'] }, [126.8, 136, 73.2, 8.4], [204, 80.4, 8.4, 51.6]],
  ['both bottom-right, tools first', { tools: ['bottom', 'right'], queries: ['bottom', 'right'] }, [71.2, 136, 73.2, 8.4], [148.4, 136, 51.6, 8.4]],
  ['both bottom-right, actions first', { tools: ['bottom', 'right'], queries: ['bottom', 'right'], first: 'queries' }, [126.8, 136, 73.2, 8.4], [71.2, 136, 51.6, 8.4]],
  ['both top-left', { tools: ['top', 'left'], queries: ['top', 'left'] }, [60, 35.6, 73.2, 8.4], [137.2, 35.6, 51.6, 8.4]],
  ['apart at the bottom', { tools: ['bottom', 'left'], queries: ['bottom', 'right'] }, [60, 136, 73.2, 8.4], [148.4, 136, 51.6, 8.4]],
  ['left and top', { tools: ['left', 'top'], queries: ['top', 'left'] }, [47.6, 48, 8.4, 73.2], [60, 35.6, 51.6, 8.4]],
];

test('panels: the picture\'s rectangles, the row of two and swap', async () => {
  const view = await open();
  await section(view, 'panels');
  for (const [what, places, tools, queries] of PICTURES) {
    await inForce(view, (s) => {
      s.panels = {
        tools: { side: places.tools[0], align: places.tools[1] },
        queries: { side: places.queries[0], align: places.queries[1] },
        first: places.first ?? 'tools',
      };
    });
    assert.deepEqual(await rectOf(view, 'tools'), tools, what);
    assert.deepEqual(await rectOf(view, 'queries'), queries, what);
    const sameSpot = places.tools.join() === places.queries.join();
    assert.equal(await visible(view, '.one-row'), sameSpot, what);
  }
  await inForce(view, (s) => { s.panels = { tools: { side: 'top', align: 'left' }, queries: { side: 'top', align: 'left' }, first: 'queries' }; });
  await view.page.click('.one-row .btn');
  assert.deepEqual(saves(await view.take()).map((s) => s.panels.first), ['tools']);
  assert.deepEqual(await rectOf(view, 'tools'), [60, 35.6, 73.2, 8.4]);
  await view.page.click('.one-row .btn');
  assert.deepEqual(saves(await view.take()).map((s) => s.panels.first), ['queries']);
  assert.deepEqual(await rectOf(view, 'queries'), [60, 35.6, 51.6, 8.4]);
  assert.deepEqual(await rectOf(view, 'tools'), [115.6, 35.6, 73.2, 8.4]);
  await view.page.close();
});

test('panels: spots, wrapping arrows, the place names and reset', async () => {
  const view = await open();
  await section(view, 'panels');
  const tools = '.spot-group.tools';
  assert.equal(await text(view, `${tools} .where`), 'Bottom, right');
  await view.page.click(`${tools} .spot[data-place="7"]`);
  const places = async () => saves(await view.take()).map((s) => `${s.panels.tools.side} ${s.panels.tools.align}`);
  assert.deepEqual(await places(), ['left top']);
  assert.equal(await text(view, `${tools} .where`), 'Left, top');
  for (const [key, want] of [['ArrowRight', 'top left'], ['ArrowLeft', 'left top'], ['ArrowDown', 'top left'], ['ArrowUp', 'left top'], ['ArrowUp', 'left bottom']]) {
    await view.page.keyboard.press(key);
    assert.deepEqual(await places(), [want], key);
  }
  assert.equal(await view.page.evaluate(() => document.activeElement.dataset.place), '6');
  await view.page.click('[data-editor="panels"] .reset');
  assert.deepEqual(saves(await view.take()).map((s) => s.panels), [base().panels]);
  assert.equal(await visible(view, '[data-editor="panels"] .reset'), false);

  // Another language: the editors are built anew in it.
  const german = fixture('settings-init-de.json');
  await view.send({ type: 'settings', language: 'de', texts: german.texts, settings: base() });
  assert.equal(await text(view, `${tools} .caption`), german.texts.tools);
  assert.equal(await text(view, `${tools} .where`), german.texts.placeBottomRight);
  assert.equal(await view.page.locator('[data-editor="colors"] .add-color').getAttribute('title'), german.texts.addColor);
  await view.page.close();
});

test('panels: a button from ai to images moves its key to the second actions group', async () => {
  const view = await open({ edit: (m) => { m.settings.buttons[1].mode = 'ai'; } });
  const groups = () => view.page.locator('.panel-picture rect[data-key="queries"]').evaluateAll((keys) =>
    keys.reduce((n, k) => { n[k.dataset.group] = (n[k.dataset.group] || 0) + 1; return n; }, {}));
  assert.deepEqual(await groups(), { 0: 2, 1: 1, 2: 1, 3: 3 });
  await section(view, 'buttons');
  await view.page.click('.card >> nth=1 >> .head');
  await view.page.click('.card >> nth=1 >> input[value="images"]');
  assert.deepEqual(saves(await view.take()).map((s) => s.buttons[1].mode), ['images']);
  assert.deepEqual(await groups(), { 0: 1, 1: 2, 2: 1, 3: 3 });
  await view.page.close();
});

// ---- Query buttons
const card = (i) => `[data-editor="buttons"] .card >> nth=${i}`;
const buttonsSaved = async (view) => saves(await view.take()).map((s) => s.buttons);

test('query buttons: the cards\' heads and the key field\'s rules', async () => {
  const view = await open({ edit: (m) => { m.settings.buttons[2].icon = null; } });
  await section(view, 'buttons');
  assert.deepEqual(await view.page.locator('.card .name').allTextContents(), ['Ask Google', 'Translate', 'Search by image in Google']);
  assert.deepEqual(await view.page.locator('.card .summary').allTextContents(), [
    'Conversation with the AI · “Who or what is in the picture? Explain.”',
    'Answer in a card · “Translate the text in the picture into English. Answer with the translation only.”',
    'Search by image · exact matches',
  ]);
  assert.deepEqual(await view.page.locator('.card .head .keycap').allTextContents(), ['G', 'T', 'I']);
  assert.equal(await visible(view, `${card(0)} >> .editor`), false);
  await view.page.focus(`${card(2)} >> .head`);
  await view.page.keyboard.press('Enter');
  assert.equal(await visible(view, `${card(2)} >> .editor`), true);
  assert.equal(await visible(view, `${card(2)} >> textarea`), false);
  assert.equal(await view.page.locator(`${card(2)} >> .tile-choice[aria-checked=true]`).getAttribute('title'),
    ENGLISH.iconImages + ENGLISH.iconByItself);
  await view.page.keyboard.press('Space');
  assert.equal(await visible(view, `${card(2)} >> .editor`), false);

  await view.page.click(`${card(0)} >> .head .titles`);
  const field = view.page.locator(`${card(0)} >> .key-field`);
  const error = () => text(view, `${card(0)} >> .key-field ~ .error`);
  const keys = await keyboardOf(view.page);
  await field.focus();
  for (const [press, message] of [
    ['N', 'The key N belongs to the tool “Text” already.'],
    ['T', 'The key T belongs to the button “Translate” already: take it away there first.'],
    [{ key: '[', code: 'BracketLeft', keyCode: 219 }, ENGLISH.needLetter],
  ]) {
    await keys.press(press);
    assert.equal(await error(), message);
    assert.deepEqual(await view.take(), []);
    assert.equal(await field.inputValue(), 'G');
  }
  await keys.chord('Control', 'K');
  assert.deepEqual(await view.take(), []);
  await keys.press('7');
  assert.deepEqual((await buttonsSaved(view)).map((b) => b[0].key), ['7']);
  assert.equal(await error(), '');
  assert.equal(await text(view, `${card(0)} >> .head .keycap`), '7');
  await keys.press('Backspace');
  assert.deepEqual((await buttonsSaved(view)).map((b) => b[0].key), [null]);
  assert.equal(await visible(view, `${card(0)} >> .head .keycap`), false);
  await keys.press('N');
  assert.equal(await error(), 'The key N belongs to the tool “Text” already.');
  await keys.press('Escape');
  assert.equal(await field.evaluate((e) => e === document.activeElement), false, 'Escape leaves the field');
  assert.equal(await error(), '', 'leaving hides the error');
  await view.page.close();
});

test('query buttons: typing a name or a question saves 400 ms after the last key or on leaving', async () => {
  for (const [what, selector, member] of [['name', '.name-field', 'name'], ['question', 'textarea', 'prompt']]) {
    const view = await open();
    await section(view, 'buttons');
    await view.page.click(`${card(0)} >> .head .titles`);
    const field = view.page.locator(`${card(0)} >> ${selector}`);
    const was = await field.inputValue();
    await field.focus();
    await field.press('End');
    await field.pressSequentially('xy');
    if (member === 'name') assert.equal(await text(view, `${card(0)} >> .head .name`), `${was}xy`);
    await view.page.clock.runFor(399);
    assert.deepEqual(await view.take(), [], what);
    await view.page.clock.runFor(1);
    assert.deepEqual((await buttonsSaved(view)).map((b) => b[0][member]), [`${was}xy`], what);
    await field.press('Backspace');
    await view.page.click('[data-setting="listening_sound"] .track');
    assert.deepEqual((await buttonsSaved(view)).map((b) => b[0][member]), [`${was}x`, `${was}x`], what);
    await field.focus();
    await field.press('z');
    await field.press('Backspace');
    await view.page.clock.runFor(1000);
    assert.deepEqual(await view.take(), [], `${what}: typed back`);
    await view.page.close();
  }
});

test('query buttons: an emptied name or question blocks saving until filled; modes and icons', async () => {
  const view = await open();
  await section(view, 'buttons');
  await view.page.click(`${card(1)} >> .head .titles`);
  await view.page.fill(`${card(1)} >> .name-field`, '  ');
  assert.equal(await text(view, `${card(1)} >> .name-field ~ .error`), ENGLISH.needName);
  assert.match(await view.page.locator(card(1)).getAttribute('class'), /bad/);
  assert.equal(await text(view, `${card(1)} >> .head .name`), 'Untitled');
  assert.equal(await view.page.locator(`${card(1)} >> .head .name`).evaluate((e) => getComputedStyle(e).color), 'rgb(255, 128, 120)');
  await view.page.clock.runFor(1000);
  await view.page.click('[data-setting="listening_sound"] .track');
  assert.deepEqual(await view.take(), []);
  await view.page.fill(`${card(1)} >> .name-field`, 'Into English');
  await view.page.clock.runFor(400);
  const sent = await buttonsSaved(view);
  assert.deepEqual(sent.map((b) => [b[1].name, sent[0] && true]), [['Into English', true]]);
  assert.equal(await view.page.locator(card(1)).getAttribute('class'), 'card item open');

  await view.page.fill(`${card(1)} >> textarea`, '');
  assert.equal(await text(view, `${card(1)} >> textarea ~ .error`), ENGLISH.needPrompt);
  await view.page.click(`${card(1)} >> input[value="images"]`);
  assert.equal(await visible(view, `${card(1)} >> textarea`), false);
  assert.equal(await text(view, `${card(1)} >> .summary`), 'Search by image · exact matches');
  assert.deepEqual((await buttonsSaved(view)).map((b) => [b[1].mode, b[1].prompt]), [['images', '']]);
  await view.page.click(`${card(1)} >> .tile-choice[data-icon="question"]`);
  assert.deepEqual((await buttonsSaved(view)).map((b) => b[1].icon), ['question']);
  assert.equal(await view.page.locator(`${card(1)} >> .tile-choice[data-icon="question"]`).getAttribute('title'), ENGLISH.iconQuestion);
  await view.page.close();
});

test('query buttons: add up to ten, delete with undo, reset with undo, arrows on the grip', async () => {
  const nine = (m) => { m.settings.buttons = Array.from({ length: 9 }, (_, i) => ({ ...m.settings.buttons[i % 3], key: null, name: `B${i}` })); };
  const view = await open({ edit: nine });
  await section(view, 'buttons');
  const add = view.page.locator('[data-editor="buttonsFoot"] .btn.dashed');
  await add.click();
  const [after] = await buttonsSaved(view);
  assert.equal(after.length, 10);
  assert.deepEqual(after[9], { name: 'New button', mode: 'chat', prompt: ENGLISH.newPrompt, key: null, icon: 'question' });
  assert.deepEqual(await view.page.evaluate(() => {
    const f = document.activeElement;
    return [f.className, f.value, f.selectionStart, f.selectionEnd];
  }), ['name-field', 'New button', 0, 10]);
  assert.equal(await visible(view, `${card(9)} >> .editor`), true);
  assert.equal(await add.isDisabled(), true);
  assert.equal(await add.getAttribute('title'), 'No more than 10 buttons');

  await view.page.click(`${card(1)} >> .delete`);
  const [gone] = await buttonsSaved(view);
  assert.deepEqual(gone.map((b) => b.name), ['B0', 'B2', 'B3', 'B4', 'B5', 'B6', 'B7', 'B8', 'New button']);
  assert.equal(await text(view, '#toast-text'), 'The button “B1” is deleted.');
  assert.equal(await add.isDisabled(), false);
  await view.page.click('#toast-undo');
  assert.deepEqual((await buttonsSaved(view))[0].map((b) => b.name).slice(0, 3), ['B0', 'B1', 'B2']);

  await view.page.focus(`${card(0)} >> .grip`);
  await view.page.keyboard.press('ArrowDown');
  assert.deepEqual((await buttonsSaved(view))[0].map((b) => b.name).slice(0, 3), ['B1', 'B0', 'B2']);
  assert.equal(await view.page.evaluate(() => document.activeElement.closest('.card').querySelector('.name').textContent), 'B0');
  await view.page.keyboard.press('ArrowUp');
  assert.deepEqual((await buttonsSaved(view))[0].map((b) => b.name).slice(0, 3), ['B0', 'B1', 'B2']);

  const reset = view.page.locator('[data-editor="buttonsFoot"] .btn.quiet');
  await reset.click();
  assert.deepEqual(await buttonsSaved(view), [base().buttons]);
  assert.equal(await text(view, '#toast-text'), ENGLISH.buttonsStandard);
  assert.equal(await reset.isVisible(), false);
  await view.page.click('#toast-undo');
  assert.equal((await buttonsSaved(view))[0].length, 10);
  await view.page.close();
});

test('query buttons: a "settings" keeps the editor at its position open; markup shows as text', async () => {
  const markup = '<img src="x" onerror="chrome.webview.postMessage(1)"><b>bold</b>';
  const view = await open({
    edit: (m) => {
      m.settings.buttons[1].name = markup;
      m.settings.buttons[1].prompt = markup;
      m.texts = { modeAnswer: markup };
    },
  });
  await section(view, 'buttons');
  await view.page.click(`${card(1)} >> .head .titles`);
  await view.send({ type: 'settings', settings: { ...base(), buttons: base().buttons.map((b) => ({ ...b, name: `${b.name}!` })) } });
  assert.equal(await visible(view, `${card(1)} >> .editor`), true);
  assert.equal(await visible(view, `${card(0)} >> .editor`), false);
  assert.equal(await text(view, `${card(1)} >> .head .name`), 'Translate!');
  await view.send(Object.assign(fixture('settings-init-en.json'), {
    type: 'settings', texts: { modeAnswer: markup },
  }));
  assert.equal(await visible(view, `${card(1)} >> .editor`), true);
  await inForce(view, (s) => { s.buttons[1].name = markup; s.buttons[1].prompt = markup; });
  assert.equal(await text(view, `${card(1)} >> .head .name`), markup);
  assert.equal(await text(view, `${card(1)} >> .summary`), `${markup} · “${markup}”`);
  assert.equal(await view.page.locator(`${card(1)} >> .modes label >> nth=1`).locator('div').first().textContent(), markup);
  assert.equal(await view.page.locator('img, b').count(), 0);
  await view.page.close();
});

// ---- Dragging
const middle = async (locator) => {
  const box = await locator.boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
};

test('dragging a card: 4 px is a click, 6 px lifts, passing a middle reorders, one save', async () => {
  const view = await open();
  await section(view, 'buttons');
  const mouse = view.page.mouse;
  const [x, y] = await middle(view.page.locator(`${card(0)} >> .grip`));
  const lifted = () => view.page.evaluate(() => [document.querySelectorAll('.lifted').length, document.body.classList.contains('dragging')]);
  await mouse.move(x, y);
  await mouse.down();
  await mouse.move(x, y + 4);
  assert.deepEqual(await lifted(), [0, false]);
  await mouse.up();
  assert.deepEqual(await view.take(), []);
  assert.equal(await visible(view, `${card(0)} >> .editor`), false);

  await mouse.move(x, y);
  await mouse.down();
  await mouse.move(x, y + 6);
  assert.deepEqual(await lifted(), [1, true]);
  await mouse.move(x, y + 3);
  assert.deepEqual(await view.take(), []);
  const [, next] = await middle(view.page.locator(`${card(1)} >> .head`));
  await mouse.move(x, next + 4, { steps: 4 });
  assert.deepEqual(await view.page.locator('.card .name').allTextContents(), ['Translate', 'Ask Google', 'Search by image in Google']);
  await mouse.up();
  assert.deepEqual(await lifted(), [0, false]);
  assert.deepEqual((await buttonsSaved(view)).map((b) => b.map((x) => x.key)), [['T', 'G', 'I']]);
  assert.equal(await visible(view, '.card .editor >> visible=true'), false, 'the click that ends a drag opens nothing');

  // Back where it was: no save.
  const [gx, gy] = await middle(view.page.locator(`${card(1)} >> .grip`));
  await mouse.move(gx, gy);
  await mouse.down();
  await mouse.move(gx, gy - 30, { steps: 3 });
  await mouse.move(gx, gy, { steps: 3 });
  await mouse.up();
  assert.deepEqual(await view.take(), []);
  await view.page.close();
});

test('dragging a swatch: a short press opens the chooser; only near the row does it reorder', async () => {
  const view = await open();
  await section(view, 'drawing');
  const mouse = view.page.mouse;
  const [x, y] = await middle(view.page.locator(SWATCH).nth(1));
  const [nextX] = await middle(view.page.locator(SWATCH).nth(2));
  await mouse.move(x, y);
  await mouse.down();
  await mouse.move(x + 4, y);
  await mouse.up();
  assert.equal(await view.page.locator('.chooser').inputValue(), '#fb8c00');

  await mouse.move(x, y);
  await mouse.down();
  await mouse.move(nextX + 4, y - 30, { steps: 4 });
  assert.deepEqual(await view.take(), []);
  await mouse.move(nextX + 4, y, { steps: 2 });
  await mouse.up();
  const standard = base().colors;
  assert.deepEqual(await lastColors(view), [[standard[0], standard[2], standard[1], ...standard.slice(3)]]);
  await view.page.close();
});
