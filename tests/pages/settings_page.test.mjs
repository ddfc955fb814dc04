// The settings page as the settings window shows it, played by the native side's recorded
// messages (tests/pages/fixtures/settings-*.json) on a clock that moves only when told.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch } from './support/browser.mjs';
import { keyboardOf } from './support/keys.mjs';
import { sourceFile, sourceRoot } from './support/built_files.mjs';
import { textsByKey } from './support/page_texts.mjs';
import { ENGLISH, fixture, openSettings, saves, section, text, visible } from './support/settings_page.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const open = (options) => openSettings(browser, options);
const status = (view) => text(view, '#status-text');

// Where a settings object differs from another: the dotted paths of the leaves.
function differences(a, b, path = '') {
  if (a && b && typeof a === 'object' && typeof b === 'object') {
    const names = new Set([...Object.keys(a), ...Object.keys(b)]);
    return [...names].flatMap((n) => differences(a[n], b[n], path ? `${path}.${n}` : n));
  }
  return JSON.stringify(a) === JSON.stringify(b) ? [] : [path];
}

test('the body stays invisible until "init"', async () => {
  const view = await open({ init: null });
  assert.equal(await visible(view, 'nav button'), false);
  assert.equal(await visible(view, '#general'), false);
  await view.send(fixture('settings-init-en.json'));
  assert.equal(await visible(view, 'nav button'), true);
  assert.equal(await visible(view, '[data-k="kHotkey"]'), true);
  await view.page.close();
});

test('texts come from the language, else English, else the key; lang and dir follow', async () => {
  const german = JSON.parse(sourceFile('data/translations/de.json')).settings;
  for (const { init, rtl, lang } of [
    { init: 'en', rtl: false, lang: 'en' },
    { init: 'de', rtl: false, lang: 'de' },
    { init: 'ar', rtl: true, lang: 'ar' },
  ]) {
    let texts;
    const view = await open({
      init,
      before: () => {
        const probe = document.createElement('span');
        probe.dataset.t = 'noSuchKey';
        probe.id = 'probe';
        document.querySelector('.brand').append(probe);
      },
      edit: (m) => {
        delete m.texts.general;  // a key without translation
        texts = m.texts;
      },
    });
    if (init === 'de') {
      assert.equal(Object.keys(texts).length, Object.keys(ENGLISH).length - 1, 'the fixture holds de.json\'s texts');
      for (const [key, value] of Object.entries(texts)) assert.equal(value, german[key], key);
    }
    const want = (key) => texts[key] ?? ENGLISH[key] ?? key;
    const shown = await view.page.evaluate(() => ({
      lang: document.documentElement.lang,
      dir: document.documentElement.dir,
    }));
    shown.items = await textsByKey(view.page);
    assert.equal(shown.lang, lang);
    assert.equal(shown.dir, rtl ? 'rtl' : 'ltr');
    assert.ok(shown.items.length > 80, `${shown.items.length} texts`);
    for (const [kind, key, value] of shown.items) assert.equal(value, want(key), `${init}: ${kind} ${key}`);
    assert.equal(await text(view, '#probe'), 'noSuchKey');
    assert.equal(await text(view, 'nav [data-t="general"]'), 'General');
    await view.page.close();
  }
});

const SWITCHES = [
  ['general', 'autostart'],
  ['saving', 'save.ask'],
  ['saving', 'save.copy'],
  ['buttons', 'listening_sound'],
  ['models', 'privacy_filter'],
  ['about', 'autoupdate'],
];

test('a switch sends one "save" at once that differs only there', async () => {
  const view = await open();
  let before = fixture('settings-init-en.json').settings;
  for (const [id, path] of SWITCHES) {
    await section(view, id);
    await view.take();
    const control = view.page.locator(`.switch[data-setting="${path}"]`);
    const was = await control.getAttribute('aria-checked');
    await control.click();
    const sent = saves(await view.take());
    assert.equal(sent.length, 1, path);
    assert.deepEqual(differences(before, sent[0]), [path]);
    assert.notEqual(await control.getAttribute('aria-checked'), was);
    before = sent[0];
  }
  await view.page.close();
});

