// Given to every document of a browser window: fits Google's result pages to the small
// window. On AI Mode's results the page's header, Google's bar and one block go and narrow
// windows get a 12-column grid with 4-pixel margins; on image-search results one control of
// the search form goes; both get thin grey scroll bars.
(() => {
  const searchHost = @@search_host@@;
  if (location.host !== searchHost || location.pathname !== '/search') return;
  const query = new URLSearchParams(location.search);
  let style;
  if (query.get('udm') === '50') {
    style =
      'body > header, #cnt > div:has(#gb), [data-xid="m3fCN"] { display: none !important; }' +
      ' @media (max-width: 755.98px) {' +
      ' .YNk70c { grid-template-columns: 4px repeat(12, minmax(0, 1fr)) 4px !important; } }';
  } else if (query.has('vsrid')) {
    style =
      '#searchform [jsname="ZZZihe"] { display: none !important; }' +
      ' body:has(#searchform [jsname="ZZZihe"]) #sfcnt { padding-bottom: 0 !important; }';
  } else {
    return;
  }
  const sheet = new CSSStyleSheet();
  sheet.replaceSync(style + ' html { scrollbar-width: thin; scrollbar-color: #80868b transparent; }');
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
})();
