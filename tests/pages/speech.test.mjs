// The speech recognition that every document of a browser window receives: on Google's search
// site the page's Web Speech recognition drives Google's own in-page recogniser, here a
// stand-in that the page stores in a map under the key 0, on the page's paused clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, newPage } from './support/browser.mjs';
import { queryPage } from './support/query_page.mjs';
import { pauseClock } from './support/webview.mjs';

const { script } = queryPage('speech');

// The stand-in recogniser: every recognition made is in google.made with its calls, and the
// test speaks through its handlers. It registers itself when the page says so.
const standInPage = (register) => `<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<script>
window.google = { made: [] };
function Recogniser(language, extra, handlers) {
  if (false) navigator.mediaDevices.getUserMedia({ audio: true });
  this.language = language;
  this.extra = extra;
  this.handlers = handlers;
  this.calls = [];
  google.made.push(this);
}
Recogniser.prototype.initialize = function () { this.calls.push('initialize'); };
Recogniser.prototype.start = function (continuous) { this.calls.push('start:' + continuous); };
Recogniser.prototype.stop = function () { this.calls.push('stop'); };
window.register = () => {
  new Map().set(1, Recogniser);                      // another key
  new Map().set(0, function other() { return 0; });  // no microphone in it
  const map = new Map();
  map.set(0, Recogniser);
  return map.get(0) === Recogniser;
};
${register ? 'register();' : ''}
</script></body></html>`;

// In the page: a recognition whose events (and "on" handler calls) land in its log.
function installProbe() {
  window.made = [];
  window.recognition = (props = {}) => {
    const r = new window.webkitSpeechRecognition();
    Object.assign(r, props);
    const start = Date.now();
    r.log = [];
    for (const type of ['start', 'audiostart', 'speechstart', 'result', 'nomatch', 'error', 'audioend', 'end']) {
      r.addEventListener(type, (e) => {
        const entry = { type, at: Date.now() - start };
        if (type === 'error') Object.assign(entry, { error: e.error, message: e.message });
        if (type === 'result') {
          entry.index = e.resultIndex;
          entry.results = [...e.results].map((x) => [x[0].transcript, x[0].confidence, x.isFinal, x.item(0) === x[0]]);
          entry.item = e.results.item(e.resultIndex) === e.results[e.resultIndex];
        }
        r.log.push(entry);
      });
      r['on' + type] = () => r.log.push('on' + type);
    }
    window.made.push(r);
    return window.made.length - 1;
  };
}

async function session(t, { host = 'https://www.google.com', register = true, languages = null } = {}) {
  const browser = await launch();
  t.after(() => browser.close());
  const page = await newPage(browser);
  if (languages) {
    await page.addInitScript((list) => {
      Object.defineProperty(navigator, 'languages', { get: () => list });
      Object.defineProperty(navigator, 'language', { get: () => list[0] });
    }, languages);
  }
  await page.addInitScript(script);
  await page.addInitScript(installProbe);
  await pauseClock(page);
  await page.route(`${host}/**`, (route) =>
    route.fulfill({ contentType: 'text/html; charset=utf-8', body: standInPage(register) }));
  await page.goto(`${host}/search?udm=50&q=x`);
  const s = {
    page,
    make: (props) => page.evaluate((p) => window.recognition(p), props),
    call: (i, method) => page.evaluate(([i, m]) => { window.made[i][m](); }, [i, method]),
    log: (i) => page.evaluate((i) => window.made[i].log.filter((e) => typeof e !== 'string'), i),
    handlerCalls: (i) => page.evaluate((i) => window.made[i].log.filter((e) => typeof e === 'string'), i),
    google: () => page.evaluate(() => google.made.map((g) => ({ language: g.language, extra: g.extra, calls: g.calls }))),
    speak: (g, handler, ...args) => page.evaluate(([g, h, a]) => google.made[g].handlers[h](...a), [g, handler, args]),
    run: (ms) => page.clock.runFor(ms),
    listening: () => page.evaluate(() => window.__screenshotListening),
  };
  return s;
}

const types = (log) => log.map((e) => e.type);

test('elsewhere than Google\'s search site nothing is replaced', async (t) => {
  const s = await session(t, { host: 'https://images.google.com' });
  assert.equal(await s.page.evaluate(() => window.__screenshotListening), undefined);
  assert.equal(await s.page.evaluate(() => Map.prototype.set.toString().includes('[native code]')), true);
});

test('the recogniser is the map entry under 0 whose source asks for the microphone', async (t) => {
  const s = await session(t, { register: false });
  assert.equal(await s.page.evaluate(() => Map.prototype.set.toString().includes('[native code]')), false);
  const i = await s.make({ lang: 'de-DE', continuous: true });
  await s.call(i, 'start');
  await s.run(5000);
  assert.deepEqual(await s.google(), []);  // it waits
  assert.equal(await s.page.evaluate(() => window.register()), true);  // every entry is stored
  assert.equal(await s.page.evaluate(() => Map.prototype.set.toString().includes('[native code]')), true);
  assert.deepEqual(await s.google(), []);  // begins in a zero-delay timer
  await s.run(1);
  assert.deepEqual(await s.google(), [{ language: 'de-DE', extra: [], calls: ['initialize', 'start:true'] }]);
  assert.deepEqual(types(await s.log(i)), ['start']);
  assert.deepEqual(await s.handlerCalls(i), ['onstart']);
});