test('a change with a delay sends one "save" after it; back to the settings in force, nothing', async () => {
  const view = await open();
  await view.page.evaluate(() => { state.draft.width = 7; changed(400); state.draft.width = 8; changed(400); });
  await view.page.clock.runFor(399);
  assert.deepEqual(await view.take(), []);
  await view.page.clock.runFor(1);
  const sent = saves(await view.take());
  assert.deepEqual(sent.map((s) => s.width), [8]);
  await view.send({ type: 'saved' });
  await view.page.evaluate(() => { state.draft.width = 9; changed(400); });
  await view.page.clock.runFor(200);
  await view.page.evaluate(() => { state.draft.width = 8; changed(400); });
  await view.page.clock.runFor(1000);
  assert.deepEqual(await view.take(), []);
  await view.page.close();
});

test('two quick changes show "Saved" only after both answers, neutral again 1800 ms later', async () => {
  const view = await open();
  await view.page.click('.switch[data-setting="autostart"]');
  await view.page.click('.switch[data-setting="autostart"]');
  assert.equal(saves(await view.take()).length, 2);
  await view.send({ type: 'saved' });
  assert.equal(await status(view), 'Changes are saved at once');
  await view.send({ type: 'saved' });
  assert.equal(await status(view), 'Saved');
  assert.match(await view.page.locator('#status').getAttribute('class'), /saved/);
  await view.page.clock.runFor(1799);
  assert.equal(await status(view), 'Saved');
  await view.page.clock.runFor(1);
  assert.equal(await status(view), 'Changes are saved at once');
  await view.page.close();
});

test('with a blank button name in force a flipped switch sends nothing and says notSaved', async () => {
  const view = await open({ edit: (m) => { m.settings.buttons[1].name = '  '; } });
  await view.page.click('.switch[data-setting="autostart"]');
  assert.deepEqual(await view.take(), []);
  assert.equal(await status(view), 'Not saved: fix the mistake');
  await view.page.evaluate(() => { state.draft.buttons[1].name = 'Translate'; changed(0); });
  assert.equal(saves(await view.take()).length, 1);
  assert.equal(await status(view), 'Changes are saved at once');
  await view.page.close();
});

test('"problem": another hotkey goes back under its field, else an error toast for 9000 ms', async () => {
  const view = await open();
  await view.page.evaluate(() => { state.draft.hotkey = 'Ctrl+Shift+S'; changed(0); });
  assert.deepEqual(saves(await view.take()).map((s) => s.hotkey), ['Ctrl+Shift+S']);
  await view.send({ type: 'problem', text: 'Another program has the keys Ctrl+Shift+S.' });
  assert.equal(await text(view, '#hotkey-error'), 'Another program has the keys Ctrl+Shift+S.');
  assert.equal(await visible(view, '#toast'), false);
  await view.page.click('.switch[data-setting="autostart"]');
  const next = saves(await view.take());
  assert.deepEqual(next.map((s) => [s.hotkey, s.autostart]), [['PrintScreen', true]]);

  await view.send({ type: 'problem', text: 'The settings file could not be written.' });
  assert.equal(await visible(view, '#toast.failed'), true);
  assert.equal(await text(view, '#toast-text'), 'The settings file could not be written.');
  await view.page.clock.runFor(8999);
  assert.equal(await visible(view, '#toast'), true);
  await view.page.clock.runFor(1);
  assert.equal(await visible(view, '#toast'), false);

  // Nothing in flight to compare with: the toast, not the hotkey.
  await view.send({ type: 'problem', text: 'Late.' });
  assert.equal(await text(view, '#toast-text'), 'Late.');
  await view.page.keyboard.press('Escape');
  assert.equal(await visible(view, '#toast'), false);
  await view.page.close();
});

test('the banner of a broken file shows with "fileProblem" and goes with "saved"', async () => {
  const view = await open();
  assert.equal(await visible(view, '#banner'), false);
  await view.send({ type: 'fileProblem', text: 'line 3: expected `=`' });
  assert.equal(await visible(view, '#banner'), true);
  assert.equal(await text(view, '#banner-text'), 'line 3: expected `=`');
  await view.page.click('#banner [data-send="openFile"]');
  assert.deepEqual(await view.types(), ['openFile']);
  await view.send({ type: 'saved' });
  assert.equal(await visible(view, '#banner'), false);
  await view.page.close();
});

test('"close" sends a waiting save before "closed"', async () => {
  const view = await open();
  await view.page.evaluate(() => { state.draft.width = 12; changed(400); });
  await view.send({ type: 'close' });
  const messages = await view.take();
  assert.deepEqual(messages.map((m) => m.type), ['save', 'closed']);
  assert.equal(messages[0].settings.width, 12);
  await view.page.clock.runFor(1000);
  assert.deepEqual(await view.take(), []);
  await view.page.close();
});

