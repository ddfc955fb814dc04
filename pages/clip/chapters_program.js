// The chapters of the program's own windows: the choice of a language and the settings.

// The request to choose a language and the note that it can be changed later, each in
// its own language.
const LANGUAGE_PAIRS = [
  ['en', 'Choose a language', 'You can change it later in the settings.'],
  ['ru', 'Выберите язык', 'Его можно изменить позже в настройках.'],
  ['es', 'Elige un idioma', 'Puedes cambiarlo más tarde en la configuración.'],
  ['ja', '言語を選んでください', '後で設定から変更できます。'],
  ['de', 'Wählen Sie eine Sprache', 'Sie können sie später in den Einstellungen ändern.'],
  ['ar', 'اختر لغة', 'يمكنك تغييرها لاحقًا في الإعدادات.'],
  ['hi', 'भाषा चुनें', 'आप इसे बाद में सेटिंग्स में बदल सकते हैं।'],
  ['fr', 'Choisissez une langue', 'Vous pourrez la changer plus tard dans les paramètres.'],
  ['zh', '选择语言', '以后可以在设置中更改。'],
  ['pt', 'Escolha um idioma', 'Você pode alterá-lo depois nas configurações.'],
  ['ko', '언어를 선택하세요', '나중에 설정에서 변경할 수 있습니다.'],
  ['sw', 'Chagua lugha', 'Unaweza kuibadilisha baadaye kwenye mipangilio.'],
];
const UN_CODES = ['en', 'zh', 'es', 'ar', 'fr', 'ru'];

function languageTile(ctx, parent, language, x, y, w, h, marked) {
  const g = S(parent, 'g', { class: 'tile', 'data-code': language.code });
  const back = S(g, 'rect', { x, y, width: w, height: h, rx: 7, fill: marked ? 'rgba(47,111,235,0.16)' : '#262626',
    stroke: marked ? 'rgba(47,111,235,0.7)' : 'rgba(255,255,255,0.08)' });
  const flag = S(g, 'g', { transform: `translate(${x + 8} ${y + (h - 14) / 2}) scale(0.7)` });
  TessivoFlags.draw(flag, language.code);
  S(flag, 'rect', { width: 30, height: 20, rx: 3, fill: 'none', stroke: 'rgba(255,255,255,0.18)', 'stroke-width': 0.8 });
  T(ctx, g, language.native, x + 36, y + h / 2 + 4, { size: 11, weight: 600, fill: '#ededed', width: w - 42, lang: language.code, cls: 'native' });
  if (marked) {
    const label = ctx.p.windowsLanguage;
    const bw = Math.min(w - 16, textWidth(ctx, label, 8.5, 600) + 12);
    const badge = S(g, 'g', { class: 'windows-badge' });
    S(badge, 'rect', { x: x + w - 8 - bw, y: y - 7, width: bw, height: 14, rx: 7, fill: PALETTE.accent });
    T(ctx, badge, label, x + w - 8 - bw / 2, y + 3, { size: 8.5, weight: 600, fill: '#ffffff', anchor: 'middle', width: bw - 8 });
  }
  return { back, rect: [x, y, w, h], marked };
}

