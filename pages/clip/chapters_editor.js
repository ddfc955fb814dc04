// The chapters of the editor at work: freezing and selecting, the magic pencil, covering,
// masking and putting drawings right.

const CHAPTERS = {};
const SEL_PHOTO = [476, 78, 288, 222];
const NOTES_RECT = [30, 24, 420, 372];
const PHOTO_RECT = [470, 46, 300, 300];

// Pressed between a and b: down over the first 100 ms, up over the last 100 ms.
const pressed = (t, a, b) => ease(t, a, a + 100) * (1 - ease(t, b - 100, b));

// The frozen screen over the default desktop with a fixed selection and its panels.
function frozen(ctx, sel, o = {}) {
  const desk = desktop(ctx, ctx.layer, o);
  const ov = overlay(ctx, ctx.layer);
  const panelSet = panels(ctx, ctx.layer, sel);
  ov.update({ sel });
  return { desk, ov, panelSet };
}

CHAPTERS.freeze = {
  keys: '{hotkey}',
  duration: 12400,
  poster: 9800,
  build(ctx) {
    const root = ctx.layer;
    desktop(ctx, root);
    const ov = overlay(ctx, root);
    const dragged = [46, 194, 394, 110];
    const notesPanels = panels(ctx, root, NOTES_RECT);
    const dragPanels = panels(ctx, root, dragged);
    const badge = sizeBadge(ctx, root);
    const caps = keyCaps(ctx, root, ctx.hotkey, 400, 186, 46);
    const ring = clickRings(ctx, root, 1);
    const ptr = pointer(ctx, root);
    const path = track([[0, 600, 250], [2400, 600, 250], [3100, 290, 236], [5700, 290, 236], [6900, 46, 194],
      [7100, 46, 194], [8200, 440, 304]]);
    return (t) => {
      const fade = 1 - ease(t, 11800, 12300);
      caps.show(t < 1450 ? 1 - ease(t, 1250, 1450) : during(t, 5200, 5350, 6300, 6500));
      caps.press(pressed(t, 500, 850) + pressed(t, 5600, 5950));
      const [px, py] = path(t);
      let sel = null;
      let win = null;
      if (t >= 3500 && t < 5700) sel = NOTES_RECT;
      else if (t >= 7100) sel = [46, 194, Math.max(1, px - 46), Math.max(1, py - 194)];
      else win = px > 450 ? PHOTO_RECT : NOTES_RECT;
      const dim = ease(t, 1300, 1550) * fade;
      ov.update({ opacity: dim, sel, win });
      badge(sel, dim);
      notesPanels.show(during(t, 3650, 3950, 5650, 5850) * fade);
      dragPanels.show(ease(t, 8300, 8650) * fade);
      ptr.at(px, py);
      ptr.show(t < 8900 ? fade : 0);
      ring(290, 236, t - 3500);
    };
  },
};

CHAPTERS.magic = {
  keys: 'M',
  duration: 8000,
  poster: 4700,
  build(ctx) {
    const { panelSet } = frozen(ctx, SEL_PHOTO);
    panelSet.light('magicPencil', 1);
    const drawings = S(ctx.layer, 'g', { class: 'drawings' });
    const pen = { fill: 'none', stroke: PALETTE.pen, 'stroke-width': 3.5, 'stroke-linecap': 'round', 'stroke-linejoin': 'round' };
    const loop = roughLoop(686, 139, 37, 31, -6, 1.3);
    const loopPath = S(drawings, 'path', { d: loop.d, ...pen });
    const oval = S(drawings, 'ellipse', { cx: 686, cy: 139, rx: 33, ry: 27, transform: 'rotate(-6 686 139)', ...pen, opacity: 0 });
    const box = roughBox(609, 143, 78, 58);
    const boxPath = S(drawings, 'path', { d: box.d, ...pen });
    const neat = S(drawings, 'rect', { x: 609, y: 143, width: 78, height: 58, rx: 6, ...pen, opacity: 0 });
    const ptr = pointer(ctx, ctx.layer);
    const loopEnd = loop.at(1);
    const boxStart = box.at(0);
    const between = track([[1700, ...loopEnd], [2600, ...boxStart]]);
    const leave = track([[3900, ...box.at(1)], [4700, 560, 330]]);
    const arrive = track([[0, 560, 360], [450, ...loop.at(0)]]);
    return (t) => {
      const loopDrawn = clamp01((t - 500) / 1200);
      const boxDrawn = clamp01((t - 2700) / 1200);
      reveal(loopPath, loop.length, loopDrawn);
      reveal(boxPath, box.length, boxDrawn);
      const toOval = ease(t, 1800, 2150);
      const toRect = ease(t, 4000, 4350);
      set(loopPath, 'opacity', loopDrawn > 0 ? 1 - toOval : 0);
      set(oval, 'opacity', toOval);
      set(boxPath, 'opacity', boxDrawn > 0 ? 1 - toRect : 0);
      set(neat, 'opacity', toRect);
      show(drawings, 1 - ease(t, 7300, 7800));
      let at;
      if (t < 500) at = arrive(t);
      else if (t < 1700) at = loop.at(loopDrawn);
      else if (t < 2700) at = between(t);
      else if (t < 3900) at = box.at(boxDrawn);
      else at = leave(t);
      ptr.at(...at);
      ptr.show(t < 5000 ? 1 : 0);
    };
  },
};

