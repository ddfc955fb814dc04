// The page trims that every document of a browser window receives at its creation: on AI Mode's
// results and on image-search results of Google's search site they hide a few of Google's parts
// and thin the scroll bars; everywhere else they do nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, newPage } from './support/browser.mjs';
import { queryPage } from './support/query_page.mjs';

const { script } = queryPage('page-trims');

// Just the parts the trims name, each with a visible box.
const googleLike = `<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<header id="header">header</header>
<div id="cnt"><div id="bar"><div id="gb">bar</div></div><div id="other">other</div></div>
<div data-xid="m3fCN" id="block">block</div>
<div class="YNk70c" id="grid" style="display: grid">grid</div>
<form id="searchform"><div jsname="ZZZihe" id="control">control</div></form>
<div id="sfcnt" style="padding-bottom: 12px">form</div>
</body></html>`;

// What the page shows at `address` with the trims; one browser per test.
async function trimmer(t) {
  const browser = await launch();
  t.after(() => browser.close());
  return (address, options) => trimmed(browser, address, options);
}

async function trimmed(browser, address, { width = 1000, ownSheet = false } = {}) {
  const page = await newPage(browser, { viewport: { width, height: 700 } });
  if (ownSheet) {
    // A sheet of the page's own, adopted before the trims run.
    await page.addInitScript(() => {
      const own = new CSSStyleSheet();
      own.replaceSync('#other { color: rgb(1, 2, 3); }');
      document.adoptedStyleSheets = [own];
    });
  }
  await page.addInitScript(script);
  const origin = new URL(address).origin;
  await page.route(`${origin}/**`, (route) =>
    route.fulfill({ contentType: 'text/html; charset=utf-8', body: googleLike }));
  await page.goto(address);
  const seen = await page.evaluate(() => {
    const shown = (id) => getComputedStyle(document.getElementById(id)).display !== 'none';
    return {
      sheets: document.adoptedStyleSheets.length,
      header: shown('header'),
      bar: shown('bar'),
      other: shown('other'),
      block: shown('block'),
      control: shown('control'),
      padding: getComputedStyle(document.getElementById('sfcnt')).paddingBottom,
      grid: getComputedStyle(document.getElementById('grid')).gridTemplateColumns,
      scrollbar: getComputedStyle(document.documentElement).scrollbarWidth,
      scrollbarColor: getComputedStyle(document.documentElement).scrollbarColor,
      otherColor: getComputedStyle(document.getElementById('other')).color,
    };
  });
  await page.context().close();
  return seen;
}

const untouched = {
  sheets: 0, header: true, bar: true, other: true, block: true, control: true, padding: '12px',
  scrollbar: 'auto',
};

test('on AI Mode results the header, the bar and one block go, and the scroll bars are thin', async (t) => {
  const seen = await (await trimmer(t))('https://www.google.com/search?udm=50&q=where');
  assert.deepEqual(
    { header: seen.header, bar: seen.bar, other: seen.other, block: seen.block, control: seen.control },
    { header: false, bar: false, other: true, block: false, control: true });
  assert.equal(seen.padding, '12px');
  assert.equal(seen.scrollbar, 'thin');
  assert.equal(seen.scrollbarColor, 'rgb(128, 134, 139) rgba(0, 0, 0, 0)');
  assert.equal(seen.grid.split(' ').length, 1);  // a wide window keeps Google's own grid
});

test('a narrow window gets the 12-column grid with 4-pixel margins', async (t) => {
  const seen = await (await trimmer(t))('https://www.google.com/search?udm=50&q=where', { width: 700 });
  const columns = seen.grid.split(' ');
  assert.equal(columns.length, 14);
  assert.equal(columns[0], '4px');
  assert.equal(columns[13], '4px');
});

test('on image-search results one control of the form goes and its padding with it', async (t) => {
  const seen = await (await trimmer(t))('https://www.google.com/search?vsrid=CAQ&udm=26&q=x');
  assert.equal(seen.control, false);
  assert.equal(seen.padding, '0px');
  assert.equal(seen.header, true);
  assert.equal(seen.scrollbar, 'thin');
});

test('the page keeps the sheets it adopted', async (t) => {
  const seen = await (await trimmer(t))('https://www.google.com/search?udm=50', { ownSheet: true });
  assert.equal(seen.sheets, 2);
  assert.equal(seen.otherColor, 'rgb(1, 2, 3)');
  assert.equal(seen.header, false);
});

test('nothing elsewhere', async (t) => {
  const pages = [
    'https://www.google.com/search?q=plain',
    'https://www.google.com/search?udm=2&q=images',
    'https://www.google.com/ai',
    'https://www.google.com/searchx?udm=50',
    'https://images.google.com/search?udm=50&vsrid=1',
    'https://accounts.google.com/search?udm=50',
  ];
  const trim = await trimmer(t);
  for (const address of pages) {
    const seen = await trim(address);
    for (const [key, value] of Object.entries(untouched)) assert.equal(seen[key], value, `${address} ${key}`);
  }
});
