// Every chapter in the guide's layout at its poster and three moments, in English, Russian,
// Arabic and Japanese, written to the test output for a person to look at, with one sheet
// per chapter of all its pictures; and the chapter list in the wide and the narrow layout.
// Each picture is checked for texts that leave the stage and a caption over the stage.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch } from './support/browser.mjs';
import { outputDir } from './support/built_files.mjs';
import { clipState, defaultSettings, layoutFaults, mountAsGuide, openClipPage } from './support/clip_harness.mjs';

// Poster first, then three moments of each timeline.
const MOMENTS = {
  freeze: [9800, 600, 4200, 7800], magic: [4700, 1200, 2600, 4100], cover: [3000, 1000, 3500, 6000],
  mask: [3400, 1500, 2300, 6300], fix: [2400, 1800, 4600, 6000], 'copy-text': [6600, 600, 1600, 4600],
  save: [2900, 600, 2200, 4500], record: [8000, 1500, 3000, 10000], ask: [4700, 1000, 2200, 7000],
  voice: [3800, 1500, 3500, 8000], translate: [4300, 700, 2500, 6000], search: [4800, 700, 2600, 5000],
  languages: [600, 2000, 5000, 8000], settings: [7700, 2100, 4900, 6300],
};
const LANGUAGES = ['en', 'ru', 'ar', 'ja'];

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser.close();
});

test('every chapter at its poster and three moments, in four languages', async () => {
  const shots = {};
  const faults = [];
  for (const code of LANGUAGES) {
    // 1116 px wide: the stage is 800 by 450 pixels, a unit of the picture each.
    const page = await openClipPage(browser, { page: 'guide', viewport: { width: 1116, height: 700 } });
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await mountAsGuide(page, code, defaultSettings(code));
    await page.screenshot({ path: join(outputDir('clip'), `guide-${code}.png`) });
    await page.evaluate(() => {
      document.getElementById('clip').shadowRoot.querySelector('.play').style.visibility = 'hidden';
    });
    const ids = await page.evaluate(() => window.TessivoClip.chapters);
    const dir = outputDir('clip', code);
    for (const [i, id] of ids.entries()) {
      for (const ms of MOMENTS[id]) {
        await page.evaluate(([index, at]) => {
          window.player.go(index);
          window.player.seek(at);
        }, [i, ms]);
        assert.equal((await clipState(page)).chapter, id);
        for (const fault of await layoutFaults(page)) faults.push(`${code} ${id} ${ms}: ${fault}`);
        const stage = await page.$('#clip >> css=.stage > svg');
        const png = await stage.screenshot();
        writeFileSync(join(dir, `${String(i + 1).padStart(2, '0')}-${id}-${ms}.png`), png);
        ((shots[id] ||= {})[code] ||= []).push(png.toString('base64'));
      }
    }
    assert.deepEqual(errors, [], code);
    await page.close();
  }
  // One sheet per chapter: a row per language, its four moments side by side.
  const sheet = await browser.newPage({ viewport: { width: 1600, height: 900 } });
  for (const [i, id] of Object.keys(MOMENTS).entries()) {
    const images = LANGUAGES.flatMap((code) => shots[id][code]).map((b) => `<img src="data:image/png;base64,${b}">`);
    await sheet.setContent(`<style>body{margin:0;display:grid;grid-template-columns:repeat(4,400px);background:#000}
      img{width:400px;height:225px}</style>${images.join('')}`);
    await sheet.screenshot({ path: join(outputDir('clip', 'sheets'), `${String(i + 1).padStart(2, '0')}-${id}.png`) });
  }
  assert.deepEqual(faults, []);
});

test('the chapter list: a column beside the stage when wide, a strip under it when narrow', async () => {
  const long = 'Ein sehr langer übersetzter Kapiteltitel, der nicht in eine Zeile passt';
  const layout = async (viewport, name) => {
    const page = await openClipPage(browser, { page: 'guide', viewport });
    await mountAsGuide(page, 'de', defaultSettings('de'), { 'scenes.magic.title': long });
    await page.screenshot({ path: join(outputDir('clip'), `list-${name}.png`) });
    const look = await page.evaluate(() => {
      const root = document.getElementById('clip').shadowRoot;
      const buttons = [...root.querySelectorAll('.chapters button')].map((b) => b.getBoundingClientRect());
      const stage = root.querySelector('.stage').getBoundingClientRect();
      const list = root.querySelector('.chapters').getBoundingClientRect();
      const caption = root.querySelector('.caption').getBoundingClientRect();
      return {
        flow: getComputedStyle(root.querySelector('.chapters')).flexDirection,
        beside: list.left >= stage.right,
        listHeight: list.height,
        mainHeight: caption.bottom - stage.top,
        heights: buttons.map((b) => Math.round(b.height)),
        radius: getComputedStyle(root.querySelector('.stage')).borderTopLeftRadius,
        play: getComputedStyle(root.querySelector('.play')).width,
      };
    });
    await page.close();
    return look;
  };
  const wide = await layout({ width: 960, height: 600 }, 'wide');
  assert.equal(wide.flow, 'column');
  assert.ok(wide.beside);
  assert.ok(Math.abs(wide.listHeight - wide.mainHeight) <= 2, `list ${wide.listHeight}, stage and caption ${wide.mainHeight}`);
  assert.ok(wide.heights[1] > Math.min(...wide.heights) * 1.8, `the long title wraps: ${wide.heights}`);
  assert.deepEqual([wide.radius, wide.play], ['16px', '42px']);

  const narrow = await layout({ width: 540, height: 900 }, 'narrow');
  assert.equal(narrow.flow, 'row');
  assert.ok(!narrow.beside);
  assert.equal(Math.max(...narrow.heights), Math.min(...narrow.heights), "the long title stays on one line");
  assert.deepEqual([narrow.radius, narrow.play], ['12px', '36px']);
});
