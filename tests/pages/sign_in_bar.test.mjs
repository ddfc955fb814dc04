// The sign-in strip, given to every document as the browser windows give it: on AI Mode's and
// Lens' result pages of the top window, unless someone is signed in or it was hidden in this
// tab. Its closed shadow root is reached through attachShadow, wrapped before the strip's
// script runs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, newPage } from './support/browser.mjs';
import { serve } from './support/google_stand_ins.mjs';
import { queryPage } from './support/query_page.mjs';

function keepShadowRoots() {
  const attach = Element.prototype.attachShadow;
  window.shadowRoots = [];
  Element.prototype.attachShadow = function (init) {
    const root = attach.call(this, init);
    window.shadowRoots.push({ host: this, mode: init.mode, root });
    return root;
  };
}

// What the strip shows on the page, or null when there is none.
const strip = (frame) =>
  frame.evaluate(() => {
    const host = document.getElementById('tessivo-sign-in');
    if (!host) return null;
    const kept = window.shadowRoots.find((r) => r.host === host);
    const row = kept.root.querySelector('[role="note"]');
    const link = row.querySelector('a');
    const button = row.querySelector('button');
    const style = (e) => {
      const s = getComputedStyle(e);
      return { position: s.position, background: s.backgroundColor, color: s.color, zIndex: s.zIndex };
    };
    return {
      parent: host.parentElement === document.documentElement,
      mode: kept.mode,
      open: host.shadowRoot !== null,
      why: row.title,
      text: row.querySelector('span').textContent,
      link: { text: link.textContent, href: link.href },
      button: { text: button.textContent, title: button.title, label: button.getAttribute('aria-label') },
      looks: { row: style(row), link: style(link), button: style(button) },
    };
  });

async function stripContext(t, { texts, cookies = [], runs = 1 } = {}) {
  const browser = await launch();
  t.after(() => browser.close());
  const page = await newPage(browser);
  const context = page.context();
  await context.addCookies(cookies);
  await context.addInitScript(keepShadowRoots);
  const { script } = queryPage('sign-in', { texts });
  for (let i = 0; i < runs; i++) await context.addInitScript(script);
  const pages = ['https://www.google.com', 'https://images.google.com', 'https://accounts.google.com'];
  for (const origin of pages) {
    await serve(context, origin, '<!DOCTYPE html><html><body><p>page</p></body></html>');
  }
  return { browser, page, context };
}

test('the strip shows on AI Mode and Lens results, in the top window only', async (t) => {
  const { page } = await stripContext(t);
  const shown = [
    'https://www.google.com/search?udm=50&q=who',
    'https://www.google.com/search?q=x&vsrid=abc&udm=26',
  ];
  const none = [
    'https://www.google.com/search?q=who',
    'https://www.google.com/search?udm=5',
    'https://www.google.com/ai',
    'https://images.google.com/search?udm=50',
    'https://accounts.google.com/search?udm=50',
  ];
  for (const url of shown) {
    await page.goto(url);
    const seen = await strip(page);
    assert.ok(seen, url);
    assert.equal(seen.link.href, 'https://accounts.google.com/ServiceLogin?continue=' + encodeURIComponent(url));
  }
  for (const url of none) {
    await page.goto(url);
    assert.equal(await strip(page), null, url);
  }

  await page.route('https://www.google.com/search?udm=50&frame=1', (route) =>
    route.fulfill({
      contentType: 'text/html',
      body: '<!DOCTYPE html><html><body><iframe src="https://www.google.com/search?udm=50&inner=1"></iframe></body></html>',
    }));
  await page.goto('https://www.google.com/search?udm=50&frame=1');
  const inner = page.frames().find((f) => f.url().includes('inner=1'));
  await inner.waitForLoadState();
  assert.equal(await strip(inner), null);
  assert.ok(await strip(page));
});

