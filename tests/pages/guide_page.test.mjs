// The guide page as the guide window shows it: the document the program builds (the page with
// the presentation's script in place of its marker), played by the native side's own messages
// (tests/pages/fixtures/guide-*.json), once over a double of the presentation that records
// what the page asks of it and once over the presentation itself.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { launch, newPage } from './support/browser.mjs';
import { builtFile, outputDir, sourceFile, sourceRoot } from './support/built_files.mjs';
import { keyboardOf } from './support/keys.mjs';
import { englishTable, textsByKey } from './support/page_texts.mjs';
import { openPageWindow } from './support/webview.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const MARKER = '/* The clip. */';
const page = builtFile('pages/guide.html');
const ENGLISH = englishTable(page);
const fixture = (name) => JSON.parse(sourceFile(`tests/pages/fixtures/${name}`));
// As the program builds it: the first marker only.
const documentWith = (script) => page.replace(MARKER, () => script);

// Records every mount, update and destroy; its chapter list lacks "save" unless told.
const DOUBLE = `globalThis.TessivoClip = (() => {
  const calls = [];
  window.__clip = calls;
  const chapters = window.__chapters || ['freeze', 'copy-text', 'record'];
  return {
    chapters,
    programWords: (terms) => ({ fromTerms: terms }),
    mount(element, options) {
      calls.push({ kind: 'mount', options: JSON.parse(JSON.stringify(options)), onChapter: typeof options.onChapter });
      element.textContent = 'presentation';
      options.onChapter(2);
      return {
        update: (o) => calls.push({ kind: 'update', options: JSON.parse(JSON.stringify(o)) }),
        destroy: () => calls.push({ kind: 'destroy' }),
      };
    },
  };
})();`;

async function openGuide({ real = false, init = 'guide-init-en.json', edit, chapters } = {}) {
  const tab = await newPage(browser, { viewport: { width: 960, height: 600 } });
  if (chapters) await tab.evaluate((c) => { window.__chapters = c; }, chapters);
  const view = await openPageWindow(tab, documentWith(real ? builtFile('pages/clip.js') : DOUBLE));
  assert.deepEqual(await view.types(), ['ready']);
  if (init) {
    const message = fixture(init);
    if (edit) edit(message);
    await view.send(message);
  }
  return view;
}
const clipCalls = (view) => view.page.evaluate(() => window.__clip);
const offerShown = (view) => view.page.locator('#offer').isVisible();
const text = (view, selector) => view.page.locator(selector).textContent();

test('the body stays hidden until "init", which mounts the presentation with the options', async () => {
  const view = await openGuide({ init: null });
  assert.equal(await view.page.locator('#start').isVisible(), false);
  assert.deepEqual(await clipCalls(view), []);
  const init = fixture('guide-init-en.json');
  await view.send(init);
  assert.equal(await view.page.locator('#start').isVisible(), true);
  const calls = await clipCalls(view);
  assert.equal(calls.length, 1);
  const { options, onChapter } = calls[0];
  assert.equal(onChapter, 'function');
  assert.deepEqual(options.chapters, ['freeze', 'copy-text', 'save', 'record'], '"save" after "copy-text"');
  assert.equal(options.autoplay, true);
  assert.equal(options.caption, true);
  assert.equal(options.keyboard, true);
  assert.equal(options.language, 'en');
  assert.equal(options.direction, 'ltr');
  assert.equal(options.theme, 'dark');
  assert.equal(options.actions, 'column');
  assert.equal(options.hotkey, init.settings.hotkey);
  assert.deepEqual(options.buttons, init.settings.buttons);
  assert.deepEqual(options.icons, init.icons);
  assert.equal(Object.keys(options.icons).length, 21);
  assert.deepEqual(options.words, { keys: { PrintScreen: 'PrtSc' }, program: { fromTerms: {} } });
  await view.page.close();

  // A list that has "save" keeps its order.
  const kept = await openGuide({ chapters: ['copy-text', 'save', 'ask'] });
  assert.deepEqual((await clipCalls(kept))[0].options.chapters, ['copy-text', 'save', 'ask']);
  await kept.page.close();
});

test('the words: the clip section as a tree, the key names and the program words from the terms', async () => {
  const init = fixture('guide-init-de.json');
  const view = await openGuide({
    init: 'guide-init-de.json',
    edit: (m) => {
      m.clip = { ...m.clip, 'picture.explorer.places.0': 'Erster', 'picture.explorer.places.1': 'Zweiter', 'scenes.test.title': 'Titel' };
    },
  });
  const { options } = (await clipCalls(view))[0];
  assert.deepEqual(options.words.picture.explorer.places.slice(0, 2), ['Erster', 'Zweiter']);
  assert.ok(Array.isArray(options.words.picture.explorer.places));
  assert.equal(options.words.scenes.test.title, 'Titel');
  assert.deepEqual(options.words.keys, init.names);
  assert.equal(options.words.keys['~'], '^');
  assert.deepEqual(options.words.program, { fromTerms: init.terms });
  assert.ok(Object.keys(init.terms.program).length > 0, 'the fixture has German program terms');
  assert.equal(options.language, 'de');
  await view.page.close();
});

