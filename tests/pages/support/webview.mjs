// The native side of a web view as the page scripts meet it: window.chrome.webview in every
// document of the page, whose postMessage reaches the test and whose "message" event the test
// fires, and a script run as ExecuteScript runs it.

// Installs the shim before any document of `page` loads. The reports collect across
// documents, in the order the pages posted them.
export async function installWebView(page) {
  const reports = [];
  await page.exposeBinding('__tessivoReport', (_source, message) => {
    reports.push(message);
  });
  await page.addInitScript(() => {
    const events = new EventTarget();
    const webview = {
      postMessage: (message) => window.__tessivoReport(message),
      addEventListener: (...args) => events.addEventListener(...args),
      removeEventListener: (...args) => events.removeEventListener(...args),
    };
    window.chrome = window.chrome || {};
    window.chrome.webview = webview;
    window.__tessivoDeliver = (data) => events.dispatchEvent(new MessageEvent('message', { data }));
  });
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