test('without a recogniser a recognition fails after 10 seconds', async (t) => {
  const s = await session(t, { register: false });
  const i = await s.make();
  await s.call(i, 'start');
  await s.run(9999);
  assert.deepEqual(await s.log(i), []);
  await s.run(1);
  assert.deepEqual(await s.log(i), [
    { type: 'error', at: 10000, error: 'service-not-allowed', message: '' },
    { type: 'end', at: 10000 },
  ]);
});

test('start twice throws InvalidStateError, and again after the end it starts anew', async (t) => {
  const s = await session(t);
  const i = await s.make();
  await s.call(i, 'start');
  const thrown = await s.page.evaluate((i) => {
    try {
      window.made[i].start();
      return null;
    } catch (e) {
      return [e.name, e.message];
    }
  }, i);
  assert.deepEqual(thrown, [
    'InvalidStateError', "Failed to execute 'start' on 'SpeechRecognition': recognition has already started.",
  ]);
  await s.run(1);
  await s.call(i, 'abort');
  await s.run(1);
  await s.call(i, 'start');
  await s.run(1);
  assert.equal((await s.google()).length, 2);
});

test('stop before the microphone opened ends at once', async (t) => {
  const s = await session(t, { register: false });
  const i = await s.make();
  await s.call(i, 'start');
  await s.call(i, 'stop');
  await s.run(1);
  assert.deepEqual(types(await s.log(i)), ['end']);  // no audioend: Google's recognition never began
  assert.equal(await s.listening(), 0);
});

test('eight seconds of silence give no-speech; a recognition never lasts longer than 60 seconds', async (t) => {
  const s = await session(t);
  const quiet = await s.make();
  await s.call(quiet, 'start');
  await s.run(8001);
  assert.deepEqual(await s.log(quiet), [
    { type: 'start', at: 0 },
    { type: 'error', at: 8000, error: 'no-speech', message: '' },
    { type: 'audioend', at: 8000 },
    { type: 'end', at: 8000 },
  ]);
  assert.deepEqual((await s.google())[0].calls, ['initialize', 'start:false', 'stop']);

  const talking = await s.make({ continuous: true });
  await s.call(talking, 'start');
  await s.run(1);
  await s.speak(1, 'onResult', 'words', true, false);
  await s.run(59000);
  assert.equal(types(await s.log(talking)).includes('end'), false);
  await s.run(1000);
  assert.deepEqual(types(await s.log(talking)).slice(-2), ['audioend', 'end']);
  assert.equal((await s.log(talking)).at(-1).at, 60000);
});

test("Google's error codes are mapped, in any case", async (t) => {
  const s = await session(t);
  const cases = [
    ['PERMISSION_DENIED', 'not-allowed'], ['denied', 'not-allowed'], ['not-allowed', 'not-allowed'],
    ['NOT_FOUND', 'audio-capture'], ['Audio-Capture', 'audio-capture'],
    ['NO_SPEECH', 'no-speech'], ['no-speech', 'no-speech'], ['ABORTED', 'network'], ['', 'network'],
  ];
  for (const [index, [code, mapped]] of cases.entries()) {
    const i = await s.make();
    await s.call(i, 'start');
    await s.run(1);
    await s.speak(index, 'onError', code);
    const log = await s.log(i);
    assert.deepEqual(log.slice(1), [
      { type: 'error', at: 1, error: mapped, message: '' }, { type: 'audioend', at: 1 }, { type: 'end', at: 1 },
    ], code);
    assert.equal((await s.google())[index].calls.at(-1), 'stop');
  }
});

test('transcripts follow the committed text, finals gather, and audiostart comes once', async (t) => {
  const s = await session(t);
  const i = await s.make({ interimResults: true, continuous: true });
  await s.call(i, 'start');
  await s.run(1);
  await s.speak(0, 'onListeningStarted');
  await s.speak(0, 'onListeningStarted');
  await s.speak(0, 'onSpeechStarted');
  await s.speak(0, 'onResult', '  hello \n world ', false, false);
  await s.speak(0, 'onResult', 'hello world', true, true);
  await s.speak(0, 'onResult', 'hello world how are', false, false);
  await s.speak(0, 'onResult', 'hello world how are you', true, true);
  await s.speak(0, 'onResult', 'something else', false, false);
  await s.speak(0, 'onNoMatch');
  const results = (await s.log(i)).filter((e) => e.type === 'result');
  assert.deepEqual(types(await s.log(i)).filter((x) => x !== 'result'), ['start', 'audiostart', 'speechstart', 'nomatch']);
  assert.deepEqual(results.map((r) => [r.index, r.results, r.item]), [
    [0, [['hello world', 0.5, false, true]], true],
    [0, [['hello world', 0.9, true, true]], true],
    [1, [['hello world', 0.9, true, true], ['how are', 0.5, false, true]], true],
    [1, [['hello world', 0.9, true, true], ['how are you', 0.9, true, true]], true],
    [2, [['hello world', 0.9, true, true], ['how are you', 0.9, true, true], ['something else', 0.5, false, true]], true],
  ]);
  const handlers = await s.handlerCalls(i);
  assert.equal(handlers.filter((h) => h === 'onaudiostart').length, 1);
  assert.equal(handlers.filter((h) => h === 'onresult').length, 5);
});