CHAPTERS.cover = {
  keys: 'F',
  duration: 8400,
  poster: 3000,
  build(ctx) {
    const sel = [46, 192, 388, 108];
    const { desk, ov, panelSet } = frozen(ctx, sel);
    panelSet.light('filledRectangle', 1);
    const hotel = desk.notes.hotel;
    const blocks = S(ctx.layer, 'g', { class: 'drawings' });
    const grow = [hotel.password, hotel.phone].map((r) =>
      ({ r, node: S(blocks, 'rect', { x: r[0], y: r[1], width: 0, height: r[3], fill: PALETTE.pen }) }));
    const caps = keyCaps(ctx, ctx.layer, ['Ctrl', 'C'], 240, 356, 40);
    // The chat with the copied picture in an outgoing bubble.
    const chat = S(ctx.layer, 'g', { class: 'chat' });
    const win = appWindow(ctx, chat, { x: 470, y: 58, w: 300, h: 300, title: ctx.pic.chat.window, name: 'chat' });
    S(chat, 'circle', { cx: 494, cy: win.top + 26, r: 11, fill: '#c77dff' });
    S(chat, 'text', { x: 494, y: win.top + 30, 'font-size': 11, 'font-weight': 700, fill: '#fff', 'text-anchor': 'middle' },
      upperFirst(ctx.pic.chat.window.replace(/^\P{L}+/u, ''), ctx.locale));
    const incoming = S(chat, 'g');
    const lines = ctx.measure.wrap(ctx.pic.chat.message, 200, 11.5, 400, ctx.locale).slice(0, 3);
    const inWidth = Math.max(...lines.map((l) => textWidth(ctx, l, 11.5))) + 20;
    S(incoming, 'rect', { x: 512, y: win.top + 14, width: inWidth, height: lines.length * 16 + 12, rx: 12, fill: ctx.theme.bars });
    lines.forEach((l, i) => S(incoming, 'text', { x: 522, y: win.top + 32 + i * 16, 'font-size': 11.5, fill: ctx.theme.heading }, l));
    const outY = win.top + 26 + lines.length * 16 + 16;
    const outgoing = S(chat, 'g');
    const scale = 0.552;
    S(outgoing, 'rect', { x: 758 - sel[2] * scale - 12, y: outY, width: sel[2] * scale + 12, height: sel[3] * scale + 12, rx: 12, fill: PALETTE.accent });
    const copied = S(outgoing, 'g', { transform: `translate(${num(758 - sel[2] * scale - 6)} ${outY + 6}) scale(${scale})` });
    S(copied, 'rect', { width: sel[2], height: sel[3], fill: ctx.theme.window });
    const copiedHotel = hotelBox(ctx, copied, 8, 8);
    for (const r of [copiedHotel.password, copiedHotel.phone]) S(copied, 'rect', { x: r[0], y: r[1], width: r[2], height: r[3], fill: PALETTE.pen });
    S(chat, 'rect', { x: 482, y: 322, width: 276, height: 26, rx: 13, fill: ctx.theme.field, stroke: ctx.theme.fieldEdge });
    S(chat, 'path', { d: 'M740 330 l8 5 l-8 5 z', fill: PALETTE.accent });
    const ptr = pointer(ctx, ctx.layer);
    const [pw, ph] = [hotel.password, hotel.phone];
    const moveTo = track([[0, 330, 380], [450, pw[0], pw[1]], [1300, pw[0] + pw[2], pw[1] + pw[3]],
      [1850, ph[0], ph[1]], [2700, ph[0] + ph[2], ph[1] + ph[3]], [3300, 330, 380]]);
    return (t) => {
      set(grow[0].node, 'width', grow[0].r[2] * clamp01((t - 500) / 800));
      set(grow[1].node, 'width', grow[1].r[2] * clamp01((t - 1900) / 800));
      const editor = (1 - ease(t, 3900, 4300)) + ease(t, 8000, 8400);
      ov.update({ opacity: editor, sel });
      panelSet.show(editor);
      show(blocks, editor);
      panelSet.light('copy', pressed(t, 3400, 3900));
      caps.show(during(t, 3000, 3150, 3950, 4100));
      caps.press(pressed(t, 3400, 3650));
      show(chat, during(t, 4400, 4800, 8000, 8400));
      move(win.g, 0, 12 * (1 - ease(t, 4400, 4800)));
      show(outgoing, ease(t, 5300, 5700));
      move(outgoing, 0, 10 * (1 - ease(t, 5300, 5700)));
      const [px, py] = moveTo(t);
      ptr.at(px, py);
      ptr.show(t < 3300 ? 1 : 0);
    };
  },
};

