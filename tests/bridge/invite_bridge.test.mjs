// The sign-in invitation of tessivo.exe under Wine with its real page in Chromium across the
// bridge: nobody is signed in at start (the fake's cookie jar is empty), so one invitation
// opens hidden, shows at the work area's bottom right at the size the page reports, and goes
// when the page's "Later" is clicked.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from '../pages/support/browser.mjs';
import { startProgram } from './support/bridge.mjs';

const INVITE = 'Tessivo.invite';
// Nothing that would leave the machine: no model downloads, no update checks.
const settingsText = 'language = "en"\nprivacy_filter = false\nautoupdate = false\n';

let browser;
let program;

before(async () => {
  browser = await launch();
  program = startProgram('InviteBridge', { settings: settingsText });
  await program.untilWindow('Tessivo.main');
});

after(async () => {
  const code = await program?.close();
  await browser?.close();
  assert.equal(code, 0, `the program's exit code${program?.report()}`);
});

test('nobody signed in: one invitation, shown at the bottom right after "size", gone after "later"', async () => {
  const hidden = await program.untilWindow(INVITE);
  assert.equal(hidden.title, 'Tessivo');
  const view = await program.openPage(browser, INVITE, { viewport: { width: 380, height: 200 } });
  view.page.setDefaultTimeout(20_000);
  // The page's own size report crosses the bridge; the program shows the card at that size.
  const shown = await program.until(async () => {
    const w = await program.window(INVITE);
    return w.open && w.visible && w;
  }, 'the invitation shown');
  const size = (await view.messages()).find((m) => m.type === 'size');
  assert.ok(size, `the page reported its size${program.report()}`);
  const [left, top, right, bottom] = shown.rect;
  const [, , workRight, workBottom] = shown.work;
  assert.deepEqual([right - left, bottom - top], [size.width, size.height]);
  assert.deepEqual([workRight - right, workBottom - bottom], [12, 12]);
  assert.equal(shown.foreground, false, 'the card never takes the focus');
  const calls = program.log().filter((l) => l.class === INVITE && l.call === 'put_IsVisible').map((l) => l.detail);
  assert.deepEqual(calls, ['0', '1']);

  await view.page.click('#later');
  await program.untilWindow(INVITE, false);
  // Once per start: no second one comes.
  const opened = program.log().filter((l) => l.class === INVITE && l.call === 'NavigateToString');
  assert.equal(opened.length, 1);
});
