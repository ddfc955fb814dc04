// The settings page as the settings window shows it, played by the native side's recorded
// messages (tests/pages/fixtures/settings-*.json) on a clock that moves only when told.
import assert from 'node:assert/strict';
import { newPage } from './browser.mjs';
import { builtFile, sourceFile } from './built_files.mjs';
import { englishTable } from './page_texts.mjs';
import { openPageWindow } from './webview.mjs';

export const html = builtFile('pages/settings.html');
export const ENGLISH = englishTable(html);
export const fixture = (name) => JSON.parse(sourceFile(`tests/pages/fixtures/${name}`));
export const TODAY = Date.UTC(2024, 4, 6, 12, 0);  // the day of the fixtures' last update check

// The page up after "init" (a fixture, edited by `edit`), or before it with init null.
export async function openSettings(browser, { init = 'en', edit, time = TODAY, before: beforeInit } = {}) {
  const page = await newPage(browser, { viewport: { width: 920, height: 640 }, timezoneId: 'UTC' });
  await page.clock.install({ time });
  await page.clock.pauseAt(time + 60_000);  // room for a loaded machine between the two
  const view = await openPageWindow(page, html);
  assert.deepEqual(await view.types(), ['ready']);
  if (beforeInit) await page.evaluate(beforeInit);
  if (init) {
    const message = fixture(`settings-init-${init}.json`);
    if (edit) edit(message);
    await view.send(message);
  }
  return view;
}

export const text = (view, selector) => view.page.locator(selector).first().textContent();
export const visible = (view, selector) => view.page.locator(selector).first().isVisible();
export const saves = (messages) => messages.filter((m) => m.type === 'save').map((m) => m.settings);

export async function section(view, id) {
  await view.page.click(`nav button[data-section="${id}"]`);
}
