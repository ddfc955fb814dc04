// The upload page of an "ai" query, opened as the default browser opens it, posts the
// screenshot and the prompt to Lens once; opened again it only says it did. The page stands at
// an address of a stand-in (the program writes it to a file; file addresses are refused here).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, newPage } from './support/browser.mjs';
import { formFields } from './support/forms.mjs';
import { makePng } from './support/png.mjs';
import { queryPage } from './support/query_page.mjs';

const prompt = 'a & b "c" <d> \'e\' é 😀 \\ </script>';

const pageUrl = 'https://upload.test/query-1.html';

function uploadPage(options) {
  const before = Date.now();
  const { html } = queryPage('ai', options);
  return { html, before, after: Date.now() };
}

async function servePage(page, html) {
  await page.route(pageUrl, (route) => route.fulfill({ contentType: 'text/html', body: html }));
}

test('the upload page posts the picture with q, hl and st once, and not when opened again', async () => {
  const png = makePng(64, 48);
  const sentAlready = 'Sent </script><b>already</b> "x" & \\ \u2028 é';
  const sending = '<i>Sending</i> & "more"';
  const opened = uploadPage({
    png,
    prompt,
    language: 'he',
    texts: {
      'The screenshot has been sent already.': sentAlready,
      'Sending the screenshot to Google…': sending,
    },
  });
  const browser = await launch();
  try {
    const page = await newPage(browser);
    const posts = [];
    await page.route('https://lens.google.com/**', async (route) => {
      const request = route.request();
      posts.push({ url: new URL(request.url()), method: request.method(), fields: await formFields(request) });
      await route.fulfill({ contentType: 'text/html', body: '<p>lens</p>' });
    });
    await servePage(page, opened.html);
    await page.goto(pageUrl);
    await page.waitForURL('https://lens.google.com/**');
    assert.equal(posts.length, 1);
    const [post] = posts;
    assert.equal(post.method, 'POST');
    assert.equal(post.url.pathname, '/v3/upload');
    assert.deepEqual([...post.url.searchParams.keys()], ['hl', 'st']);
    assert.equal(post.url.searchParams.get('hl'), 'iw');
    const st = Number(post.url.searchParams.get('st'));
    assert.ok(st >= opened.before && st <= opened.after, `st ${st}`);
    assert.deepEqual([...post.fields.keys()], ['encoded_image', 'q']);
    assert.equal(post.fields.get('q'), prompt);
    const file = post.fields.get('encoded_image');
    assert.equal(file.name, 'screenshot.png');
    assert.equal(file.type, 'image/png');
    assert.deepEqual(Buffer.from(await file.arrayBuffer()), png);

    // The page as it was before it posted: its texts as written, its language.
    const still = await newPage(browser);
    await servePage(still, opened.html);
    await still.addInitScript(() => {
      HTMLFormElement.prototype.submit = function () {
        window.submitted = (window.submitted || 0) + 1;
      };
    });
    await still.goto(pageUrl);
    assert.equal(await still.textContent('#status'), sending);
    assert.equal(await still.getAttribute('html', 'lang'), 'iw');
    assert.equal(await still.evaluate(() => window.submitted), 1);
    assert.equal(new URL(still.url()).hash, '#sent');

    // Opened again (reloaded, or gone back to): it says so and posts nothing.
    await page.goto(`${pageUrl}#sent`);
    assert.equal(await page.textContent('#status'), sentAlready);
    await page.waitForTimeout(300);
    assert.equal(posts.length, 1);
    assert.deepEqual(page.refused, []);
  } finally {
    await browser.close();
  }
});

test('an empty prompt still sends q, empty', async () => {
  const opened = uploadPage({ prompt: '' });
  const browser = await launch();
  try {
    const page = await newPage(browser);
    let fields = null;
    await page.route('https://lens.google.com/**', async (route) => {
      fields = await formFields(route.request());
      await route.fulfill({ contentType: 'text/html', body: '<p>lens</p>' });
    });
    await servePage(page, opened.html);
    await page.goto(pageUrl);
    await page.waitForURL('https://lens.google.com/**');
    assert.equal(fields.get('q'), '');
    assert.equal(new URL(page.url()).searchParams.get('hl'), 'en');
  } finally {
    await browser.close();
  }
});
