// The AI Mode script in its listening form (a spoken question) over a scripted speech
// recogniser: it listens from the start, reports what it hears, and goes on, stops or ends as
// the native side and the recogniser say.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makePng } from './support/png.mjs';
import { aiModeSession, standInRecord } from './support/sessions.mjs';
import { fakeSpeechRecognition } from './support/speech.mjs';

const png = makePng(16, 16);

const listening = (t, page = {}) =>
  aiModeSession(t, { kind: 'voice', page, query: { png }, init: [fakeSpeechRecognition] });

const recognition = (page) => ({
  settings: () =>
    page.evaluate(() =>
      fakeSpeech.made.map((r) => ({
        lang: r.lang, continuous: r.continuous, interimResults: r.interimResults, calls: r.calls,
      }))),
  emit: (type, fields) => page.evaluate(([type, fields]) => fakeSpeech.made[0].emit(type, fields), [type, fields]),
  results: (index, list) => page.evaluate(([index, list]) => fakeSpeech.made[0].results(index, list), [index, list]),
});

test('listening starts before the page is ready, and stop sends exactly the words heard', async (t) => {
  const s = await listening(t, { fieldAfter: 2000 });
  const speech = recognition(s.page);
  assert.deepEqual(await speech.settings(), [
    { lang: 'de', continuous: true, interimResults: true, calls: ['start'] },
  ]);
  assert.deepEqual(await s.webview.reports(), ['ready']);
  await speech.emit('audiostart');
  await speech.results(0, [['hello', false]]);
  await speech.results(0, [['hello there', true], ['my', false]]);
  await s.at(3000);
  await s.webview.post('stop');
  assert.deepEqual((await speech.settings())[0].calls, ['start', 'stop']);
  await speech.results(1, [['hello there', true], ['my friend', true]]);
  assert.deepEqual((await standInRecord(s.page)).sends, []);
  await speech.emit('end');
  await s.at(3001);
  assert.deepEqual(await s.webview.reports(), [
    'ready', 'listening', 'heard:hello', 'heard:hello there my', 'heard:hello there my friend', 'sent',
  ]);
  const seen = await standInRecord(s.page);
  assert.equal(seen.pastes, 1);
  assert.deepEqual(seen.sends.map((x) => x.value), ['hello there my friend']);
});

test('the browser language stands in for an empty root language', async (t) => {
  const s = await listening(t, { lang: '' });
  const [made] = await recognition(s.page).settings();
  assert.equal(made.lang, await s.page.evaluate(() => navigator.language));
  assert.notEqual(made.lang, '');
});

test('abort ends listening with no further report and nothing sent', async (t) => {
  const s = await listening(t);
  const speech = recognition(s.page);
  await speech.emit('audiostart');
  await speech.results(0, [['some words', false]]);
  await s.webview.post('abort');
  assert.deepEqual((await speech.settings())[0].calls, ['start', 'abort']);
  await speech.results(0, [['some words later', true]]);
  await speech.emit('end');
  await s.at(400000);
  assert.deepEqual(await s.webview.reports(), ['ready', 'listening', 'heard:some words']);
  assert.deepEqual((await standInRecord(s.page)).sends, []);
});

test('an end without words is silent, or the recogniser error', async (t) => {
  const cases = [
    { error: null, report: 'silent' },
    { error: 'no-speech', report: 'silent' },
    { error: 'not-allowed', report: "Speech recognition didn't work: not-allowed." },
  ];
  for (const c of cases) {
    const s = await listening(t);
    const speech = recognition(s.page);
    if (c.error) await speech.emit('error', { error: c.error });
    await speech.emit('end');
    await s.at(1);
    assert.deepEqual(await s.webview.reports(), ['ready', c.report], String(c.error));
    assert.deepEqual((await standInRecord(s.page)).sends, []);
  }
});
