// The presentation's English words against the translation documents, and the program
// words it takes from the guide's terms. Read from the built script, run in a bare context.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { runInNewContext } from 'node:vm';
import { builtFile, sourceFile } from './support/built_files.mjs';

const context = {};
runInNewContext(builtFile('pages/clip.js'), context);
const clip = context.TessivoClip;

function flatKeys(node, path, out) {
  if (typeof node === 'string') out[path] = node;
  else if (Array.isArray(node)) node.forEach((item, i) => flatKeys(item, `${path}.${i}`, out));
  else for (const key of Object.keys(node)) flatKeys(node[key], path ? `${path}.${key}` : key, out);
  return out;
}
const placeholders = (text) => (text.match(/\{[^{}]*\}/g) || []).sort();

test('the module has its five members and the term list of the guide', () => {
  assert.deepEqual(Object.keys(clip).sort(), ['chapters', 'english', 'mount', 'programWords', 'terms']);
  assert.deepEqual([...clip.chapters], ['freeze', 'magic', 'cover', 'mask', 'fix', 'copy-text', 'save', 'record',
    'ask', 'voice', 'translate', 'search', 'languages', 'settings']);
  assert.equal(JSON.stringify(clip.terms), JSON.stringify(JSON.parse(sourceFile('pages/guide/terms.json'))));
  const program = clip.english.program;
  assert.equal(Object.keys(program).length, 71);
  for (const [name, section, key] of clip.terms) {
    if (section === 'program') assert.equal(program[name], key);
    else assert.equal(typeof program[name], 'string', name);
  }
  assert.equal(clip.english.keys.PrintScreen, 'PrtSc');
});

test('every document holds each English clip key with its placeholders, and no other key but keys.', () => {
  const english = {};
  for (const part of ['ui', 'scenes', 'picture']) flatKeys(clip.english[part], part, english);
  assert.equal(Object.keys(english).length, 73);
  const documents = readdirSync(new URL('../../data/translations/', import.meta.url)).filter((f) => f.endsWith('.json'));
  assert.equal(documents.length, 49);
  const problems = [];
  for (const file of documents) {
    const section = JSON.parse(sourceFile(`data/translations/${file}`)).clip || {};
    for (const [key, text] of Object.entries(english)) {
      const translated = section[key];
      if (typeof translated !== 'string' || translated === '') problems.push(`${file}: ${key} is missing`);
      else if (placeholders(translated).join() !== placeholders(text).join()) problems.push(`${file}: ${key} changes its placeholders`);
    }
    for (const key of Object.keys(section)) {
      if (!(key in english) && !key.startsWith('keys.')) problems.push(`${file}: ${key} is not a word of the presentation`);
    }
  }
  assert.deepEqual(problems, []);
});

test('program words: the terms in the language, the first sentence where the row asks for it', () => {
  const cases = [
    // [terms, name, word]
    [{ settings: { hotkeyDesc: 'Friert ein. Zweiter Satz.' } }, 'hotkeyNote', 'Friert ein.'],
    [{ settings: { hotkeyDesc: 'Fertig! Und mehr' } }, 'hotkeyNote', 'Fertig!'],
    [{ settings: { hotkeyDesc: 'Wirklich?\nJa.' } }, 'hotkeyNote', 'Wirklich?'],
    [{ settings: { hotkeyDesc: 'Version 1.5 ist da' } }, 'hotkeyNote', 'Version 1.5 ist da'],
    [{ settings: { hotkeyDesc: 'Ende.' } }, 'hotkeyNote', 'Ende.'],
    [{ settings: { hotkeyDesc: '画面を止めます。もう一度押すと' } }, 'hotkeyNote', '画面を止めます。'],
    [{ settings: { hotkeyDesc: '冻结屏幕！再按' } }, 'hotkeyNote', '冻结屏幕！'],
    [{ settings: { hotkeyDesc: '为什么？因为' } }, 'hotkeyNote', '为什么？'],
    [{ settings: { hotkeyDesc: 'स्क्रीन रुकती है। फिर से' } }, 'hotkeyNote', 'स्क्रीन रुकती है।'],
    [{ settings: { hotkeyDesc: 'Ohne Satzende' } }, 'hotkeyNote', 'Ohne Satzende'],
    [{ settings: { nameDesc: 'Eins. Zwei.' } }, 'nameNote', 'Eins. Zwei.'],
    [{ settings: { hotkeyDesc: '' } }, 'hotkeyNote', clip.english.program.hotkeyNote],
    [{ settings: { hotkeyDesc: 7 } }, 'hotkeyNote', clip.english.program.hotkeyNote],
    [{ settings: 'nothing' }, 'hotkeyNote', clip.english.program.hotkeyNote],
    [{ program: { Pencil: 'Stift' } }, 'pencil', 'Stift'],
    [{ languages: { title: 'Sprache wählen' } }, 'chooseLanguage', 'Sprache wählen'],
    [{ guide: { question: 'Wo ist das?' } }, 'question', 'Wo ist das?'],
    [{}, 'askGoogle', 'Ask Google'],
    [null, 'kilobytes', 'KB'],
  ];
  for (const [terms, name, word] of cases) {
    assert.equal(clip.programWords(terms)[name], word, `${JSON.stringify(terms)} → ${name}`);
  }
  assert.equal(Object.keys(clip.programWords({})).length, 71);
});