test('the offer shows only while nobody is signed in; "account" changes the footer only', async () => {
  for (const [signedIn, shown] of [[false, true], [true, false], [null, false]]) {
    const view = await openGuide({ edit: (m) => { m.signedIn = signedIn; } });
    assert.equal(await offerShown(view), shown, `signedIn ${signedIn}`);
    await view.page.close();
  }
  const view = await openGuide();
  assert.equal(await offerShown(view), false);
  await view.send({ type: 'account', signedIn: false });
  assert.equal(await offerShown(view), true);
  await view.send({ type: 'account', signedIn: true });
  assert.equal(await offerShown(view), false);
  assert.deepEqual((await clipCalls(view)).map((c) => c.kind), ['mount']);
  await view.page.close();
});

test('"settings" takes the new language and settings and updates the presentation', async () => {
  const view = await openGuide();
  const german = fixture('guide-settings-de.json');
  await view.send(german);
  const calls = await clipCalls(view);
  assert.deepEqual(calls.map((c) => c.kind), ['mount', 'update']);
  const { options } = calls[1];
  assert.equal(options.language, 'de');
  assert.deepEqual(options.words.program, { fromTerms: german.terms });
  assert.deepEqual(options.words.keys, german.names);
  assert.deepEqual(options.buttons, german.settings.buttons);
  assert.equal(await view.page.evaluate(() => document.documentElement.lang), 'de');
  for (const [, key, shown] of await textsByKey(view.page)) {
    assert.equal(shown, german.texts[key] ?? ENGLISH[key], key);
  }
  // Settings alone keep the language.
  await view.send({ type: 'settings', settings: { ...german.settings, hotkey: 'Ctrl+Shift+S' } });
  const last = (await clipCalls(view)).at(-1).options;
  assert.equal(last.hotkey, 'Ctrl+Shift+S');
  assert.equal(last.language, 'de');
  await view.page.close();
});

test('Escape and "Start" close, the other buttons ask for the settings and the sign-in', async () => {
  const view = await openGuide({ edit: (m) => { m.signedIn = false; } });
  const keys = await keyboardOf(view.page);
  await keys.press('Escape');
  assert.deepEqual(await view.types(), ['close']);
  await view.page.click('#start');
  await view.page.click('#open-settings');
  await view.page.click('#sign-in');
  assert.deepEqual(await view.types(), ['close', 'settings', 'account']);
  await view.page.close();
});

test('markup in a translation and in a button name shows as text', async () => {
  const markup = '<img src=x onerror="window.__ran = 1"><b>Los</b>';
  for (const real of [false, true]) {
    const view = await openGuide({
      real,
      edit: (m) => {
        m.texts = { start: markup, signIn: markup };
        m.signedIn = false;
        m.settings.buttons[0].name = markup;
      },
    });
    assert.equal(await text(view, '#start'), markup);
    assert.equal(await text(view, '#sign-in'), markup);
    const made = await view.page.evaluate(() => {
      const root = document.getElementById('clip').shadowRoot || document;
      return document.querySelectorAll('img, b').length + root.querySelectorAll('img, b').length;
    });
    assert.equal(made, 0, real ? 'the presentation' : 'the page');
    assert.equal(await view.page.evaluate(() => window.__ran), undefined);
    await view.messages();  // no script error, no request
    await view.page.close();
  }
});

test('every key of the English table is in every translation document', () => {
  const files = readdirSync(join(sourceRoot, 'data/translations')).filter((f) => f.endsWith('.json'));
  assert.equal(files.length, 49);
  for (const file of files) {
    const guide = JSON.parse(sourceFile(`data/translations/${file}`)).guide || {};
    for (const key of Object.keys(ENGLISH)) {
      assert.equal(typeof guide[key], 'string', `${file}: guide.${key}`);
    }
  }
});

test('the whole window with the presentation itself, in German, nobody signed in', async () => {
  const view = await openGuide({ real: true, init: 'guide-init-de.json' });
  await view.page.evaluate(() => document.fonts.ready);
  const state = await view.page.evaluate(() => ({
    mounted: !!document.getElementById('clip').shadowRoot,
    start: document.getElementById('start').textContent,
  }));
  assert.equal(state.mounted, true);
  const german = fixture('guide-init-de.json');
  assert.equal(state.start, german.texts.start ?? ENGLISH.start);
  assert.equal(await offerShown(view), true);
  // The real player takes a "settings" without a new mount.
  await view.send(fixture('guide-settings-de.json'));
  await new Promise((resolve) => setTimeout(resolve, 400));
  const file = join(outputDir('guide'), 'guide-de-960x600.png');
  await view.page.screenshot({ path: file });
  console.log(`the guide window: ${file}`);
  await view.messages();
  await view.page.close();
});