test('the strip: its texts, closed root, look and the continue address', async (t) => {
  const { page } = await stripContext(t);
  const url = 'https://www.google.com/search?udm=50&q=a%20b&hl=de#frag';
  await page.goto(url);
  assert.deepEqual(await strip(page), {
    parent: true,
    mode: 'closed',
    open: false,
    why: 'With a Google account, Google asks for a captcha less often, and AI Mode keeps the history of conversations',
    text: "You're not signed in to Google",
    link: { text: 'Sign in', href: 'https://accounts.google.com/ServiceLogin?continue=' + encodeURIComponent(url) },
    button: { text: '\u00d7', title: 'Hide', label: 'Hide' },
    looks: {
      row: { position: 'fixed', background: 'rgb(43, 43, 43)', color: 'rgb(236, 236, 236)', zIndex: '2147483647' },
      link: { position: 'static', background: 'rgb(47, 111, 235)', color: 'rgb(255, 255, 255)', zIndex: 'auto' },
      button: { position: 'static', background: 'rgba(0, 0, 0, 0)', color: 'rgb(168, 168, 168)', zIndex: 'auto' },
    },
  });
  // The page's own styles do not reach it.
  await page.addStyleTag({ content: '[role="note"], span, a, button { color: red !important; }' });
  const restyled = await strip(page);
  assert.equal(restyled.looks.row.color, 'rgb(236, 236, 236)');
  assert.equal(restyled.looks.link.color, 'rgb(255, 255, 255)');
});

test('texts with quotes, ampersands, backslashes, markup and line separators show as written', async (t) => {
  const texts = {
    'With a Google account, Google asks for a captcha less often, and AI Mode keeps the history of conversations':
      'Why "this" & <b>that</b>',
    "You're not signed in to Google": 'Not \\ signed\u2028in </script>',
    'Sign in': '<img src=x onerror="window.broken = 1">',
    Hide: "Hide 'it' & \"now\"\n",
  };
  const { page } = await stripContext(t, { texts });
  await page.goto('https://www.google.com/search?udm=50');
  const seen = await strip(page);
  assert.equal(seen.why, texts['With a Google account, Google asks for a captcha less often, and AI Mode keeps the history of conversations']);
  assert.equal(seen.text, texts["You're not signed in to Google"]);
  assert.equal(seen.link.text, texts['Sign in']);
  assert.equal(seen.button.title, texts.Hide);
  assert.equal(seen.button.label, texts.Hide);
  assert.equal(await page.evaluate(() => window.broken), undefined);
});

test('a strip already there is not shown twice', async (t) => {
  const { page } = await stripContext(t, { runs: 2 });
  await page.goto('https://www.google.com/search?udm=50');
  assert.equal(await page.locator('#tessivo-sign-in').count(), 1);
});

test('either sign-in cookie keeps the strip away', async (t) => {
  for (const name of ['SAPISID', '__Secure-3PAPISID']) {
    const cookie = { name, value: 'v', domain: '.google.com', path: '/', secure: true, httpOnly: false };
    const { page } = await stripContext(t, { cookies: [cookie] });
    await page.goto('https://www.google.com/search?udm=50');
    assert.equal(await strip(page), null, name);
  }
  const other = { name: 'NID', value: 'v', domain: '.google.com', path: '/', secure: true };
  const { page } = await stripContext(t, { cookies: [other] });
  await page.goto('https://www.google.com/search?udm=50');
  assert.ok(await strip(page));
});

test('Hide keeps the strip away in this tab only', async (t) => {
  const { page, context } = await stripContext(t);
  await page.goto('https://www.google.com/search?udm=50&q=one');
  await page.evaluate(() => {
    const host = document.getElementById('tessivo-sign-in');
    window.shadowRoots.find((r) => r.host === host).root.querySelector('button').click();
  });
  assert.equal(await strip(page), null);
  assert.equal(await page.evaluate(() => sessionStorage.getItem('Tessivo.signInLater')), '1');
  await page.goto('https://www.google.com/search?udm=50&q=two');
  assert.equal(await strip(page), null);

  const fresh = await context.newPage();
  await fresh.goto('https://www.google.com/search?udm=50&q=three');
  assert.ok(await strip(fresh));
});
