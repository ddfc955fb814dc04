// The chapters that ask Google: a question about the picture, typed or spoken, a
// translation, and a search by the image.

// The key caps of a role's button, or nothing when the button has no key.
function roleCaps(ctx, role, cx, cy, size) {
  const button = ctx.buttons.roles[role];
  if (!button || !button.key) return { show() {}, press() {}, glow() {} };
  return keyCaps(ctx, ctx.layer, [button.key], cx, cy, size);
}
const roleItem = (ctx, panelSet, role) => panelSet.buttonItem(ctx.buttons.roles[role]);

CHAPTERS.ask = {
  keys: '{askKey}',
  needs: ['ask'],
  duration: 9800,
  poster: 4700,
  build(ctx) {
    const { ov, panelSet } = frozen(ctx, SEL_PHOTO);
    const button = ctx.buttons.roles.ask;
    const item = roleItem(ctx, panelSet, 'ask');
    const ellipse = [647, 164, 34, 28, -4];
    const drawings = S(ctx.layer, 'g', { class: 'drawings' });
    const pen = { fill: 'none', stroke: PALETTE.pen, 'stroke-width': 3.5, 'stroke-linecap': 'round', 'stroke-linejoin': 'round' };
    const loop = roughLoop(647, 164, 38, 31, -4, 2.1);
    const loopPath = S(drawings, 'path', { d: loop.d, ...pen });
    const oval = S(drawings, 'ellipse', { cx: 647, cy: 164, rx: 34, ry: 28, transform: 'rotate(-4 647 164)', ...pen, opacity: 0 });
    const caps = roleCaps(ctx, 'ask', 612, 350, 40);
    const sending = hint(ctx, ctx.layer, panelSet, item, { text: ctx.p.sending });
    const prompt = button.prompt.trim() !== '' ? button.prompt : ctx.p.askPrompt;
    const bw = browserWindow(ctx, ctx.layer, {
      x: clearOfColumn(panelSet, 160, 304), y: 30, title: prompt, sel: SEL_PHOTO, ellipse,
      script: [['thumb'], ['bubble', prompt], ['lines', 4], ['bubble', ctx.pic.ai.followUp], ['lines', 2]],
    });
    const ptr = pointer(ctx, ctx.layer);
    const away = track([[1300, ...loop.at(1)], [1900, 560, 380]]);
    const followUp = ctx.pic.ai.followUp;
    const every = 1200 / Math.max(1, Array.from(followUp).length);
    return (t) => {
      const drawn = clamp01((t - 300) / 1000);
      reveal(loopPath, loop.length, drawn);
      set(loopPath, 'opacity', drawn > 0 ? 1 - ease(t, 1400, 1700) : 0);
      set(oval, 'opacity', ease(t, 1400, 1700));
      const editor = 1 - ease(t, 2400, 2700);
      ov.update({ sel: SEL_PHOTO, opacity: editor });
      panelSet.show(editor);
      show(drawings, editor);
      panelSet.light('magicPencil', 1 - ease(t, 1700, 1900));
      if (item) panelSet.light(item, during(t, 2000, 2100, 2600, 2700), PALETTE.accent, during(t, 2000, 2100, 2600, 2700));
      caps.show(during(t, 1800, 1950, 2550, 2700));
      caps.press(pressed(t, 2000, 2250));
      sending.show(during(t, 2050, 2150, 2350, 2450));
      show(bw.g, during(t, 2700, 2950, 9200, 9700));
      bw.step(0, ease(t, 2750, 3050));
      bw.step(1, ease(t, 2750, 3050));
      bw.step(2, clamp01((t - 3200) / 1700));
      const typing = t >= 5300 && t < 6500;
      bw.type(typing ? codePoints(followUp, typedCount(t, 5300, every)) : '', typing && blink(t, 5300), followUp);
      bw.step(3, ease(t, 6500, 6750));
      bw.step(4, clamp01((t - 6900) / 1200));
      ptr.at(...(t < 1300 ? loop.at(drawn) : away(t)));
      ptr.show(t < 2400 ? 1 : 0);
    };
  },
};

