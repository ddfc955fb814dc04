// The native side of a web view as the page scripts meet it: window.chrome.webview in every
// document of the page, whose postMessage reaches the test and whose "message" event the test
// fires, and a script run as ExecuteScript runs it.

// Runs in the page: window.chrome.webview over the test's bindings. A page window's shim
// takes text only and reports anything else as a fault.
function webviewShim(textOnly) {
  const events = new EventTarget();
  window.chrome = window.chrome || {};
  window.chrome.webview = {
    postMessage(message) {
      if (!textOnly) window.__tessivoReport(message);
      else if (typeof message === 'string') window.__tessivoPagePost('text', message);
      else window.__tessivoPagePost('fault', `postMessage with a ${typeof message}: ${message}`);
    },
    addEventListener: (...args) => events.addEventListener(...args),
    removeEventListener: (...args) => events.removeEventListener(...args),
  };
  window.__tessivoDeliver = (data) => events.dispatchEvent(new MessageEvent('message', { data }));
}

// Installs the shim before any document of `page` loads. The reports collect across
// documents, in the order the pages posted them.
export async function installWebView(page) {
  const reports = [];
  await page.exposeBinding('__tessivoReport', (_source, message) => {
    reports.push(message);
  });
  await page.addInitScript(webviewShim, false);
  return {
    // The reports so far, once every report the page has posted has arrived.
    async reports() {
      await page.evaluate(() => 0).catch(() => {});
      return [...reports];
    },
    // Posts a string to the page, as PostWebMessageAsString does.
    async post(message) {
      await page.evaluate((m) => window.__tessivoDeliver(m), message);
    },
  };
}

// Runs `source` in the page's main world as ExecuteScript does: as a classic script, without
// waiting for any promise it makes.
export async function executeScript(page, source) {
  await page.evaluate((text) => {
    const script = document.createElement('script');
    script.textContent = text;
    document.documentElement.append(script);
    script.remove();
  }, source);
}

// A clock that moves only when the test says so, starting at `start` (ms since 1970).
export async function pauseClock(page, start = Date.UTC(2025, 0, 1)) {
  // Installed a minute early, so that the pause lies ahead however slow the machine is.
  await page.clock.install({ time: start - 60_000 });
  await page.clock.pauseAt(start + 1000);
  return start + 1000;
}

// A page window's document as the program shows it: NavigateToString loads it under
// about:blank, where window.chrome.webview is the only way out. The shim goes in by
// evaluate on about:blank before setContent (an init script misses a setContent document).
// postMessage takes text only, as TryGetWebMessageAsString does: anything else, a script
// error or a request the page makes fails the test at the next look at the messages. The
// program's answers arrive later as "message" events whose `data` is the parsed object.
export async function openPageWindow(page, html) {
  const texts = [];
  const faults = [];
  await page.exposeBinding('__tessivoPagePost', (_source, kind, value) => {
    (kind === 'text' ? texts : faults).push(value);
  });
  page.on('pageerror', (error) => faults.push(`script error: ${error.message}`));
  await page.evaluate(webviewShim, true);
  await page.setContent(html);
  let seen = 0;
  const view = {
    page,
    // Every message the page posted so far, parsed, once each has arrived.
    async messages() {
      await page.evaluate(() => 0);
      const refused = page.refused || [];
      if (faults.length || refused.length) {
        throw new Error(`the page did what a page window refuses: ${[...faults, ...refused.map((u) => `request ${u}`)].join('; ')}`);
      }
      return texts.map((t) => JSON.parse(t));
    },
    // The messages posted since the last call.
    async take() {
      const all = await view.messages();
      const fresh = all.slice(seen);
      seen = all.length;
      return fresh;
    },
    // The types of the messages since the last take.
    async types() {
      return (await view.take()).map((m) => m.type);
    },
    // Posts an object as PostWebMessageAsJson does.
    async send(message) {
      await page.evaluate((text) => window.__tessivoDeliver(JSON.parse(text)), JSON.stringify(message));
    },
  };
  return view;
}
