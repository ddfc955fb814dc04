// A page test's session with one of the program's query scripts: a browser, a stand-in of
// Google's page, the web view shim, a paused clock, and the script run as the native side
// runs it.
import { launch, newPage } from './browser.mjs';
import { aiModePage, serve } from './google_stand_ins.mjs';
import { queryPage } from './query_page.mjs';
import { executeScript, installWebView, pauseClock } from './webview.mjs';

// The AI Mode stand-in (its options as `page`) at `path`, the script of `kind` made by the
// program from `query` (queryPage's options) run in it. `init` functions run in every
// document before the page's own scripts. `at(ms)` moves the clock to that time after the
// script started. The browser closes when the test ends.
export async function aiModeSession(t, { page: options = {}, path = '/ai', kind = 'chat', query = {}, init = [] }) {
  const browser = await launch();
  t.after(() => browser.close());
  const page = await newPage(browser);
  const webview = await installWebView(page);
  for (const script of init) await page.addInitScript(script);
  const start = await pauseClock(page);
  await serve(page, 'https://www.google.com', aiModePage(options));
  await page.goto(`https://www.google.com${path}`);
  const prepared = queryPage(kind, query);
  await executeScript(page, prepared.script);
  const at = async (ms) => {
    const now = await page.evaluate(() => Date.now());
    if (start + ms > now) await page.clock.runFor(start + ms - now);
  };
  return { page, webview, prepared, start, at };
}

// What the AI Mode stand-in has seen so far.
export function standInRecord(page) {
  return page.evaluate(() => ({
    pastes: standIn.pastes,
    files: standIn.files.length,
    sends: standIn.sends,
    enabledAt: standIn.enabledAt,
  }));
}

// The first file the AI Mode stand-in took from a paste.
export function pastedFile(page) {
  return page.evaluate(async () => {
    const file = standIn.files[0];
    return { name: file.name, type: file.type, bytes: [...new Uint8Array(await file.arrayBuffer())] };
  });
}
