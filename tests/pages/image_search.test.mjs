// The image-search script in a stand-in of the image-search page: the screenshot goes to Lens
// as a JPEG of at most 1024 pixels on its longer side, and the results page it leads to
// reports "sent" when the script runs there again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, newPage } from './support/browser.mjs';
import { formFields } from './support/forms.mjs';
import { serve } from './support/google_stand_ins.mjs';
import { jpegSize, makePng } from './support/png.mjs';
import { queryPage } from './support/query_page.mjs';
import { executeScript, installWebView, pauseClock } from './support/webview.mjs';

const resultsUrl = 'https://www.google.com/search?vsrid=stand-in&udm=26';

async function imageSearch(t, png) {
  const browser = await launch();
  t.after(() => browser.close());
  const page = await newPage(browser);
  await page.setViewportSize({ width: 900, height: 700 });
  const webview = await installWebView(page);
  const now = await pauseClock(page);
  const uploads = [];
  await serve(page, 'https://images.google.com', '<!DOCTYPE html><html lang="pt-BR"><body>Images</body></html>');
  await serve(page, 'https://www.google.com', '<!DOCTYPE html><html lang="pt-BR"><body>Results</body></html>');
  // Lens moves on to the results with a script: a redirect answered here would not be routed.
  await page.route('https://lens.google.com/**', async (route) => {
    const request = route.request();
    uploads.push({ url: new URL(request.url()), method: request.method(), fields: await formFields(request) });
    await route.fulfill({
      contentType: 'text/html',
      body: `<script>location.replace(${JSON.stringify(resultsUrl)})</script>`,
    });
  });
  const prepared = queryPage('images', { png });
  assert.equal(prepared.url, 'https://images.google.com/');
  await page.goto(prepared.url);
  await executeScript(page, prepared.script);
  await page.waitForURL(resultsUrl);
  assert.deepEqual(await webview.reports(), []);
  await executeScript(page, prepared.script);
  assert.deepEqual(await webview.reports(), ['sent']);
  assert.equal(uploads.length, 1);
  assert.deepEqual(page.refused, []);
  return { upload: uploads[0], now };
}

test('a large picture goes as a 1024-pixel JPEG with its dimensions, and the results say sent', async (t) => {
  const { upload, now } = await imageSearch(t, makePng(3000, 1500));
  assert.equal(upload.method, 'POST');
  assert.equal(upload.url.pathname, '/v3/upload');
  assert.deepEqual(Object.fromEntries(upload.url.searchParams), {
    ep: 'gsbubb', st: String(now), hl: 'pt-BR', vpw: '900', vph: '700',
  });
  assert.match(upload.url.search, /&hl=pt-BR&/);
  const file = upload.fields.get('encoded_image');
  assert.equal(file.name, 'screenshot.jpg');
  assert.equal(file.type, 'image/jpeg');
  assert.deepEqual(jpegSize(Buffer.from(await file.arrayBuffer())), { width: 1024, height: 512 });
  assert.equal(upload.fields.get('processed_image_dimensions'), '1024,512');
});

test('a picture within 1024 pixels goes unscaled', async (t) => {
  const { upload } = await imageSearch(t, makePng(800, 600));
  const file = upload.fields.get('encoded_image');
  assert.deepEqual(jpegSize(Buffer.from(await file.arrayBuffer())), { width: 800, height: 600 });
  assert.equal(upload.fields.get('processed_image_dimensions'), '800,600');
});

test('a robot check on the image search that stays is shown after 5000 ms', async (t) => {
  const browser = await launch();
  t.after(() => browser.close());
  const page = await newPage(browser);
  const webview = await installWebView(page);
  const start = await pauseClock(page);
  await serve(page, 'https://www.google.com', '<!DOCTYPE html><html><body>Sorry</body></html>');
  await page.goto('https://www.google.com/sorry/index');
  await executeScript(page, queryPage('images', { png: makePng(8, 8) }).script);
  await page.clock.runFor(start + 4999 - (await page.evaluate(() => Date.now())));
  assert.deepEqual(await webview.reports(), []);
  await page.clock.runFor(1);
  assert.deepEqual(await webview.reports(), [
    "show:Google showed a page of its own instead of the image search, such as a check that you're not a robot.",
  ]);
});
