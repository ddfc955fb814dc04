// The one way page tests start Chromium: Debian's browser driven by playwright-core, with no
// road off this machine. Host names resolve to nothing but localhost, and a catch-all route
// refuses every request that no stand-in of the test answers, so a page that reaches for a
// real site fails its test instead of leaving.
import { createRequire } from 'node:module';
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';

const require = createRequire(new URL('../../node/package.json', import.meta.url));
const { chromium } = require('playwright-core');

export function chromiumPath() {
  if (process.env.TESSIVO_CHROMIUM) return process.env.TESSIVO_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (set TESSIVO_CHROMIUM)');
}

export const chromiumArgs = [
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-quic',
  '--disable-gpu',
  '--no-first-run',
];

export async function launch(options = {}) {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    ...options,
    args: [...chromiumArgs, ...(options.args || [])],
  });
}

// A page in a fresh context whose requests are all refused unless a route the test adds
// later answers them (later routes and page routes take precedence over this one). `refused`
// collects the addresses that reached the catch-all.
export async function newPage(browser, contextOptions = {}) {
  const context = await browser.newContext(contextOptions);
  const refused = [];
  await context.route('**/*', (route) => {
    refused.push(route.request().url());
    return route.abort('addressunreachable');
  });
  const page = await context.newPage();
  page.refused = refused;
  return page;
}