async function searchState(view) {
  return view.page.evaluate(() => ({
    items: [...document.querySelectorAll('section .item:not(.miss)')].map((e) => e.dataset.k ?? e.querySelector('.name').textContent),
    counts: Object.fromEntries([...document.querySelectorAll('nav button')].map((b) =>
      [b.dataset.section, b.classList.contains('dim') ? 'dim' : b.querySelector('.count').textContent])),
    found: CSS.highlights.get('found') ? [...CSS.highlights.get('found')].map((r) => r.toString()) : [],
    nothing: !document.getElementById('nothing').hidden,
  }));
}

test('searching "key" shows its items, counts the sections and marks the words', async () => {
  const view = await open();
  await view.page.fill('#find', 'KEY');
  const found = await searchState(view);
  assert.deepEqual(found.items, ['kHotkey', 'kAutostart', 'kModels']);
  assert.deepEqual(found.counts, {
    general: '2', drawing: 'dim', panels: 'dim', saving: 'dim', buttons: 'dim', models: '1', account: 'dim', about: 'dim',
  });
  assert.deepEqual(found.found, ['key', 'key', 'key']);  // Hotkey, the hotkey, keys
  assert.equal(found.nothing, false);
  assert.equal(await visible(view, '#drawing'), false);
  // The query buttons' cards are found by their names and summaries.
  await view.page.fill('#find', 'google');
  const cards = await searchState(view);
  assert.deepEqual(cards.items, ['Ask Google', 'Search by image in Google', 'kAccount']);
  assert.equal(cards.counts.buttons, '2');
  assert.equal(cards.counts.account, '1');
  await view.page.fill('#find', 'zzzz');
  assert.equal((await searchState(view)).nothing, true);
  await view.page.click('#clear');
  assert.equal(await view.page.evaluate(() => document.activeElement.id), 'find');
  assert.equal(await visible(view, '#drawing'), false);
  assert.equal(await visible(view, '#general'), true);
  await view.page.close();
});

test('"ё" and "е" find each other', async () => {
  for (const [written, typed] of [['Сочетание ёж', 'еж'], ['Сочетание елка', 'ёлка']]) {
    const view = await open({ edit: (m) => { m.language = 'ru'; m.texts = { hotkey: written }; } });
    await view.page.fill('#find', typed);
    const found = await searchState(view);
    assert.deepEqual(found.items, ['kHotkey'], typed);
    assert.deepEqual(found.found, [written.slice(-typed.length)]);
    await view.page.close();
  }
});

test('the search field: Enter goes to the item, Arrow Down into it, Escape clears then leaves', async () => {
  const view = await open();
  await view.page.fill('#find', 'clipboard');
  await view.page.press('#find', 'Enter');
  assert.equal(await view.page.inputValue('#find'), '');
  assert.equal(await visible(view, '#saving'), true);
  assert.equal(await view.page.evaluate(() => document.activeElement.dataset.setting), 'save.copy');
  assert.match(await view.page.locator('[data-k="kSaveCopy"]').getAttribute('class'), /flash/);

  await view.page.fill('#find', 'clipboard');
  await view.page.press('#find', 'ArrowDown');
  assert.equal(await view.page.evaluate(() => document.activeElement.dataset.setting), 'save.copy');
  assert.equal(await view.page.inputValue('#find'), 'clipboard');

  await view.page.focus('#find');
  await view.page.press('#find', 'Escape');
  assert.equal(await view.page.inputValue('#find'), '');
  assert.equal(await view.page.evaluate(() => document.activeElement.id), 'find');
  await view.page.press('#find', 'Escape');
  assert.notEqual(await view.page.evaluate(() => document.activeElement.id), 'find');
  await view.page.close();
});

