// The texts a page shows by key: its English table (one JSON block in the document), and what
// stands in the page for each data-t key, with the tooltips, placeholders and labels that
// data-t-title, data-t-placeholder and data-t-aria name.

export function englishTable(html) {
  return JSON.parse(/<script type="application\/json" id="english">([\s\S]*?)<\/script>/.exec(html)[1]);
}

// [kind, key, shown text] for every element with a key.
export function textsByKey(page) {
  return page.evaluate(() => [
    ...[...document.querySelectorAll('[data-t]')].map((e) => ['t', e.dataset.t, e.textContent]),
    ...[...document.querySelectorAll('[data-t-title]')].map((e) => ['title', e.dataset.tTitle, e.title]),
    ...[...document.querySelectorAll('[data-t-placeholder]')].map((e) => ['placeholder', e.dataset.tPlaceholder, e.placeholder]),
    ...[...document.querySelectorAll('[data-t-aria]')].map((e) => ['aria', e.dataset.tAria, e.getAttribute('aria-label')]),
  ]);
}
