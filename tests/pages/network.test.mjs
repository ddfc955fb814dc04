// The pages tier's browser cannot reach outside this machine: what no stand-in answers is
// refused before it leaves, and a stand-in's answer still arrives.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, newPage } from './support/browser.mjs';

test('requests without a stand-in are refused, stand-ins answer', async () => {
  const browser = await launch();
  try {
    const page = await newPage(browser);
    await page.route('https://stand-in.test/ok', (route) =>
      route.fulfill({ status: 200, contentType: 'text/plain', body: 'answered' }));
    await page.setContent('<p>page</p>');
    const outcome = await page.evaluate(async () => {
      const read = async (url) => {
        try {
          return await (await fetch(url)).text();
        } catch (e) {
          return 'refused';
        }
      };
      return [await read('https://stand-in.test/ok'), await read('https://other.test/x')];
    });
    assert.deepEqual(outcome, ['answered', 'refused']);
    assert.deepEqual(page.refused, ['https://other.test/x']);
  } finally {
    await browser.close();
  }
});