CHAPTERS.voice = {
  keys: '{askKey}',
  needs: ['ask'],
  duration: 10000,
  poster: 3800,
  build(ctx) {
    const { ov, panelSet } = frozen(ctx, SEL_PHOTO);
    const button = ctx.buttons.roles.ask;
    const item = roleItem(ctx, panelSet, 'ask');
    const caps = roleCaps(ctx, 'ask', 612, 372, 46);
    const talk = hint(ctx, ctx.layer, panelSet, item, { mic: true, text: ctx.p.micOn });
    const question = ctx.p.question;
    const keyName = button.key ? ctx.keyLabel(button.key) : button.name;
    const speak = fillTemplate(ctx.p.speakToAsk, { '': fillTemplate(ctx.p.letGoOf, { key: keyName }) });
    const asking = ctx.p.asking + ' ' + question;
    const every = 2450 / Math.max(1, Array.from(question).length);
    const bw = browserWindow(ctx, ctx.layer, {
      x: clearOfColumn(panelSet, 160, 304), y: 30, title: question, sel: SEL_PHOTO,
      script: [['thumb'], ['bubble', question], ['lines', 5]],
    });
    return (t) => {
      const editor = 1 - ease(t, 6000, 6300);
      ov.update({ sel: SEL_PHOTO, opacity: editor });
      panelSet.show(editor);
      const listening = t >= 2150 && t < 5200;
      if (item) panelSet.light(item, during(t, 950, 1050, 5900, 6000) * editor, listening ? PALETTE.micListening : PALETTE.accent);
      caps.show(during(t, 400, 600, 5200, 5400));
      caps.press(ease(t, 600, 700) * (1 - ease(t, 5200, 5300)));
      caps.glow(t >= 600 && t < 5200 ? 0.55 + 0.45 * Math.sin((t - 600) / 140) : 0);
      let text = ctx.p.micOn;
      let dot = blink(t, 950) ? PALETTE.micWaiting : 'none';
      if (t >= 5200) {
        text = asking;
        dot = PALETTE.micWaiting;
      } else if (t >= 2750) {
        text = codePoints(question, typedCount(t, 2750, every));
        dot = PALETTE.micListening;
      } else if (t >= 2150) {
        text = speak;
        dot = PALETTE.micListening;
      }
      talk.update(text, dot);
      talk.show(during(t, 950, 1050, 5900, 6000));
      show(bw.g, during(t, 6300, 6600, 9300, 9800));
      bw.step(0, ease(t, 6400, 6700));
      bw.step(1, ease(t, 6400, 6700));
      bw.step(2, clamp01((t - 6700) / 1800));
    };
  },
};

// The sign of the translate chapter: Russian, or German for someone who reads Russian.
const SIGNS = {
  ru: { title: 'РЕЖИМ РАБОТЫ', weekdays: 'Пн–Пт', weekend: 'Сб–Вс', noBreak: 'Без перерыва на обед' },
  de: { title: 'ÖFFNUNGSZEITEN', weekdays: 'Mo–Fr', weekend: 'Sa–So', noBreak: 'Keine Mittagspause' },
};
const WEEKDAY_HOURS = '9:00–20:00';
const WEEKEND_HOURS = '10:00–18:00';

