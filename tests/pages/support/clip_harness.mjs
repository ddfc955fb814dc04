// Pages with the guide's presentation in them: a bare page, or the guide page itself as the
// program builds it, which makes the presentation's options from its "init". The script is
// the build folder's pages/clip.js, the bytes the program embeds.
import { builtFile, sourceFile } from './built_files.mjs';
import { newPage } from './browser.mjs';
import { installWebView } from './webview.mjs';

export const CLIP_ORIGIN = 'https://clip.test';
// Playwright's clock starts here; the pictured taskbar shows its own fixed moment.
export const CLOCK_START = new Date('2026-10-25T12:00:00Z');

const BARE = `<!doctype html><html lang="en"><head><meta charset="utf-8">
<style>html,body{margin:0;background:#11141b}#clip{padding:10px}</style>
<script src="/clip.js"></script></head><body>{{before}}<div id="clip"></div>{{after}}</body></html>`;

// Counts animation-frame callbacks that wait, across every request and cancel.
function countFrames() {
  const request = window.requestAnimationFrame.bind(window);
  const cancel = window.cancelAnimationFrame.bind(window);
  const waiting = new Set();
  window.__frames = { most: 0, calls: 0, waiting: () => waiting.size };
  window.requestAnimationFrame = (callback) => {
    const id = request((now) => {
      waiting.delete(id);
      window.__frames.calls++;
      callback(now);
    });
    waiting.add(id);
    window.__frames.most = Math.max(window.__frames.most, waiting.size);
    return id;
  };
  window.cancelAnimationFrame = (id) => {
    waiting.delete(id);
    cancel(id);
  };
}

// The guide document with the presentation's script in place of its marker, as the guide
// window navigates to it.
export function guideDocument() {
  return builtFile('pages/guide.html').replace('/* The clip. */', () => builtFile('pages/clip.js'));
}

// Keeps the player the page mounts in window.player and the chapters it shows in
// window.__shown, by wrapping TessivoClip as the script defines it.
function keepPlayer() {
  let clip;
  Object.defineProperty(globalThis, 'TessivoClip', {
    configurable: true,
    get: () => clip,
    set(value) {
      clip = Object.freeze({
        ...value,
        mount(element, options) {
          window.__shown = [];
          window.player = value.mount(element, {
            ...options,
            onChapter: (i) => {
              window.__shown.push(i);
              if (options.onChapter) options.onChapter(i);
            },
          });
          return window.player;
        },
      });
    },
  });
}

// A page at the stand-in origin with the script; `page: "guide"` gives the guide page.
// With `clock` the page clock is installed before the page loads and stands still.
export async function openClipPage(browser, o = {}) {
  const page = await newPage(browser, {
    viewport: o.viewport || { width: 960, height: 600 },
    reducedMotion: o.reducedMotion || 'no-preference',
    deviceScaleFactor: o.scale || 1,
  });
  if (o.clock !== false) {
    // Installed a minute early: the clock runs until the pause, which must lie ahead of it
    // however slowly this machine gets there. No page is loaded yet to see the minute pass.
    await page.clock.install({ time: CLOCK_START - 60_000 });
    await page.clock.pauseAt(CLOCK_START);
  }
  await page.addInitScript(countFrames);
  if (o.page === 'guide') {
    page.webview = await installWebView(page);
    await page.addInitScript(keepPlayer);
  }
  const script = builtFile('pages/clip.js');
  const body = o.page === 'guide'
    ? guideDocument()
    : BARE.replace('{{before}}', o.before || '').replace('{{after}}', o.after || '');
  await page.route(`${CLIP_ORIGIN}/**`, (route) => {
    const url = new URL(route.request().url());
    if (url.pathname === '/clip.js') return route.fulfill({ contentType: 'text/javascript', body: script });
    return route.fulfill({ contentType: 'text/html', body });
  });
  await page.goto(`${CLIP_ORIGIN}/`);
  await page.evaluate(() => document.fonts.ready);
  return page;
}

// Mounts the player on #clip with options; onChapter and onEnd are recorded in the page.
export async function mountClip(page, options = {}) {
  await page.evaluate((given) => {
    window.__shown = [];
    window.__ended = 0;
    const options = { ...given, onChapter: (i) => window.__shown.push(i) };
    if (given.onEnd) options.onEnd = () => window.__ended++;
    window.player = TessivoClip.mount(document.getElementById('clip'), options);
  }, options);
}