test('after stop the words spoken still arrive: a final result or a second of quiet ends it, four seconds at most', async (t) => {
  const s = await session(t);
  // A final result after the stop halts at once.
  const a = await s.make();
  await s.call(a, 'start');
  await s.run(1);
  await s.call(a, 'stop');
  await s.speak(0, 'onResult', 'almost', false, false);
  await s.run(900);
  await s.speak(0, 'onResult', 'almost there', false, true);
  assert.deepEqual(types(await s.log(a)), ['start', 'result', 'result', 'audioend', 'end']);
  // Quiet: 1000 ms after the last result.
  const b = await s.make();
  await s.call(b, 'start');
  await s.run(1);
  await s.call(b, 'stop');
  await s.call(b, 'stop');  // already stopping: nothing
  await s.run(800);
  await s.speak(1, 'onResult', 'more', false, false);
  await s.run(999);
  assert.equal(types(await s.log(b)).includes('end'), false);
  await s.run(1);
  assert.deepEqual((await s.log(b)).at(-1), { type: 'end', at: 1801 });
  // Results keep coming: 4000 ms after the stop at the latest.
  const c = await s.make();
  await s.call(c, 'start');
  await s.run(1);
  await s.call(c, 'stop');
  for (let n = 0; n < 8; n++) {
    await s.run(500);
    await s.speak(2, 'onResult', 'word ' + n, false, false);
  }
  const end = (await s.log(c)).find((e) => e.type === 'end');
  assert.equal(end.at, 4001);
  // After the end nothing Google reports is passed on.
  const count = (await s.log(c)).length;
  await s.speak(2, 'onResult', 'late', true, true);
  await s.speak(2, 'onEnd');
  assert.equal((await s.log(c)).length, count);
});

test('abort halts in a zero-delay timer, and Google ending ends it', async (t) => {
  const s = await session(t);
  const a = await s.make();
  await s.call(a, 'start');
  await s.run(1);
  await s.call(a, 'abort');
  assert.equal(types(await s.log(a)).includes('end'), false);
  await s.run(1);
  assert.deepEqual(types(await s.log(a)), ['start', 'audioend', 'end']);
  const b = await s.make();
  await s.call(b, 'start');
  await s.run(1);
  await s.speak(1, 'onEnd');
  assert.deepEqual(types(await s.log(b)), ['start', 'audioend', 'end']);
  assert.deepEqual((await s.google())[1].calls, ['initialize', 'start:false']);  // not stopped again
});

test('hiding the page halts every recognition; __screenshotListening counts them', async (t) => {
  const s = await session(t);
  const a = await s.make();
  const b = await s.make();
  await s.call(a, 'start');
  await s.call(b, 'start');
  assert.equal(await s.listening(), 2);
  assert.equal(await s.page.evaluate(() => { window.__screenshotListening = 7; return window.__screenshotListening; }), 2);
  await s.run(1);
  await s.page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  assert.deepEqual(types(await s.log(a)).slice(-2), ['audioend', 'end']);
  assert.deepEqual(types(await s.log(b)).slice(-2), ['audioend', 'end']);
  assert.equal(await s.listening(), 0);
  assert.deepEqual((await s.google()).map((g) => g.calls.at(-1)), ['stop', 'stop']);
  // A start while hidden fails.
  const c = await s.make();
  await s.call(c, 'start');
  await s.run(1);
  assert.deepEqual(await s.log(c), [
    { type: 'error', at: 0, error: 'not-allowed', message: '' }, { type: 'end', at: 0 },
  ]);
});

test('pagehide halts too', async (t) => {
  const s = await session(t);
  const a = await s.make();
  await s.call(a, 'start');
  await s.run(1);
  await s.page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
  assert.deepEqual(types(await s.log(a)).slice(-1), ['end']);
});

test('the language: a region of the US names the browser\'s own region of that language', async (t) => {
  const s = await session(t, { languages: ['fr-FR', 'de-AT', 'de-DE'] });
  const cases = [
    ['de-US', 'de-AT'], ['it-US', 'it'], ['en-US', 'en-US'], ['de-DE', 'de-DE'], ['de', 'de'],
    ['', 'fr-FR'], ['-US', '-US'],
  ];
  for (const [index, [lang, language]] of cases.entries()) {
    const i = await s.make({ lang });
    await s.call(i, 'start');
    await s.run(1);
    assert.equal((await s.google())[index].language, language, lang);
    await s.call(i, 'abort');
    await s.run(1);
  }
});