function signBoard(ctx, parent, x, y, w, h) {
  const g = S(parent, 'g', { class: 'sign' });
  S(g, 'rect', { x, y, width: w, height: h, fill: '#8a4632' });
  for (let row = 0; row * 16 < h; row++) {
    for (let col = -1; col * 40 < w; col++) {
      const bx = x + col * 40 + (row % 2 ? 20 : 0);
      S(g, 'rect', { x: bx + 1, y: y + row * 16 + 1, width: 38, height: 14, fill: row % 3 === 1 ? '#9c5138' : '#a4573c' });
    }
  }
  const sign = ctx.language === 'ru' ? SIGNS.de : SIGNS.ru;
  const bx = x + 70;
  const by = y + 44;
  S(g, 'rect', { x: bx - 4, y: by + 6, width: 338, height: 208, rx: 10, fill: '#000', opacity: 0.35 });
  S(g, 'rect', { x: bx, y: by, width: 330, height: 200, rx: 10, fill: '#142850', stroke: '#d4a93c', 'stroke-width': 4 });
  S(g, 'text', { x: bx + 165, y: by + 44, 'font-size': 21, 'font-weight': 700, fill: '#f3d27a', 'text-anchor': 'middle', class: 'sign-text' }, sign.title);
  S(g, 'path', { d: `M${bx + 40} ${by + 60} H${bx + 290}`, stroke: '#d4a93c', 'stroke-width': 1.2 });
  [[sign.weekdays, WEEKDAY_HOURS], [sign.weekend, WEEKEND_HOURS]].forEach(([day, hours], i) => {
    S(g, 'text', { x: bx + 34, y: by + 96 + i * 34, 'font-size': 17, 'font-weight': 600, fill: '#ffffff', class: 'sign-text' }, day);
    S(g, 'text', { x: bx + 296, y: by + 96 + i * 34, 'font-size': 17, 'font-weight': 600, fill: '#ffffff', 'text-anchor': 'end' }, hours);
  });
  S(g, 'text', { x: bx + 165, y: by + 174, 'font-size': 14, fill: '#f3d27a', 'text-anchor': 'middle', 'font-style': 'italic', class: 'sign-text' }, sign.noBreak);
  return [bx - 8, by - 8, 346, 216];
}

CHAPTERS.translate = {
  keys: '{translateKey}',
  needs: ['translate'],
  duration: 7800,
  poster: 4300,
  build(ctx) {
    const desk = desktop(ctx, ctx.layer, { windows: false });
    let sel = null;
    photoWindow(ctx, desk.windows, {
      x: 30, y: 24, w: 470, h: 344, file: 'IMG_2187.jpg',
      draw: (g, x, y, w, h) => {
        sel = signBoard(ctx, g, x, y, w, h);
      },
    });
    const ov = overlay(ctx, ctx.layer);
    ov.update({ sel });
    const panelSet = panels(ctx, ctx.layer, sel);
    const item = roleItem(ctx, panelSet, 'translate');
    const caps = roleCaps(ctx, 'translate', 265, 382, 40);
    const card = S(ctx.layer, 'g', { class: 'card' });
    const [cx, cy, cw, ch] = [488, 104, 282, 124];
    S(card, 'rect', { x: cx, y: cy, width: cw, height: ch, rx: 10, fill: PALETTE.program.window, stroke: PALETTE.program.edge, filter: ctx.url('shadow') });
    const sign = ctx.pic.sign;
    // A range of hours reads left to right even in a right-to-left line.
    const hours = (range) => '\u2066' + range + '\u2069';
    const lines = [
      [sign.title, 700],
      [sign.weekdays + '    ' + hours(WEEKDAY_HOURS), 400],
      [sign.weekend + '    ' + hours(WEEKEND_HOURS), 400],
      [sign.noBreak, 400],
    ];
    let from = 1800;
    const typed = lines.map(([text, weight], i) => {
      const base = i === 0 ? 14 : 12.5;
      const size = Math.min(base, (base * (cw - 28)) / Math.max(1, textWidth(ctx, text, base, weight)));
      const line = typedLine(ctx, card, cx + 14, cy + 28 + i * 26, cw - 28, { size, weight, fill: PALETTE.text, cls: 'card-line' });
      const entry = { text, from, line };
      from += Array.from(text).length * 22 + 80;
      return entry;
    });
    return (t) => {
      if (item) panelSet.light(item, during(t, 600, 700, 1400, 1500));
      caps.show(during(t, 300, 450, 1150, 1300));
      caps.press(pressed(t, 600, 850));
      show(card, during(t, 1500, 1800, 7100, 7600));
      move(card, 0, 8 * (1 - ease(t, 1500, 1800)));
      for (const entry of typed) entry.line.update(codePoints(entry.text, typedCount(t, entry.from, 22)), false, entry.text);
    };
  },
};

