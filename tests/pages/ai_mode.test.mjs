// The AI Mode script of chat and answer queries in a stand-in of AI Mode's page: one paste,
// the prompt typed, the send click once the page allows it, the answer as it grows, and a
// report at the limit of every wait.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { makePng } from './support/png.mjs';
import { aiModeSession, pastedFile, standInRecord } from './support/sessions.mjs';

const png = makePng(32, 24);
const translations = (code) =>
  JSON.parse(readFileSync(new URL(`../../data/translations/${code}.json`, import.meta.url))).program;
const prompt = 'Who is "this"? \\ <b>&amp;</b> é 😀\u2028\nnext line';

const session = (t, { page, path, kind, ...query } = {}) =>
  aiModeSession(t, { page, path, kind, query: { png, prompt, ...query } });

// The field at 1 s, the page's own script at 3 s, the picture attached at 3.5 s and uploaded
// at 5.5 s.
const late = { fieldAfter: 1000, readyAfter: 3000, attachAfter: 500, uploadAfter: 2000 };

test('chat on a page that readies itself late: one paste, the prompt exactly, sent once enabled', async (t) => {
  const s = await session(t, { page: late });
  assert.equal(s.prepared.url, 'https://www.google.com/ai');
  await s.at(2999);
  assert.deepEqual(await standInRecord(s.page), { pastes: 1, files: 0, sends: [], enabledAt: null });
  await s.at(5499);
  assert.equal((await standInRecord(s.page)).files, 1);
  assert.deepEqual(await s.webview.reports(), []);
  await s.at(5500);
  const seen = await standInRecord(s.page);
  assert.equal(seen.pastes, 1);
  assert.deepEqual(seen.sends, [{ value: prompt, at: s.start + 5500 }]);
  assert.deepEqual(await s.webview.reports(), ['sent']);
  assert.deepEqual(await pastedFile(s.page), { name: 'screenshot.png', type: 'image/png', bytes: [...png] });
  await s.at(400000);
  assert.deepEqual(await s.webview.reports(), ['sent']);
  assert.deepEqual(s.page.refused, []);
});

test('an empty prompt is typed as nothing and sent', async (t) => {
  const s = await session(t, { prompt: '' });
  await s.at(10);
  assert.deepEqual((await standInRecord(s.page)).sends.map((x) => x.value), ['']);
  assert.deepEqual(await s.webview.reports(), ['sent']);
});

test('answer on a late page: growing partials, then one answer; the earlier turn and the warning left out', async (t) => {
  const s = await session(t, {
    kind: 'answer',
    page: {
      ...late,
      answer: [
        { after: 1000, parts: ['Paris'] },
        { after: 2000, parts: ['Paris is', 'the capital'] },
        { after: 2500, parts: ['Paris is', 'the capital'] },
        { after: 3000, parts: ['Paris is', 'the capital of France.'] },
        { after: 4000, parts: ['Paris is', 'the capital of France.'], complete: true },
      ],
    },
  });
  assert.equal(s.prepared.url, 'https://www.google.com/ai');
  await s.at(5500);
  const seen = await standInRecord(s.page);
  assert.equal(seen.pastes, 1);
  assert.deepEqual(seen.sends, [{ value: prompt, at: s.start + 5500 }]);
  assert.deepEqual(await s.webview.reports(), []);
  await s.at(5500 + 3500);
  assert.deepEqual(await s.webview.reports(), [
    'partial:Paris',
    'partial:Paris is\nthe capital',
    'partial:Paris is\nthe capital of France.',
  ]);
  await s.at(400000);
  assert.deepEqual((await s.webview.reports()).slice(3), ['answer:Paris is\nthe capital of France.']);
});

test('answer: an answer still incomplete at 180 s is the last partial; none at all fails', async (t) => {
  const growing = await session(t, {
    kind: 'answer',
    page: { answer: [{ after: 1000, text: '  The block itself  ' }] },
  });
  await growing.at(179999);
  assert.deepEqual(await growing.webview.reports(), ['partial:The block itself']);
  await growing.at(180000);
  assert.deepEqual(await growing.webview.reports(), ['partial:The block itself', 'answer:The block itself']);

  const none = await session(t, { kind: 'answer' });
  await none.at(179999);
  assert.deepEqual(await none.webview.reports(), []);
  await none.at(180000);
  assert.deepEqual(await none.webview.reports(), ["AI Mode's answer never came."]);
});

test('each wait reports its failure at its limit and not before', async (t) => {
  const cases = [
    { page: { fieldAfter: null }, limit: 60000, text: "AI Mode's question field didn't appear." },
    { page: { attachAfter: null }, limit: 30000, text: "AI Mode didn't take the screenshot." },
    { page: { uploadAfter: null }, limit: 120000, text: 'The screenshot never finished uploading to AI Mode.' },
  ];
  for (const c of cases) {
    const s = await session(t, { page: c.page });
    await s.at(c.limit - 1);
    assert.deepEqual(await s.webview.reports(), [], c.text);
    await s.at(c.limit);
    assert.deepEqual(await s.webview.reports(), [c.text]);
    await s.at(400000);
    assert.deepEqual(await s.webview.reports(), [c.text]);
  }
});

test('failure texts come in the interface language', async (t) => {
  const s = await session(t, { page: { fieldAfter: null }, language: 'de' });
  await s.at(60000);
  const german = translations('de')["AI Mode's question field didn't appear."];
  assert.ok(german);
  assert.deepEqual(await s.webview.reports(), [german]);
});

test('a robot check that clears within 5000 ms lets the script go on; one that stays is shown', async (t) => {
  const clears = await session(t, {
    path: '/sorry/index?continue=x',
    page: { clearsAfter: 3000, fieldAfter: 4000 },
  });
  await clears.at(4999);
  assert.deepEqual(await clears.webview.reports(), []);
  await clears.at(5000);
  assert.deepEqual(await clears.webview.reports(), ['sent']);

  const stays = await session(t, {
    path: '/sorry/index?continue=x',
    texts: {
      "Google showed a page of its own instead of AI Mode, such as a check that you're not a robot.":
        'A robot check "here" \\ <b>',
    },
  });
  await stays.at(4999);
  assert.deepEqual(await stays.webview.reports(), []);
  await stays.at(5000);
  assert.deepEqual(await stays.webview.reports(), ['show:A robot check "here" \\ <b>']);
  await stays.at(400000);
  assert.equal((await standInRecord(stays.page)).pastes, 0);
  assert.equal((await stays.webview.reports()).length, 1);
});

test('an exception in the script is reported with its message', async (t) => {
  const s = await session(t, { page: { fieldAfter: 1000 } });
  await s.page.evaluate(() => {
    document.execCommand = () => {
      throw new Error('no typing here');
    };
  });
  await s.at(2000);
  assert.deepEqual(await s.webview.reports(), ["The program's script stopped: no typing here"]);
  assert.deepEqual((await standInRecord(s.page)).sends, []);
});