CHAPTERS.mask = {
  keys: 'Ctrl+M',
  duration: 9400,
  poster: 3400,
  build(ctx) {
    const th = ctx.theme;
    const root = ctx.layer;
    const desk = desktop(ctx, root);
    const mail = ctx.pic.mail;
    const win = appWindow(ctx, desk.windows, { x: 110, y: 26, w: 580, h: 344, title: mail.window, name: 'mail' });
    T(ctx, win.g, mail.title, 134, 88, { size: 18, weight: 700, fill: th.heading, width: 530 });
    const address = 'bookings@hotel-edelweiss.example';
    const fromWidth = Math.min(90, textWidth(ctx, mail.from, 12));
    T(ctx, win.g, mail.from, 134, 113, { size: 12, fill: th.muted, width: 90 });
    const nameX = 134 + fromWidth + 8;
    T(ctx, win.g, ctx.pic.hotel.name, nameX, 113, { size: 12, weight: 600, fill: th.ink, width: 200 });
    const addressX = nameX + Math.min(200, textWidth(ctx, ctx.pic.hotel.name, 12, 600)) + 8;
    T(ctx, win.g, address, addressX, 113, { size: 12, fill: th.link });
    textBars(ctx, win.g, 134, 126, [500, 420]);
    S(win.g, 'rect', { x: 134, y: 156, width: 532, height: 148, rx: 8, fill: th.box, stroke: th.fieldEdge, 'stroke-width': 0.8 });
    const rows = [
      [mail.guest, 'Lena Hofmann'],
      [mail.card, '4929 1835 2204 7316'],
      [ctx.pic.hotel.wifi, 'Gl3tscher!84'],
      [ctx.pic.hotel.reception, '+41 27 555 01 84'],
    ];
    const labelWidth = Math.min(170, Math.max(...rows.map(([l]) => textWidth(ctx, l, 12))));
    const values = [[addressX - 3, 100, textWidth(ctx, address, 12) + 6, 18]];
    rows.forEach(([label, value], i) => {
      const y = 184 + i * 34;
      T(ctx, win.g, label, 152, y, { size: 12, fill: th.muted, width: 170 });
      const vx = 152 + labelWidth + 18;
      T(ctx, win.g, value, vx, y, { size: 13, weight: 600, fill: th.ink });
      values.push([vx - 4, y - 14, textWidth(ctx, value, 13, 600) + 8, 19]);
    });
    textBars(ctx, win.g, 134, 318, [480, 380, 300]);
    const sel = [122, 62, 556, 290];
    const ov = overlay(ctx, root);
    ov.update({ sel });
    const panelSet = panels(ctx, root, sel);
    const band = S(root, 'rect', { x: sel[0], width: sel[2], height: 18, fill: PALETTE.accent, opacity: 0.28, visibility: 'hidden' });
    const covers = S(root, 'g', { class: 'drawings' });
    const coverNodes = values.map((r) => ({ r, node: S(covers, 'rect', { x: r[0], y: r[1], height: r[3], width: 0, fill: PALETTE.pen }) }));
    const maskHint = hint(ctx, root, panelSet, 'mask', { text: ctx.p.maskHint });
    const undoCaps = keyCaps(ctx, root, ['Ctrl', 'Z'], 240, 405, 40);
    const maskCaps = keyCaps(ctx, root, ['Ctrl', 'M'], 240, 405, 40);
    const ptr = pointer(ctx, root);
    const item = panelSet.items.mask;
    const path = track([[0, 560, 420], [1300, item.cx + 4, item.cy + 3], [2900, item.cx + 4, item.cy + 3], [3500, 520, 410]]);
    return (t) => {
      const editor = 1 - ease(t, 8800, 9300);
      ov.update({ sel, opacity: editor });
      panelSet.show(editor);
      panelSet.light('mask', during(t, 1500, 1600, 2500, 2600) + during(t, 6000, 6100, 6400, 6500));
      panelSet.light('undo', during(t, 4700, 4800, 5000, 5100));
      maskHint.show(during(t, 1200, 1350, 2400, 2550));
      const scan = t >= 1700 && t <= 2600;
      set(band, 'visibility', scan ? 'inherit' : 'hidden');
      set(band, 'y', sel[1] + (sel[3] - 18) * ease(t, 1700, 2600));
      const back = t < 4750 ? 1 : ease(t, 6050, 6250);
      coverNodes.forEach(({ r, node }, i) => {
        const grown = clamp01((t - (2000 + 200 * i)) / 250);
        set(node, 'width', r[2] * grown * back);
      });
      show(covers, editor);
      undoCaps.show(during(t, 4200, 4350, 5150, 5300));
      undoCaps.press(pressed(t, 4600, 4850));
      maskCaps.show(during(t, 5500, 5650, 6450, 6600));
      maskCaps.press(pressed(t, 5900, 6150));
      ptr.at(...path(t));
      ptr.show(t < 3500 ? 1 : 0);
    };
  },
};

