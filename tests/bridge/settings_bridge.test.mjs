// The settings window of tessivo.exe under Wine with the real page in Chromium on the other
// side of the bridge: what the user does in the page reaches the program's settings file, its
// window and its translations. The cases follow one another in one program run.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { launch } from '../pages/support/browser.mjs';
import { sourceFile } from '../pages/support/built_files.mjs';
import { englishTable, textsByKey } from '../pages/support/page_texts.mjs';
import { VK_DOWN, VK_RETURN, WM_APP, WM_CLOSE, WM_KEYDOWN, WM_RBUTTONUP, startProgram, windowsPath } from './support/bridge.mjs';

const TRAY_CALLBACK = WM_APP + 1;  // the main window's message from its tray icon
const SETTINGS = 'Tessivo.settings';
const german = JSON.parse(sourceFile('data/translations/de.json'));
// Nothing that would leave the machine: no model downloads, no update checks.
const settingsText = 'language = "en"\nprivacy_filter = false\nautoupdate = false\n';

let browser;
let program;
let view;

before(async () => {
  browser = await launch();
  program = startProgram('SettingsBridge', { settings: settingsText });
  await program.untilWindow('Tessivo.main');
  // The tray menu's second item, chosen by the keyboard once the menu is up.
  await program.post('Tessivo.main', TRAY_CALLBACK, 0, WM_RBUTTONUP);
  await program.untilWindow('#32768');
  for (const key of [VK_DOWN, VK_DOWN, VK_RETURN]) await program.post('Tessivo.main', WM_KEYDOWN, key);
  await program.untilWindow(SETTINGS);
  view = await program.openPage(browser, SETTINGS, { viewport: { width: 920, height: 640 } });
  view.page.setDefaultTimeout(20_000);
});

after(async () => {
  const code = await program?.close();
  await browser?.close();
  assert.equal(code, 0, `the program's exit code${program?.report()}`);
});

const shown = (selector) => view.page.locator(selector).first().textContent();
const waitUntil = (what, condition, argument) =>
  view.page.waitForFunction(condition, argument, { timeout: 20_000 }).catch((error) => {
    throw new Error(`${what}: ${error.message}${program.report()}`);
  });

test('the page appears with the sandbox\'s settings file', async () => {
  await waitUntil('the settings page filled in', () => document.getElementById('file-path').textContent !== '');
  assert.equal(await shown('#file-path'), windowsPath(program.sandbox.settingsFile));
  assert.equal(await view.page.locator('nav button').first().isVisible(), true);
});

test('flipping "Sound when the microphone listens" writes it to the file and shows "Saved"', async () => {
  await view.page.click('nav button[data-section="buttons"]');
  const control = view.page.getByRole('switch', { name: 'Sound when the microphone listens' });
  assert.equal(await control.getAttribute('aria-checked'), 'true');
  const saved = waitUntil('"Saved"', () => document.getElementById('status-text').textContent === 'Saved');
  await control.click();
  await saved;
  assert.match(readFileSync(program.sandbox.settingsFile, 'utf8'), /^listening_sound = false$/m);
  assert.equal(await control.getAttribute('aria-checked'), 'false');
});

test('choosing Deutsch re-texts the page from the translations and retitles the window', async () => {
  await view.page.click('nav button[data-section="general"]');
  await view.page.selectOption('#language', { label: 'Deutsch' });
  await waitUntil('the page in German', () => document.documentElement.lang === 'de');
  await waitUntil('German texts', (general) => document.querySelector('nav [data-t="general"]').textContent === general,
    german.settings.general);
  const english = englishTable(program.document(SETTINGS));
  const texts = await textsByKey(view.page);
  assert.ok(texts.length > 80, `${texts.length} texts`);
  for (const [kind, key, text] of texts) assert.equal(text, german.settings[key] ?? english[key] ?? key, `${kind} ${key}`);
  const title = `${german.program.Settings} — Tessivo`;
  await program.until(async () => (await program.window(SETTINGS)).title === title, `the title "${title}"`);
  assert.match(readFileSync(program.sandbox.settingsFile, 'utf8'), /^language = "de"$/m);
});

test('the close button asks the page, which answers "closed", and the window goes at once', async () => {
  await program.post(SETTINGS, WM_CLOSE);
  const closed = await program.until(() => {
    const log = program.log();
    const received = log.findIndex((l) => l.event === 'WebMessageReceived' && JSON.parse(l.text).type === 'closed');
    return received >= 0 && log.slice(received).find((l) => l.event === 'WebMessageHandled');
  }, 'the page\'s "closed" handled');
  assert.deepEqual((await view.messages()).filter((m) => m.type === 'closed').length, 1);
  // Gone while the program handled "closed", not by the second's timer for an unanswered close.
  assert.equal(closed.window_open, false);
  assert.equal((await program.window(SETTINGS)).open, false);
});
