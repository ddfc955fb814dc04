// Given to every document of a browser window: on AI Mode's and Lens' result pages, a strip
// inviting a user who is not signed in to Google to sign in. Its texts are set as text and
// attributes, never parsed as markup, and it lives in a closed shadow root that the page's
// styles do not reach.
(() => {
  const searchHost = @@search_host@@;
  const loginUrl = @@login_url@@;
  const texts = {
    why: @@why@@,
    signedOut: @@signed_out@@,
    signIn: @@sign_in@@,
    hide: @@hide@@,
  };
  const laterKey = 'Tessivo.signInLater';
  const id = 'tessivo-sign-in';

  if (window !== window.top) return;
  if (location.host !== searchHost || location.pathname !== '/search') return;
  const query = new URLSearchParams(location.search);
  if (query.get('udm') !== '50' && !query.has('vsrid')) return;

  const style = `
    .row {
      position: fixed; top: 10px; left: 50%; transform: translateX(-50%);
      z-index: 2147483647;
      display: flex; flex-flow: row nowrap; align-items: center; gap: 10px;
      padding: 4px 4px 4px 14px; white-space: nowrap;
      border: 1px solid rgba(255, 255, 255, 0.14); border-radius: 18px;
      background: #2b2b2b; color: #ececec;
      font: 13px/1.3 "Segoe UI Variable Text", "Segoe UI", sans-serif;
      box-shadow: 0 6px 20px rgba(0, 0, 0, 0.35);
      animation: tessivo-come-in 0.2s ease-out;
    }
    @keyframes tessivo-come-in {
      from { opacity: 0; transform: translate(-50%, -6px); }
      to { opacity: 1; transform: translateX(-50%); }
    }
    a {
      padding: 5px 14px; border-radius: 14px;
      background: #2f6feb; color: #fff; text-decoration: none;
    }
    a:hover { background: #4380f3; }
    button {
      width: 26px; height: 26px; padding: 0; border: none; border-radius: 13px;
      background: none; color: #a8a8a8;
      font: 16px/1 "Segoe UI", sans-serif; cursor: pointer;
    }
    button:hover { background: rgba(255, 255, 255, 0.08); color: #fff; }
  `;

  const hiddenForNow = () => {
    try {
      return sessionStorage.getItem(laterKey) !== null;
    } catch (e) {
      return false;
    }
  };

  const signedIn = () =>
    document.cookie.split(';').some((c) => /^\s*(SAPISID|__Secure-3PAPISID)=/.test(c));

  const show = () => {
    if (signedIn() || hiddenForNow() || document.getElementById(id)) return;
    const host = document.createElement('div');
    host.id = id;
    const root = host.attachShadow({ mode: 'closed' });
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(style);
    root.adoptedStyleSheets = [sheet];

    const row = document.createElement('div');
    row.className = 'row';
    row.setAttribute('role', 'note');
    row.title = texts.why;
    const note = document.createElement('span');
    note.textContent = texts.signedOut;
    const link = document.createElement('a');
    link.href = loginUrl + '?continue=' + encodeURIComponent(location.href);
    link.textContent = texts.signIn;
    const hide = document.createElement('button');
    hide.type = 'button';
    hide.title = texts.hide;
    hide.setAttribute('aria-label', texts.hide);
    hide.textContent = '\u00d7';
    hide.addEventListener('click', () => {
      try {
        sessionStorage.setItem(laterKey, '1');
      } catch (e) {}
      host.remove();
    });
    row.append(note, link, hide);
    root.append(row);
    document.documentElement.append(host);
  };

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', show, { once: true });
  } else {
    show();
  }
})();