test('the download line of each models state, in Russian numbers', async () => {
  const cases = [
    ['off', 'Not downloaded · 0 MB', null, null],
    ['waiting', 'Will be downloaded in a moment · 1 235 MB', 'Pause', true],
    ['waiting-offline', 'No connection: trying again in two minutes · 400 of 1 235 MB', 'Pause', true],
    ['waiting-server', 'The server answered with an error: trying again in two minutes', 'Pause', true],
    ['waiting-damaged', 'A file came damaged: it is downloaded again in two minutes', 'Pause', true],
    ['waiting-disk', 'The model couldn\'t be saved: is there room on the disk? Trying again in two minutes', 'Pause', true],
    ['downloading', '99% · 1 230 of 1 235 MB · 2,3 MB/s', 'Pause', true],
    ['paused', 'Paused · 600 of 1 235 MB', 'Resume', false],
    ['ready', 'Downloaded · 1 235 MB', null, null],
  ];
  const view = await open({ edit: (m) => { m.language = 'ru'; m.texts = {}; } });
  await section(view, 'models');
  for (const [name, line, button, paused] of cases) {
    await view.send(fixture(`settings-models-${name}.json`));
    assert.equal((await text(view, '#model-state')).replace(/\u00a0/g, ' '), line, name);
    assert.equal(await visible(view, '#model-progress'), button !== null, name);
    assert.equal(await visible(view, '#model-pause'), button !== null, name);
    if (button === null) continue;
    assert.equal(await text(view, '#model-pause'), button);
    await view.page.click('#model-pause');
    assert.deepEqual(await view.take(), [{ type: 'pauseModels', paused }]);
  }
  await view.send(fixture('settings-models-downloading.json'));
  assert.equal(await view.page.locator('#model-progress div').evaluate((e) => e.style.width), '99.6%');
  await view.page.close();
});

test('the account row in its three states', async () => {
  const view = await open();
  await section(view, 'account');
  for (const [signedIn, title, button, callout] of [
    [null, 'Signing in to Google', 'Open', false],
    [false, 'Not signed in', 'Sign in', true],
    [true, 'Signed in', 'Open', false],
  ]) {
    if (signedIn !== null) await view.send({ type: 'account', signedIn });
    assert.equal(await text(view, '#account-title'), title);
    assert.equal(await text(view, '#account-button'), button);
    assert.equal(await view.page.locator('#account-dot').isVisible(), signedIn !== null);
    assert.equal(await view.page.locator('#nav-dot').isVisible(), callout);
    assert.equal(await view.page.locator('#sign-in-callout').evaluate((e) => !e.hidden), callout);
    await view.page.click('#account-button');
    assert.deepEqual(await view.types(), ['account']);
  }
  await view.page.close();
});

test('the updates table in each state, checked today and another day', async () => {
  const checked = 'Last checked: 07:08 AM';
  const cases = [
    ['source', 'A program run from its source doesn\'t update itself', '', null],
    ['waiting', 'Not checked for updates yet', '', ['Check for updates', false, 'checkUpdates']],
    ['checking', 'Checking for updates…', '', ['Check for updates', true, null]],
    ['latest', 'You have the latest version', checked, ['Check for updates', false, 'checkUpdates']],
    ['available', 'Version 9.8.7 is available', checked, ['Update to 9.8.7', false, 'installUpdate']],
    ['downloading', 'Downloading version 9.8.7…', '', ['Update to 9.8.7', true, null]],
    ['ready', 'Version 9.8.7 is ready to install', 'It installs itself once the program\'s windows are closed.', ['Update to 9.8.7', false, 'installUpdate']],
    ['failed', null, checked, ['Check for updates', false, 'checkUpdates']],
  ];
  const view = await open();
  await section(view, 'about');
  await view.take();
  for (const [name, title, desc, button] of cases) {
    const message = fixture(`settings-updates-${name}.json`);
    await view.send(message);
    assert.equal(await text(view, '#updates-title'), title ?? message.updates.problem, name);
    assert.ok(await text(view, '#updates-title'), name);
    assert.equal(await view.page.locator('#updates-desc').evaluate((e) => (e.hidden ? '' : e.textContent)), desc, name);
    assert.equal(await visible(view, '#updates-button'), button !== null, name);
    if (!button) continue;
    const [label, disabled, command] = button;
    assert.equal(await text(view, '#updates-button'), label, name);
    assert.equal(await view.page.isDisabled('#updates-button'), disabled, name);
    if (command) {
      await view.page.click('#updates-button');
      assert.deepEqual(await view.types(), [command], name);
    }
  }
  // Ready without installing by itself: when it was checked.
  await view.page.click('.switch[data-setting="autoupdate"]');
  await view.send(fixture('settings-updates-ready.json'));
  assert.equal(await text(view, '#updates-desc'), checked);
  await view.page.close();

  const later = await open({ time: Date.UTC(2024, 4, 20, 12, 0) });
  await later.send(fixture('settings-updates-latest.json'));
  assert.equal(await text(later, '#updates-desc'), 'Last checked: May 6, 07:08 AM');
  const german = await open({ init: 'de' });
  await german.send(fixture('settings-updates-latest.json'));
  assert.match(await text(german, '#updates-desc'), /07:08$/);
  await later.page.close();
  await german.page.close();
});