CHAPTERS.fix = {
  keys: 'Ctrl+Z',
  duration: 8800,
  poster: 2400,
  build(ctx) {
    const sel = [40, 92, 724, 228];
    frozen(ctx, sel);
    const drawings = S(ctx.layer, 'g', { class: 'drawings' });
    const arrow = arrowShape(ctx, drawings);
    const labelGroup = S(drawings, 'g', { filter: ctx.url('soft') });
    const before = ctx.pic.label.before;
    const after = ctx.pic.label.after;
    const a = Array.from(before);
    const b = Array.from(after);
    let common = 0;
    while (common < a.length && common < b.length && a[common] === b[common]) common++;
    const removeEvery = Math.min(110, 650 / Math.max(1, a.length - common));
    const typeEvery = Math.min(140, 1600 / Math.max(1, b.length - common));
    const label = typedLine(ctx, labelGroup, 152, 315, 124, { size: 20, weight: 700, fill: PALETTE.pen, cls: 'label' });
    const handles = [0, 1].map(() => S(drawings, 'circle', { r: 4.5, fill: '#ffffff', stroke: '#1a1a1a', 'stroke-width': 1.2 }));
    const rings = clickRings(ctx, ctx.layer, 2);
    const ptr = pointer(ctx, ctx.layer);
    const tip = track([[1300, 240, 122], [2500, 636, 170]]);
    const path = track([[0, 520, 400], [1100, 240, 122], [1300, 240, 122], [2500, 636, 170], [2700, 636, 170], [3400, 212, 309]]);
    return (t) => {
      const [tx, ty] = tip(t);
      arrow.to(282, 300, tx, ty);
      set(handles[0], 'cx', 282);
      set(handles[0], 'cy', 300);
      set(handles[1], 'cx', tx);
      set(handles[1], 'cy', ty);
      handles.forEach((h) => show(h, 1 - ease(t, 2900, 3000)));
      let text = before;
      if (t >= 5000) text = b.slice(0, common + typedCount(t, 5000, typeEvery)).join('');
      else if (t >= 4300) text = a.slice(0, Math.max(common, a.length - typedCount(t, 4300, removeEvery))).join('');
      label.update(text, t >= 3800 && t < 6700 && blink(t, 3800), t >= 5000 ? after : before);
      show(drawings, 1 - ease(t, 8200, 8700));
      rings(212, 309, t - 3550);
      ptr.at(...path(t));
      ptr.show(t < 7000 ? 1 : 0);
    };
  },
};
