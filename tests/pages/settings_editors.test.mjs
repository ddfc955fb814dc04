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