// The guide page told "init" in a language, with its fields made from the translation
// documents as the program makes them; `clip` adds flat keys over the document's section.
export async function mountAsGuide(page, code, settings = {}, clip = {}) {
  const init = guideInit(code);
  init.type = 'init';
  init.settings = settings;
  init.clip = { ...init.clip, ...clip };
  await page.webview.post(init);
  await page.waitForFunction(() => window.player !== undefined);
}

const RIGHT_TO_LEFT = new Set(['ar', 'fa', 'he', 'ur']);
export function translation(code) {
  if (code === 'en') return {};
  return JSON.parse(sourceFile(`data/translations/${code}.json`));
}

// The language fields of the guide's "init" for a language: its "clip" section and the
// terms looked up from the term list.
export function guideInit(code) {
  const doc = translation(code);
  const terms = {};
  for (const [, section, key] of JSON.parse(sourceFile('pages/guide/terms.json'))) {
    const value = doc[section] ? doc[section][key] : undefined;
    if (value === undefined) continue;
    (terms[section] ||= {})[key] = value;
  }
  return {
    language: code,
    rightToLeft: RIGHT_TO_LEFT.has(code),
    clip: doc.clip || {},
    terms,
    names: { PrintScreen: 'PrtSc' },
  };
}

// The player's state as the page shows it.
export async function clipState(page) {
  return page.evaluate(() => {
    const root = document.getElementById('clip').shadowRoot;
    const current = root.querySelector('.chapters .current');
    const fill = current ? current.querySelector('.bar rect') : root.querySelector('.line rect');
    const scale = fill ? Number(fill.getAttribute('width')) : 0;
    const layer = root.querySelector('svg > g.chapter');
    return {
      chapter: layer ? layer.dataset.chapter : null,
      fraction: scale,
      title: root.querySelector('.caption h2') ? root.querySelector('.caption h2').textContent : null,
      sentence: root.querySelector('.caption p') ? root.querySelector('.caption p').textContent : null,
      paused: root.querySelector('.clip').classList.contains('paused'),
      label: root.querySelector('svg').getAttribute('aria-label'),
    };
  });
}

// Waits in real time (the page's own timers may stand still) until fn(arg) is true in the page.
export async function until(page, fn, arg, timeout = 5000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(fn, arg)) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${fn}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// The stage's picture as text, to compare two moments.
export const stageMarkup = (page) =>
  page.evaluate(() => document.getElementById('clip').shadowRoot.querySelector('svg').innerHTML);

// The settings a fresh install has in a language: the hotkey and the three query buttons
// with their texts translated, as the program's defaults make them.
export function defaultSettings(code) {
  const program = translation(code).program || {};
  const t = (english) => (english === '' ? '' : program[english] || english);
  return {
    hotkey: 'PrintScreen',
    buttons: [
      { name: t('Ask Google'), mode: 'chat', prompt: t('Who or what is in the picture? Explain.'), key: 'G', icon: 'google' },
      { name: t('Translate'), mode: 'answer', icon: 'translate', key: 'T',
        prompt: t('Translate the text in the picture into English. Answer with the translation only.') },
      { name: t('Search by image in Google'), mode: 'images', prompt: '', key: 'I', icon: 'images' },
    ],
  };
}

// Texts of the stage that can be seen and lie outside it (in stage units), and whether
// the caption starts below the stage.
export function layoutFaults(page) {
  return page.evaluate(() => {
    const root = document.getElementById('clip').shadowRoot;
    const svg = root.querySelector('.stage > svg');
    const box = svg.getBoundingClientRect();
    const scale = 800 / box.width;
    const faults = [];
    for (const node of svg.querySelectorAll('text')) {
      if (node.closest('[clip-path]') || node.textContent.trim() === '') continue;
      let opacity = 1;
      let hidden = false;
      for (let n = node; n && n !== svg; n = n.parentElement) {
        if (n.getAttribute('visibility') === 'hidden') hidden = true;
        if (n.hasAttribute('opacity')) opacity *= Number(n.getAttribute('opacity'));
      }
      if (hidden || opacity < 0.05) continue;
      const r = node.getBoundingClientRect();
      const left = (r.left - box.left) * scale;
      const right = (r.right - box.left) * scale;
      const top = (r.top - box.top) * scale;
      const bottom = (r.bottom - box.top) * scale;
      if (left < -0.5 || top < -0.5 || right > 800.5 || bottom > 450.5) {
        faults.push(`"${node.textContent}" at ${Math.round(left)},${Math.round(top)}–${Math.round(right)},${Math.round(bottom)}`);
      }
    }
    const caption = root.querySelector('.caption');
    if (caption && caption.getBoundingClientRect().top < root.querySelector('.stage').getBoundingClientRect().bottom) {
      faults.push('the caption overlaps the stage');
    }
    return faults;
  });
}