CHAPTERS.search = {
  keys: '{searchKey}',
  needs: ['search'],
  duration: 7800,
  poster: 4800,
  build(ctx) {
    const { panelSet } = frozen(ctx, SEL_PHOTO);
    const item = roleItem(ctx, panelSet, 'search');
    const caps = roleCaps(ctx, 'search', 612, 350, 40);
    const pic = ctx.pic.images;
    const w = 358;
    const x = clearOfColumn(panelSet, 108, w);
    const g = S(ctx.layer, 'g', { class: 'image-search' });
    const win = appWindow(ctx, g, { x, y: 30, w, h: 360, title: pic.window, program: true, name: 'images' });
    S(g, 'rect', { x: x + 12, y: win.top + 10, width: w - 24, height: 40, rx: 20, fill: '#2a2a2a', stroke: '#3c3f44' });
    thumbnail(ctx, g, SEL_PHOTO, [x + 20, win.top + 15, 40, 30]);
    T(ctx, g, pic.field, x + 70, win.top + 34, { size: 12, fill: PALETTE.text, width: w - 100, cls: 'search-field' });
    const tabSize = 11.5;
    const gap = 20;
    const needed = pic.tabs.reduce((n, tab) => n + textWidth(ctx, tab, tabSize, 600), 0) + gap * (pic.tabs.length - 1);
    const size = Math.min(tabSize, (tabSize * (w - 28)) / needed);
    let tx = x + 14;
    const tabY = win.top + 70;
    pic.tabs.forEach((tab, i) => {
      const tw = textWidth(ctx, tab, size, 600);
      const chosen = i === pic.tabs.length - 1;
      S(g, 'text', { x: tx, y: tabY, 'font-size': size, 'font-weight': 600, fill: chosen ? PALETTE.accentText : PALETTE.muted, class: 'tab' }, tab);
      if (chosen) S(g, 'rect', { x: tx, y: tabY + 6, width: tw, height: 2.5, rx: 1.25, fill: PALETTE.accentText });
      tx += tw + (gap * size) / tabSize;
    });
    S(g, 'path', { d: `M${x} ${tabY + 10} H${x + w}`, stroke: 'rgba(255,255,255,0.1)' });
    const sites = ['alpenblick.example', 'bergfoto.example', 'wanderwege.example', 'reise-magazin.example'];
    const colours = ['#e5734a', '#4aa3e5', '#6cc070', '#c29be0'];
    const hover = S(g, 'rect', { x: x + 6, width: w - 12, height: 56, rx: 8, fill: 'rgba(255,255,255,0.07)', opacity: 0 });
    const rows = sites.map((site, i) => {
      const ry = tabY + 16 + i * 58;
      const row = S(g, 'g', { class: 'result' });
      S(row, 'circle', { cx: x + 22, cy: ry + 12, r: 5, fill: colours[i] });
      S(row, 'text', { x: x + 33, y: ry + 16, 'font-size': 10.5, fill: PALETTE.muted }, site);
      S(row, 'rect', { x: x + 16, y: ry + 26, width: 170 - i * 16, height: 8, rx: 4, fill: '#6a8fd8' });
      S(row, 'rect', { x: x + 16, y: ry + 42, width: 200 - i * 10, height: 6, rx: 3, fill: PALETTE.line });
      thumbnail(ctx, row, [SEL_PHOTO[0] + i * 18, SEL_PHOTO[1] + i * 10, 260 - i * 30, 200 - i * 20], [x + w - 82, ry + 4, 66, 50]);
      return { row, ry };
    });
    const ptr = pointer(ctx, ctx.layer);
    const path = track([[3600, x + w / 2, 440], [4200, x + 120, rows[1].ry + 30], [6200, x + 120, rows[1].ry + 30], [6900, x + 150, 420]]);
    return (t) => {
      if (item) panelSet.light(item, during(t, 600, 700, 1400, 1500));
      caps.show(during(t, 300, 450, 1150, 1300));
      caps.press(pressed(t, 600, 850));
      const shown = during(t, 1500, 1800, 7100, 7600);
      show(g, shown);
      rows.forEach(({ row }, i) => {
        const u = ease(t, 1900 + i * 350, 2150 + i * 350);
        show(row, u);
        move(row, 0, 8 * (1 - u));
      });
      set(hover, 'y', rows[1].ry - 2);
      set(hover, 'opacity', during(t, 4200, 4300, 6100, 6200));
      ptr.at(...path(t));
      ptr.show(t >= 3600 && t < 7100 ? 1 - ease(t, 6900, 7100) : 0);
    };
  },
};
