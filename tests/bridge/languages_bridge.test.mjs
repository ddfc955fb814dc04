// The language chooser of tessivo.exe under Wine with the real page in Chromium on the other
// side of the bridge: a choice lands in a settings file that names no language, and a file with
// a mistake stays byte for byte after Escape and after a choice.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { launch } from '../pages/support/browser.mjs';
import { keyboardOf } from '../pages/support/keys.mjs';
import { startProgram } from './support/bridge.mjs';

const LANGUAGES = 'Tessivo.languages';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

// The program started with `settings` (none: a first start) and its chooser's page up.
async function chooser(name, settings) {
  const program = startProgram(name, { settings });
  await program.untilWindow(LANGUAGES);
  const view = await program.openPage(browser, LANGUAGES, { viewport: { width: 760, height: 610 } });
  view.page.setDefaultTimeout(20_000);
  await view.page.waitForFunction(() => !document.body.classList.contains('loading'));
  return { program, view };
}

async function ended(program) {
  await program.untilWindow(LANGUAGES, false);
  const code = await program.close();
  assert.equal(code, 0, `the program's exit code${program.report()}`);
}

test('a choice lands in a file that names no language', async () => {
  // Nothing that would leave the machine: no model downloads, no update checks.
  const { program, view } = await chooser('LanguagesBridgeChoose', 'privacy_filter = false\nautoupdate = false\n');
  await view.page.click('#all .tile[data-code="de"]');
  await ended(program);
  assert.match(readFileSync(program.sandbox.settingsFile, 'utf8'), /^language = "de"$/m);
});

test('a file with a mistake stays as it is after Escape and after a choice', async () => {
  const broken = 'hotkey = "PrintScreen"\nprivacy_filter = false\nautoupdate = tru\n';
  for (const [name, end] of [
    ['LanguagesBridgeEscape', async (view) => (await keyboardOf(view.page)).press('Escape')],
    ['LanguagesBridgeChoice', (view) => view.page.click('#un .tile[data-code="fr"]')],
  ]) {
    const { program, view } = await chooser(name, broken);
    await end(view);
    await ended(program);
    assert.equal(readFileSync(program.sandbox.settingsFile, 'utf8'), broken, name);
  }
});