test('About asks for the licences once; the licence and components pages', async () => {
  const view = await open();
  await section(view, 'about');
  await section(view, 'general');
  await section(view, 'about');
  assert.deepEqual(await view.types(), ['licenses']);

  await view.page.click('[data-about="components"]');
  assert.equal(await text(view, '#components-desc'), '');
  assert.equal(await view.page.locator('.component').count(), 0);
  const licenses = fixture('settings-licenses.json');
  licenses.texts.push('Third text.');
  const three = licenses.components.findIndex((c) => !c.downloaded);
  const chosen = licenses.components[three];
  chosen.texts = [0, 1, licenses.texts.length - 1];
  await view.send(licenses);
  const builtIn = licenses.components.filter((c) => !c.downloaded).length;
  assert.ok(builtIn > 5);
  assert.equal(await text(view, '#components-desc'),
    `Open source libraries in the program: ${builtIn}, each under its own license; a click on one shows it.`);
  assert.equal(await view.page.locator('.component').count(), licenses.components.length);
  assert.deepEqual(await view.page.locator('.component-group h2').allTextContents(), ['Built into the program', 'Downloaded for masking']);
  const row = view.page.locator('.component').nth(three);
  assert.deepEqual(await row.locator('span').allTextContents(), [chosen.name, chosen.version, chosen.license]);
  await row.click();
  assert.equal(await row.getAttribute('aria-expanded'), 'true');
  assert.equal(await view.page.locator('.component-text').first().textContent(),
    [chosen.url, licenses.texts[0], licenses.texts[1], 'Third text.'].join('\n\n'));
  await row.click();
  assert.equal(await row.getAttribute('aria-expanded'), 'false');
  assert.equal(await view.page.locator('.component-text').first().isVisible(), false);

  await view.page.keyboard.press('Escape');
  assert.equal(await visible(view, '#about-components'), false);
  await view.page.click('[data-about="license"]');
  assert.equal(await text(view, '#license-text'), licenses.license);
  assert.match(licenses.license, /MIT License/);
  await view.page.click('#about-back');
  assert.equal(await visible(view, '#about-license'), false);
  assert.deepEqual(await view.types(), []);
  await view.page.close();
});

test('Ctrl+F and F3 go to the search; a dropped file does nothing; the context menu only in text fields', async () => {
  const view = await open();
  await view.page.fill('#find', 'colour');
  await view.page.locator('nav button[data-section="about"]').focus();
  for (const keys of ['Control+f', 'F3']) {
    await view.page.locator('.switch[data-setting="autostart"]').focus().catch(() => {});
    await view.page.keyboard.press(keys);
    assert.deepEqual(await view.page.evaluate(() => {
      const f = document.activeElement;
      return [f.id, f.selectionStart, f.selectionEnd];
    }), ['find', 0, 6], keys);
  }
  await view.page.fill('#find', '');

  const dropped = await view.page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(['x'], 'a.html', { type: 'text/html' }));
    const target = document.querySelector('main');
    return ['dragover', 'drop'].map((type) => !target.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true })));
  });
  assert.deepEqual(dropped, [true, true]);
  assert.equal(view.page.url(), 'about:blank');

  const menus = await view.page.evaluate(() => {
    const field = document.createElement('input');
    const range = document.createElement('input');
    range.type = 'range';
    const readOnly = document.createElement('input');
    readOnly.readOnly = true;
    const area = document.createElement('textarea');
    document.querySelector('.version').append(field, range, readOnly, area);
    const opens = (e) => e.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
    return {
      search: opens(document.getElementById('find')), field: opens(field), area: opens(area),
      range: opens(range), readOnly: opens(readOnly), path: opens(document.getElementById('file-path')),
      select: opens(document.getElementById('language')), page: opens(document.body),
    };
  });
  assert.deepEqual(menus, { search: true, field: true, area: true, range: false, readOnly: false, path: false, select: false, page: false });
  assert.deepEqual(await view.take(), []);
  await view.page.close();
});

