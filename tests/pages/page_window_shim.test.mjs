// The page windows' shim refuses what a page window would not carry, so a page's tests fail
// on it: messages that are not text, script errors and requests.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, newPage } from './support/browser.mjs';
import { openPageWindow } from './support/webview.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const page = (body) => `<!DOCTYPE html><html><body>${body}<script>
chrome.webview.addEventListener('message', (e) => chrome.webview.postMessage(JSON.stringify({ echo: e.data })));
chrome.webview.postMessage(JSON.stringify({ type: 'ready', at: location.href }));
</script></body></html>`;

test('text goes out; answers come back parsed, later', async () => {
  const view = await openPageWindow(await newPage(browser), page(''));
  assert.deepEqual(await view.take(), [{ type: 'ready', at: 'about:blank' }]);
  await view.send({ type: 'init', list: [1, 'two'] });
  assert.deepEqual(await view.take(), [{ echo: { type: 'init', list: [1, 'two'] } }]);
  await view.page.close();
});

test('what a page window refuses fails the test', async () => {
  for (const [name, body, fault] of [
    ['an object', '<script>chrome.webview.postMessage({ type: "ready" })</script>', /postMessage with a object/],
    ['a number', '<script>chrome.webview.postMessage(1)</script>', /postMessage with a number/],
    ['a script error', '<script>setTimeout(() => undefinedName())</script>', /script error/],
    ['a request', '<img src="https://example.com/a.png">', /request https:\/\/example.com\/a.png/],
  ]) {
    const view = await openPageWindow(await newPage(browser), page(body));
    await view.page.waitForTimeout(50);
    await assert.rejects(view.messages(), fault, name);
    await view.page.close();
  }
});