CHAPTERS.languages = {
  keys: null,
  duration: 9600,
  poster: 600,
  build(ctx) {
    desktop(ctx, ctx.layer);
    const [x, y, w, h] = [196, 20, 408, 384];
    const win = appWindow(ctx, ctx.layer, { x, y, w, h, title: 'Tessivo', program: true, name: 'languages' });
    S(win.g, 'rect', { x: x + 1, y: win.top, width: w - 2, height: h - 29, fill: '#1c1c1c' });
    const view = S(win.g, 'g', { 'clip-path': clipRect(ctx, x + 1, win.top + 30, w - 2, h - 60) });
    const content = S(view, 'g');
    TessivoFlags.logo(win.g, x + 16, win.top + 10, 14);
    S(win.g, 'text', { x: x + 36, y: win.top + 21, 'font-size': 11.5, 'font-weight': 600, fill: PALETTE.muted }, 'Tessivo');
    const left = x + 16;
    const inner = w - 32;
    const pairs = LANGUAGE_PAIRS.map(([code, title, later]) => {
      const g = S(content, 'g', { class: 'pair', lang: code, opacity: 0 });
      const rtl = isRightToLeft(title);
      T(ctx, g, title, rtl ? left + inner : left, win.top + 54, { size: 19, weight: 600, fill: '#ededed', anchor: rtl ? 'end' : 'start' });
      T(ctx, g, later, rtl ? left + inner : left, win.top + 73, { size: 11, fill: PALETTE.muted, anchor: rtl ? 'end' : 'start' });
      return g;
    });
    const byCode = new Map(LANGUAGE_LIST.map((l) => [l.code, l]));
    const tileW = (inner - 16) / 3;
    const tileH = 34;
    const tiles = [];
    T(ctx, content, ctx.p.unLanguages, left, win.top + 100, { size: 10.5, weight: 600, fill: PALETTE.muted, width: inner });
    UN_CODES.filter((c) => byCode.has(c)).forEach((code, i) => {
      tiles.push(languageTile(ctx, content, byCode.get(code), left + (i % 3) * (tileW + 8), win.top + 112 + Math.floor(i / 3) * (tileH + 8),
        tileW, tileH, code === ctx.language));
    });
    const allTop = win.top + 112 + 2 * (tileH + 8) + 22;
    T(ctx, content, ctx.p.allLanguages, left, allTop - 10, { size: 10.5, weight: 600, fill: PALETTE.muted, width: inner });
    const collator = new Intl.Collator('en');
    const sorted = LANGUAGE_LIST.slice().sort((a, b) => collator.compare(a.native, b.native));
    sorted.forEach((language, i) => {
      tiles.push(languageTile(ctx, content, language, left + (i % 3) * (tileW + 8), allTop + Math.floor(i / 3) * (tileH + 8),
        tileW, tileH, false));
    });
    const ptr = pointer(ctx, ctx.layer);
    const wander = track([[0, 640, 330], [1400, 470, 190], [2600, 330, 250], [3800, 520, 300], [5000, 300, 180],
      [6200, 450, 340], [7400, 560, 220], [8600, 330, 300], [9600, 430, 260]]);
    let lit = null;
    return (t) => {
      const k = Math.floor(t / 800) % LANGUAGE_PAIRS.length;
      const within = t % 800;
      const o = Math.min(clamp01(within / 160), clamp01((800 - within) / 120));
      pairs.forEach((g, i) => set(g, 'opacity', i === k ? o : 0));
      const scroll = 420 * ease(t, 2400, 8600);
      move(content, 0, -scroll);
      const [px, py] = wander(t);
      ptr.at(px, py);
      const inView = py >= win.top + 30 && py <= y + h - 30;
      const under = inView ? tiles.find(({ rect: [tx, ty, tw, th] }) => px >= tx && px <= tx + tw && py + scroll >= ty && py + scroll <= ty + th) : null;
      if (under !== lit) {
        if (lit) set(lit.back, 'fill', lit.marked ? 'rgba(47,111,235,0.16)' : '#262626');
        if (under) set(under.back, 'fill', under.marked ? 'rgba(47,111,235,0.28)' : '#363636');
        lit = under;
      }
    };
  },
};

const MODE_WORDS = { chat: 'modeChat', answer: 'modeAnswer', ai: 'modeAi', images: 'modeImages' };

function toggle(parent, x, y, on) {
  S(parent, 'rect', { x, y, width: 34, height: 18, rx: 9, fill: on ? PALETTE.accent : 'transparent', stroke: on ? 'none' : PALETTE.muted });
  S(parent, 'circle', { cx: on ? x + 25 : x + 9, cy: y + 9, r: 5.5, fill: on ? '#ffffff' : PALETTE.muted });
}