test('markup from outside the page shows as text', async () => {
  const markup = '<img src="x" onerror="chrome.webview.postMessage(1)"><b>bold</b>';
  const view = await open({
    edit: (m) => {
      m.settings.buttons[0].name = markup;
      m.file = `C:\\${markup}\\settings.toml`;
      m.texts = { general: markup };
    },
  });
  await view.send({ type: 'fileProblem', text: markup });
  await view.page.evaluate(() => { state.draft.hotkey = state.inForce.hotkey; state.draft.autostart = true; changed(0); });
  await view.send({ type: 'problem', text: markup });
  assert.equal(await text(view, '#file-path'), `C:\\${markup}\\settings.toml`);
  assert.equal(await text(view, 'nav [data-t="general"]'), markup);
  assert.equal(await text(view, '#banner-text'), markup);
  assert.equal(await text(view, '#toast-text'), markup);
  await section(view, 'buttons');
  assert.equal(await text(view, '.cards .card .name'), markup);
  assert.equal(await view.page.locator('img, b').count(), 0);
  assert.deepEqual((await view.take()).map((m) => m.type), ['save']);
  await view.page.close();
});

test('the saves of a few edits, recorded for the native side', async () => {
  const view = await open();
  const recorded = [];
  const record = async (edit) => {
    const sent = (await view.take()).filter((m) => m.type === 'save');
    assert.equal(sent.length, 1, edit);
    recorded.push({ edit, message: sent[0] });
    await view.send({ type: 'saved' });
  };
  await view.page.click('.switch[data-setting="autostart"]');
  await record('autostart on');
  await view.page.selectOption('#language', 'de');
  await record('the language German');
  await section(view, 'saving');
  await view.page.click('.switch[data-setting="save.ask"]');
  await record('ask where to save');
  await section(view, 'models');
  await view.page.click('.switch[data-setting="privacy_filter"]');
  await record('the privacy model off');
  await view.page.evaluate(() => { state.draft.width = 6.5; changed(250); });
  await view.page.clock.runFor(250);
  await record('a width of 6.5');

  // Each editor's typical change, made in the editor.
  const keys = await keyboardOf(view.page);
  await section(view, 'general');
  await view.page.click('[data-editor="hotkey"] .hotkey-field');
  await keys.chord('Control', 'Shift', 'S');
  await record('the hotkey Ctrl+Shift+S recorded');
  await view.page.click('[data-editor="hotkey"] .hotkey-field');
  await keys.chord('Alt', { key: '^', code: 'Backquote', keyCode: 220 });
  await record('the hotkey Alt+~ recorded on a German layout');
  await section(view, 'drawing');
  await view.page.locator('[data-editor="width"] input[type=range]').fill('12');
  await record('the width slider at 12');
  await view.page.click('.add-color');
  await record('a colour added');
  await section(view, 'panels');
  await view.page.click('.spot-group.queries .spot[data-place="4"]');
  await record('the actions at the bottom, right');
  await view.page.click('.one-row .btn');
  await record('the panels swapped');
  await section(view, 'saving');
  await view.send({ type: 'folder', path: 'D:\\Shots\\' });
  await record('a folder chosen');
  await view.page.locator('[data-editor="name"] input').fill('Shot');
  await view.page.clock.runFor(400);
  await record('the file name typed');
  await view.page.click('[data-editor="name"] .btn >> text=+ date');
  await record('the date inserted into the name');
  await section(view, 'buttons');
  await view.page.click('[data-editor="buttonsFoot"] .btn.dashed');
  await record('a button added');
  await view.page.focus('[data-editor="buttons"] .card >> nth=3 >> .key-field');
  await keys.press('Q');
  await record('the new button\'s key Q');
  await view.page.click('[data-editor="buttons"] .card >> nth=3 >> input[value="images"]');
  await record('the new button an image search');
  await view.page.focus('[data-editor="buttons"] .card >> nth=3 >> .grip');
  await view.page.keyboard.press('ArrowUp');
  await record('the new button moved up');
  await view.page.click('[data-editor="buttons"] .card >> nth=0 >> .delete');
  await record('the first button deleted');
  await view.page.close();

  const file = join(sourceRoot, 'tests/pages/fixtures/settings-saves.json');
  const wanted = JSON.stringify(recorded, null, 2) + '\n';
  let found = '';
  try { found = sourceFile('tests/pages/fixtures/settings-saves.json'); } catch {}
  if (found !== wanted) {
    writeFileSync(file, wanted);
    assert.fail(`${file} changed and was written anew: look at the difference and commit it`);
  }
});