// A setting's row: its name, its note wrapped under it, and room on the right for its control.
function settingRow(ctx, parent, x, y, w, name, note, controlWidth) {
  T(ctx, parent, name, x, y, { size: 12.5, weight: 600, fill: PALETTE.text, width: w - controlWidth - 12, cls: 'setting-name' });
  const lines = ctx.measure.wrap(note, w - controlWidth - 12, 10.5, 400, ctx.locale).slice(0, 3);
  lines.forEach((line, i) => T(ctx, parent, line, x, y + 16 + i * 14, { size: 10.5, fill: PALETTE.muted, cls: 'setting-note' }));
  return y + 16 + lines.length * 14 + 16;
}

function settingsSections(ctx, parent, x, y, w) {
  const p = ctx.p;
  const right = x + w;
  const heading = (g, text) => T(ctx, g, text, x, y, { size: 17, weight: 700, fill: PALETTE.text, width: w });
  const sections = [];
  const section = (build) => {
    const g = S(parent, 'g', { class: 'section', opacity: 0, visibility: 'hidden' });
    sections.push({ g, frame: build(g) || null });
  };
  section((g) => {
    heading(g, p.general);
    let row = settingRow(ctx, g, x, y + 34, w, p.hotkey, p.hotkeyNote, 130);
    const caps = keyCaps(ctx, g, ctx.hotkey, right - 62, y + 32, 28);
    caps.show(1);
    row = settingRow(ctx, g, x, row, w, p.language, p.languageNote, 130);
    S(g, 'rect', { x: right - 126, y: row - 62, width: 126, height: 24, rx: 5, fill: '#2d2d2d', stroke: 'rgba(255,255,255,0.12)' });
    T(ctx, g, p.languageAuto, right - 118, row - 46, { size: 11, fill: PALETTE.text, width: 100 });
    S(g, 'path', { d: `M${right - 14} ${row - 52} l-4 4 l-4 -4`, fill: 'none', stroke: PALETTE.muted, 'stroke-width': 1.2 });
    const toggleY = row + 1;
    settingRow(ctx, g, x, row + 12, w, p.autostart, p.autostartNote, 60);
    toggle(g, right - 34, toggleY, true);
  });
  section((g) => {
    heading(g, p.drawing);
    const row = settingRow(ctx, g, x, y + 34, w, p.colors, p.colorsNote, 0);
    ['#E53935', '#FB8C00', '#FDD835', '#43A047', '#1E88E5', '#8E24AA', '#212121', '#FFFFFF'].forEach((c, i) =>
      S(g, 'circle', { cx: x + 11 + i * 28, cy: row - 4, r: 10, fill: c, stroke: i === 0 ? '#ffffff' : 'rgba(255,255,255,0.2)', 'stroke-width': i === 0 ? 2 : 1 }));
    const widthRow = row + 24;
    settingRow(ctx, g, x, widthRow, w, p.width, p.widthNote, 170);
    S(g, 'rect', { x: right - 160, y: widthRow - 6, width: 160, height: 4, rx: 2, fill: '#3a3a3a' });
    S(g, 'rect', { x: right - 160, y: widthRow - 6, width: 48, height: 4, rx: 2, fill: PALETTE.accent });
    S(g, 'circle', { cx: right - 112, cy: widthRow - 4, r: 7, fill: '#ffffff' });
  });
  section((g) => {
    heading(g, p.panels);
    const [sx, sy, sw, sh] = [x, y + 26, w, 150];
    S(g, 'rect', { x: sx, y: sy, width: sw, height: sh, rx: 8, fill: '#151a24', stroke: 'rgba(255,255,255,0.1)' });
    S(g, 'rect', { x: sx + 80, y: sy + 28, width: 150, height: 92, fill: '#2a3a55', stroke: '#ffffff', 'stroke-width': 1 });
    const bar = S(g, 'g');
    S(bar, 'rect', { x: sx + 236, y: 0, width: 14, height: 56, rx: 4, fill: PALETTE.panel, stroke: PALETTE.panelEdge });
    for (let i = 0; i < 4; i++) S(bar, 'rect', { x: sx + 239, y: 5 + i * 13, width: 8, height: 8, rx: 2, fill: i === 0 ? PALETTE.accent : '#8a8f99' });
    const lines = ctx.measure.wrap(p.panelsNote, w, 10.5, 400, ctx.locale).slice(0, 3);
    lines.forEach((line, i) => T(ctx, g, line, x, sy + sh + 22 + i * 14, { size: 10.5, fill: PALETTE.muted }));
    return (u) => move(bar, 0, lerp(sy + 120 - 56, sy + 28, ease(u, 100, 1100)));
  });
  section((g) => {
    heading(g, p.saving);
    let row = settingRow(ctx, g, x, y + 34, w, p.folder, p.folderNote, 0);
    S(g, 'rect', { x, y: row - 12, width: w, height: 24, rx: 5, fill: '#2d2d2d', stroke: 'rgba(255,255,255,0.12)' });
    T(ctx, g, 'Pictures\\Screenshots', x + 8, row + 4, { size: 11, fill: PALETTE.text, width: w - 16 });
    row = settingRow(ctx, g, x, row + 34, w, p.name, p.nameNote, 0);
    S(g, 'rect', { x, y: row - 12, width: w, height: 24, rx: 5, fill: '#2d2d2d', stroke: 'rgba(255,255,255,0.12)' });
    T(ctx, g, p.fileName, x + 8, row + 4, { size: 11, fill: PALETTE.text, width: w - 16 });
    T(ctx, g, fileName(ctx) + '.png', x, row + 32, { size: 11, fill: ctx.theme.link, width: w, cls: 'example-name' });
  });
  section((g) => {
    heading(g, p.queryButtons);
    ctx.buttons.list.slice(0, 3).forEach((button, i) => {
      const by = y + 30 + i * 54;
      S(g, 'rect', { x, y: by, width: w, height: 46, rx: 8, fill: '#262626', stroke: 'rgba(255,255,255,0.08)' });
      S(g, 'rect', { x: x + 10, y: by + 11, width: 24, height: 24, rx: 6, fill: '#333' });
      queryButtonFace(ctx, g, button, x + 22, by + 23);
      T(ctx, g, button.name, x + 44, by + 20, { size: 12, weight: 600, fill: PALETTE.text, width: w - 110, cls: 'button-name' });
      T(ctx, g, p[MODE_WORDS[button.mode]], x + 44, by + 36, { size: 10.5, fill: PALETTE.muted, width: w - 110 });
      if (button.key) keyCaps(ctx, g, [button.key], right - 24, by + 23, 24).show(1);
    });
  });
  section((g) => {
    heading(g, p.models);
    const lines = ctx.measure.wrap(p.privacyFilterNote, w - 80, 10.5, 400, ctx.locale).slice(0, 4);
    const ch = 64 + lines.length * 14;
    S(g, 'rect', { x, y: y + 26, width: w, height: ch, rx: 8, fill: '#262626', stroke: 'rgba(255,255,255,0.08)' });
    T(ctx, g, 'OpenAI Privacy Filter', x + 14, y + 48, { size: 13, weight: 700, fill: PALETTE.text, width: w - 80 });
    lines.forEach((line, i) => T(ctx, g, line, x + 14, y + 66 + i * 14, { size: 10.5, fill: PALETTE.muted }));
    toggle(g, right - 48, y + 36, true);
    T(ctx, g, fillTemplate(p.modelReady, { size: '917' }), x + 14, y + 26 + ch - 14, { size: 10.5, fill: PALETTE.accentText, width: w - 28 });
  });
  section((g) => {
    heading(g, p.googleAccount);
    const lines = ctx.measure.wrap(p.signInWhy, w - 28, 10.5, 400, ctx.locale).slice(0, 4);
    const ch = 88 + lines.length * 14;
    S(g, 'rect', { x, y: y + 26, width: w, height: ch, rx: 8, fill: '#262626', stroke: 'rgba(255,255,255,0.08)' });
    T(ctx, g, p.signInTitle, x + 14, y + 48, { size: 13, weight: 700, fill: PALETTE.text, width: w - 28 });
    lines.forEach((line, i) => T(ctx, g, line, x + 14, y + 66 + i * 14, { size: 10.5, fill: PALETTE.muted }));
    const bw = Math.min(w - 28, textWidth(ctx, p.signIn, 11.5, 600) + 30);
    S(g, 'rect', { x: x + 14, y: y + 26 + ch - 38, width: bw, height: 26, rx: 6, fill: PALETTE.accent });
    T(ctx, g, p.signIn, x + 14 + bw / 2, y + 26 + ch - 21, { size: 11.5, weight: 600, fill: '#ffffff', anchor: 'middle', width: bw - 10 });
  });
  return sections;
}

CHAPTERS.settings = {
  keys: null,
  duration: 9800,
  poster: 7700,
  build(ctx) {
    desktop(ctx, ctx.layer);
    const p = ctx.p;
    const [x, y, w, h] = [112, 28, 576, 364];
    const win = appWindow(ctx, ctx.layer, { x, y, w, h, title: p.settings + ' — Tessivo', program: true, name: 'settings' });
    const side = 150;
    S(win.g, 'rect', { x: x + 1, y: win.top, width: side, height: h - 29, fill: '#191919' });
    TessivoFlags.logo(win.g, x + 14, win.top + 12, 14);
    T(ctx, win.g, p.settings, x + 34, win.top + 23, { size: 12.5, weight: 600, fill: PALETTE.text, width: side - 44 });
    S(win.g, 'rect', { x: x + 10, y: win.top + 36, width: side - 20, height: 24, rx: 5, fill: '#2a2a2a', stroke: 'rgba(255,255,255,0.1)' });
    S(win.g, 'circle', { cx: x + 22, cy: win.top + 47.5, r: 3.6, fill: 'none', stroke: PALETTE.muted, 'stroke-width': 1.1 });
    T(ctx, win.g, p.find, x + 32, win.top + 52, { size: 10.5, fill: PALETTE.muted, width: side - 48 });
    const names = [p.general, p.drawing, p.panels, p.saving, p.queryButtons, p.models, p.googleAccount, p.about];
    const chosen = S(win.g, 'g');
    S(chosen, 'rect', { x: x + 6, y: 0, width: side - 12, height: 24, rx: 5, fill: 'rgba(47,111,235,0.16)' });
    S(chosen, 'rect', { x: x + 6, y: 6, width: 3, height: 12, rx: 1.5, fill: PALETTE.accent });
    const rowY = (i) => win.top + 72 + i * 27;
    names.forEach((name, i) => T(ctx, win.g, name, x + 18, rowY(i) + 16, { size: 11, fill: PALETTE.text, width: side - 28, cls: 'section-name' }));
    const saved = ctx.measure.wrap(p.savedAtOnce, side - 24, 9.5, 400, ctx.locale).slice(0, 2);
    saved.forEach((line, i) => T(ctx, win.g, line, x + 12, y + h - 14 - (saved.length - 1 - i) * 12, { size: 9.5, fill: PALETTE.faint }));
    const sections = settingsSections(ctx, win.g, x + side + 22, win.top + 30, w - side - 44);
    const ptr = pointer(ctx, ctx.layer);
    const ring = clickRings(ctx, ctx.layer, 1);
    const turn = 1400;
    return (t) => {
      const k = Math.min(6, Math.floor(t / turn));
      const u = t - k * turn;
      sections.forEach(({ g, frame }, i) => {
        show(g, i === k ? clamp01(u / 150) : 0);
        if (i === k && frame) frame(u);
      });
      move(chosen, 0, rowY(k) - 0);
      const from = [x + 60, rowY(k) + 12];
      const to = k < 6 ? [x + 60, rowY(k + 1) + 12] : from;
      const v = ease(u, 900, 1300);
      ptr.at(lerp(from[0], to[0], v), lerp(from[1], to[1], v));
      ring(from[0], from[1], k > 0 ? u : -1);
    };
  },
};
