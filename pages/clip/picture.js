// The pictured elements the chapters share: text, the desktop with its windows and
// taskbar, the frozen screen, the pointer, key caps, the size badge and the drawings.

// A text element. Options: size, weight, fill, anchor, width (fit into it), end (a
// right-to-left text is anchored at the right end of its width), cls, lang.
function T(ctx, parent, text, x, y, o = {}) {
  let str = String(text);
  let size = o.size || 12;
  const weight = o.weight || 400;
  if (o.width) {
    const fitted = ctx.measure.fit(str, o.width, size, weight, ctx.locale);
    str = fitted.text;
    size = fitted.size;
  }
  let anchor = o.anchor || 'start';
  let ax = x;
  if (o.end && anchor === 'start' && isRightToLeft(str) && o.width) {
    anchor = 'end';
    ax = x + o.width;
  }
  const node = S(parent, 'text', {
    x: ax, y, 'font-size': size, 'font-weight': weight === 400 ? undefined : weight,
    fill: o.fill || ctx.theme.ink, 'text-anchor': anchor === 'start' ? undefined : anchor,
    class: o.cls, lang: o.lang, opacity: o.opacity,
  }, str);
  node.fitted = { text: str, size, anchor, x: ax };
  return node;
}
const textWidth = (ctx, text, size, weight = 400) => ctx.measure.width(text, size, weight);

// Shared filters and gradients of one build, named uniquely for this player.
function defsFor(ctx) {
  const defs = S(ctx.svg, 'defs');
  const id = (name) => ctx.prefix + name;
  const shadow = S(defs, 'filter', { id: id('shadow'), x: -0.2, y: -0.2, width: 1.4, height: 1.5 });
  S(shadow, 'feDropShadow', { dx: 0, dy: 6, stdDeviation: 8, 'flood-color': '#000', 'flood-opacity': ctx.theme.shadow });
  const soft = S(defs, 'filter', { id: id('soft'), x: -0.2, y: -0.4, width: 1.4, height: 1.8 });
  S(soft, 'feDropShadow', { dx: 0, dy: 1.5, stdDeviation: 1.6, 'flood-color': '#000', 'flood-opacity': 0.55 });
  const blur = S(defs, 'filter', { id: id('blur'), x: -0.6, y: -0.6, width: 2.2, height: 2.2 });
  S(blur, 'feGaussianBlur', { stdDeviation: 6 });
  const wall = S(defs, 'linearGradient', { id: id('wall'), x1: 0, y1: 0, x2: 1, y2: 1 });
  S(wall, 'stop', { offset: 0, 'stop-color': ctx.theme.wallpaper[0] });
  S(wall, 'stop', { offset: 1, 'stop-color': ctx.theme.wallpaper[1] });
  const glow = S(defs, 'radialGradient', { id: id('glow') });
  S(glow, 'stop', { offset: 0, 'stop-color': ctx.theme.glow[0], 'stop-opacity': ctx.theme.glow[1] });
  S(glow, 'stop', { offset: 1, 'stop-color': ctx.theme.glow[0], 'stop-opacity': 0 });
  const sky = S(defs, 'linearGradient', { id: id('sky'), x1: 0, y1: 0, x2: 0, y2: 1 });
  S(sky, 'stop', { offset: 0, 'stop-color': '#8ec5ff' });
  S(sky, 'stop', { offset: 1, 'stop-color': '#f7d9b4' });
  ctx.defs = defs;
  ctx.url = (name) => `url(#${id(name)})`;
}
// A clip path of its own for a rectangle; returns the reference.
function clipRect(ctx, x, y, w, h, rx = 0) {
  const id = ctx.prefix + 'c' + ++ctx.serial;
  const c = S(ctx.defs, 'clipPath', { id });
  S(c, 'rect', { x, y, width: w, height: h, rx });
  return `url(#${id})`;
}

// ---------------------------------------------------------------------------------------
// Windows and the desktop.

function appWindow(ctx, parent, o) {
  const colours = o.program ? PALETTE.program : ctx.theme;
  const g = S(parent, 'g', { class: 'window', 'data-name': o.name });
  S(g, 'rect', { x: o.x, y: o.y, width: o.w, height: o.h, rx: 8, fill: colours.window,
    stroke: colours.edge, filter: ctx.url('shadow') });
  S(g, 'path', { d: `M${o.x} ${o.y + 28} V${o.y + 8} Q${o.x} ${o.y} ${o.x + 8} ${o.y} H${o.x + o.w - 8} Q${o.x + o.w} ${o.y} ${o.x + o.w} ${o.y + 8} V${o.y + 28} Z`,
    fill: colours.bar });
  const ink = o.program ? PALETTE.text : ctx.theme.heading;
  let titleX = o.x + 12;
  if (o.logo) {
    TessivoFlags.logo(g, o.x + 10, o.y + 7, 14);
    titleX += 20;
  }
  T(ctx, g, o.title, titleX, o.y + 18.5, { size: 11.5, fill: ink, width: o.w - (titleX - o.x) - 96, cls: 'window-title' });
  const glyph = { fill: 'none', stroke: o.program ? PALETTE.muted : ctx.theme.muted, 'stroke-width': 1 };
  const right = o.x + o.w;
  S(g, 'path', { d: `M${right - 80} ${o.y + 14.5} h9`, ...glyph });
  S(g, 'rect', { x: right - 50, y: o.y + 10, width: 9, height: 9, rx: 1.5, ...glyph });
  S(g, 'path', { d: `M${right - 20} ${o.y + 10} l9 9 M${right - 11} ${o.y + 10} l-9 9`, ...glyph });
  return { g, x: o.x, y: o.y, w: o.w, h: o.h, top: o.y + 28 };
}

function wallpaper(ctx, parent) {
  S(parent, 'rect', { width: 800, height: 450, fill: ctx.url('wall') });
  S(parent, 'ellipse', { cx: 180, cy: 90, rx: 300, ry: 200, fill: ctx.url('glow') });
  S(parent, 'ellipse', { cx: 660, cy: 380, rx: 260, ry: 170, fill: ctx.url('glow'), opacity: 0.7 });
}

function taskbar(ctx, parent) {
  const th = ctx.theme;
  const g = S(parent, 'g', { class: 'taskbar' });
  S(g, 'rect', { y: 420, width: 800, height: 30, fill: th.taskbar });
  S(g, 'path', { d: 'M0 420.5 H800', stroke: th.taskbarEdge });
  // Start, search and four apps in the middle.
  const start = S(g, 'g', { transform: 'translate(262 427)' });
  for (const [x, y] of [[0, 0], [8.5, 0], [0, 8.5], [8.5, 8.5]]) {
    S(start, 'rect', { x, y, width: 7.5, height: 7.5, rx: 1, fill: '#4cc2ff' });
  }
  S(g, 'rect', { x: 286, y: 426, width: 84, height: 18, rx: 9, fill: th.field, stroke: th.fieldEdge, 'stroke-width': 0.6 });
  S(g, 'circle', { cx: 297, cy: 434.5, r: 3.4, fill: 'none', stroke: th.taskbarInk, 'stroke-width': 1.1 });
  S(g, 'path', { d: 'M299.5 437 l2.6 2.6', stroke: th.taskbarInk, 'stroke-width': 1.1, 'stroke-linecap': 'round' });
  S(g, 'rect', { x: 308, y: 432, width: 46, height: 5, rx: 2.5, fill: th.bars });
  const apps = ['#f6c343', '#2f6feb', '#35a852', '#e8453c'];
  apps.forEach((colour, i) => {
    const x = 380 + i * 28;
    S(g, 'rect', { x, y: 425, width: 20, height: 20, rx: 4, fill: colour, opacity: 0.92 });
    S(g, 'rect', { x: x + 5, y: 431, width: 10, height: 8, rx: 1.5, fill: '#ffffff', opacity: 0.55 });
  });
  S(g, 'rect', { x: 387, y: 446.5, width: 6, height: 2, rx: 1, fill: th.muted });
  // The tray with the program's logo and the clock.
  S(g, 'path', { d: 'M668 433 l3 3 l3 -3', fill: 'none', stroke: th.taskbarInk, 'stroke-width': 1.1 });
  TessivoFlags.logo(g, 682, 428, 14);
  const clock = clockTexts(ctx.locale);
  T(ctx, g, clock.time, 790, 432.5, { size: 9.5, fill: th.taskbarInk, anchor: 'end', cls: 'clock-time' });
  T(ctx, g, clock.date, 790, 445, { size: 9.5, fill: th.taskbarInk, anchor: 'end', cls: 'clock-date' });
  return g;
}

function textBars(ctx, parent, x, y, widths, gap = 14) {
  widths.forEach((w, i) => S(parent, 'rect', { x, y: y + i * gap, width: w, height: 6, rx: 3, fill: ctx.theme.bars }));
}

// The hotel box of the notes; returns where its two private values stand.
function hotelBox(ctx, parent, x, y) {
  const pic = ctx.pic;
  const th = ctx.theme;
  S(parent, 'rect', { x, y, width: 372, height: 92, rx: 8, fill: th.box, stroke: th.fieldEdge, 'stroke-width': 0.8 });
  T(ctx, parent, pic.hotel.name, x + 16, y + 25, { size: 15, weight: 600, fill: th.heading, width: 340 });
  const labelWidth = Math.min(160, Math.max(textWidth(ctx, pic.hotel.wifi, 12), textWidth(ctx, pic.hotel.reception, 12)));
  T(ctx, parent, pic.hotel.wifi, x + 16, y + 51, { size: 12, fill: th.muted, width: 160 });
  T(ctx, parent, pic.hotel.reception, x + 16, y + 76, { size: 12, fill: th.muted, width: 160 });
  const vx = x + 16 + labelWidth + 16;
  const password = 'Gl3tscher!84';
  const phone = '+41 27 555 01 84';
  T(ctx, parent, password, vx, y + 51, { size: 13, weight: 600, fill: th.ink });
  T(ctx, parent, phone, vx, y + 76, { size: 13, weight: 600, fill: th.ink });
  return {
    password: [vx - 4, y + 37, textWidth(ctx, password, 13, 600) + 8, 19],
    phone: [vx - 4, y + 62, textWidth(ctx, phone, 13, 600) + 8, 19],
  };
}

function notesWindow(ctx, parent) {
  const th = ctx.theme;
  const w = appWindow(ctx, parent, { x: 30, y: 24, w: 420, h: 372, title: ctx.pic.notes.window, name: 'notes' });
  S(w.g, 'rect', { x: 42, y: 60, width: 396, height: 22, rx: 11, fill: th.field, stroke: th.fieldEdge, 'stroke-width': 0.8 });
  S(w.g, 'rect', { x: 54, y: 67, width: 6, height: 6, rx: 1, fill: 'none', stroke: th.muted });
  T(ctx, w.g, 'alpenweg.example/notes/alps-week', 68, 75, { size: 10.5, fill: th.muted });
  T(ctx, w.g, ctx.pic.notes.title, 50, 114, { size: 20, weight: 700, fill: th.heading, width: 380 });
  T(ctx, w.g, ctx.pic.notes.subtitle, 50, 135, { size: 12, fill: th.muted, width: 380 });
  textBars(ctx, w.g, 50, 150, [340, 300, 320]);
  const hotel = hotelBox(ctx, w.g, 54, 200);
  textBars(ctx, w.g, 50, 310, [360, 280, 330, 200]);
  return { ...w, hotel };
}

// The mountain photograph, drawn in a 300 by 244 field at (x, y) scaled by `scale`.
function mountains(ctx, parent, x, y, w, h) {
  const g = S(parent, 'g', { transform: `translate(${x} ${y}) scale(${num(w / 300)} ${num(h / 244)})` });
  S(g, 'rect', { width: 300, height: 244, fill: ctx.url('sky') });
  S(g, 'circle', { cx: 218, cy: 64, r: 15, fill: '#ffd166' });
  S(g, 'circle', { cx: 218, cy: 64, r: 24, fill: '#ffd166', opacity: 0.25 });
  S(g, 'path', { d: 'M0 150 L40 118 L76 138 L118 100 L150 126 L186 96 L240 130 L300 104 V244 H0 Z', fill: '#9fb6d6' });
  S(g, 'path', { d: 'M0 182 L52 130 L96 160 L172 86 L226 142 L262 122 L300 146 V244 H0 Z', fill: '#5d7394' });
  S(g, 'path', { d: 'M150 108 L172 86 L197 111 L185 107 L176 116 L166 106 L158 112 Z', fill: '#f4f7fb' });
  S(g, 'path', { d: 'M40 142 L52 130 L63 141 L55 139 L50 145 Z', fill: '#eef3f9' });
  S(g, 'path', { d: 'M0 212 Q60 176 130 196 Q200 214 300 186 V244 H0 Z', fill: '#4f8a4b' });
  S(g, 'path', { d: 'M0 230 Q90 206 170 222 Q240 236 300 220 V244 H0 Z', fill: '#3d7239' });
  S(g, 'rect', { x: 168, y: 180, width: 18, height: 12, fill: '#8a5a3b' });
  S(g, 'path', { d: 'M165 181 L177 172 L189 181 Z', fill: '#5b3a26' });
  return g;
}

// A photo window; its picture zooms about its middle through `zoom`.
function photoWindow(ctx, parent, o = {}) {
  const x = o.x ?? 470;
  const y = o.y ?? 46;
  const w = o.w ?? 300;
  const h = o.h ?? 300;
  const win = appWindow(ctx, parent, { x, y, w, h, title: (o.file || 'IMG_2041.jpg') + ' — ' + ctx.pic.photos, name: 'photo' });
  const area = [x, y + 28, w, h - 56];
  const holder = S(win.g, 'g', { 'clip-path': clipRect(ctx, ...area) });
  const zoomed = S(holder, 'g');
  if (o.draw) o.draw(zoomed, ...area);
  else mountains(ctx, zoomed, ...area);
  const th = ctx.theme;
  S(win.g, 'rect', { x, y: y + h - 28, width: w, height: 28, fill: th.bar, opacity: 0.9 });
  S(win.g, 'path', { d: `M${x + w - 88} ${y + h - 14} h8`, stroke: th.ink, 'stroke-width': 1.4 });
  const percent = T(ctx, win.g, '100%', x + w - 52, y + h - 10, { size: 10.5, fill: th.ink, anchor: 'middle', cls: 'zoom' });
  const plus = [x + w - 20, y + h - 14];
  S(win.g, 'path', { d: `M${plus[0] - 4} ${plus[1]} h8 M${plus[0]} ${plus[1] - 4} v8`, stroke: th.ink, 'stroke-width': 1.4 });
  const cx = area[0] + area[2] / 2;
  const cy = area[1] + area[3] / 2;
  return {
    ...win,
    area,
    plus,
    zoom(scale) {
      if (same(zoomed, 'zoom', scale)) return;
      set(zoomed, 'transform', `translate(${num(cx * (1 - scale))} ${num(cy * (1 - scale))}) scale(${num(scale)})`);
      setText(percent, Math.round(scale * 100) + '%');
    },
  };
}

// The wallpaper, by default the notes and the photo windows, and the taskbar.
function desktop(ctx, parent, o = {}) {
  const g = S(parent, 'g', { class: 'desktop' });
  wallpaper(ctx, g);
  const windows = S(g, 'g');
  const out = { g, windows };
  if (o.windows !== false) {
    out.notes = notesWindow(ctx, windows);
    out.photo = photoWindow(ctx, windows, o.photo);
  }
  out.taskbar = taskbar(ctx, g);
  return out;
}

// ---------------------------------------------------------------------------------------
// The frozen screen.

function overlay(ctx, parent) {
  const g = S(parent, 'g', { class: 'overlay' });
  const dim = S(g, 'path', { fill: '#000', 'fill-opacity': PALETTE.dim, 'fill-rule': 'evenodd' });
  const offer = S(g, 'rect', { fill: 'none', stroke: PALETTE.accent, 'stroke-width': 2, rx: 8, visibility: 'hidden' });
  const outline = S(g, 'rect', { fill: 'none', stroke: '#ffffff', 'stroke-width': 1, visibility: 'hidden' });
  const handles = [];
  for (let i = 0; i < 8; i++) {
    handles.push(S(g, 'circle', { r: 3, fill: '#ffffff', stroke: 'rgba(0,0,0,0.35)', 'stroke-width': 1, visibility: 'hidden' }));
  }
  // hole: the bright part; sel: the selection with handles; win: a window offered instead.
  function update({ opacity = 1, sel = null, win = null }) {
    if (same(g, 'update', opacity, sel && sel.join(), win && win.join())) return;
    show(g, opacity);
    const hole = sel || win;
    let d = 'M0 0 H800 V450 H0 Z';
    if (hole) {
      const [x, y, w, h] = hole;
      d += ` M${num(x)} ${num(y)} H${num(x + w)} V${num(y + h)} H${num(x)} Z`;
    }
    set(dim, 'd', d);
    if (win && !sel) {
      set(offer, 'visibility', 'inherit');
      set(offer, 'x', win[0] + 1);
      set(offer, 'y', win[1] + 1);
      set(offer, 'width', win[2] - 2);
      set(offer, 'height', win[3] - 2);
    } else set(offer, 'visibility', 'hidden');
    set(outline, 'visibility', sel ? 'inherit' : 'hidden');
    handles.forEach((c) => set(c, 'visibility', sel ? 'inherit' : 'hidden'));
    if (sel) {
      const [x, y, w, h] = sel;
      set(outline, 'x', x + 0.5);
      set(outline, 'y', y + 0.5);
      set(outline, 'width', Math.max(0, w - 1));
      set(outline, 'height', Math.max(0, h - 1));
      const spots = [[x, y], [x + w / 2, y], [x + w, y], [x + w, y + h / 2], [x + w, y + h], [x + w / 2, y + h], [x, y + h], [x, y + h / 2]];
      spots.forEach(([cx, cy], i) => {
        set(handles[i], 'cx', cx);
        set(handles[i], 'cy', cy);
      });
    }
  }
  return { g, update };
}

function pointer(ctx, parent) {
  const g = S(parent, 'g', { class: 'pointer' });
  S(g, 'path', { d: 'M0 0 V16.5 L4 12.8 L6.8 19 L9.6 17.8 L6.9 11.8 L12.2 11.6 Z', fill: '#ffffff',
    stroke: '#1a1a1a', 'stroke-width': 1.1, 'stroke-linejoin': 'round' });
  return {
    g,
    at(x, y) {
      move(g, x, y);
    },
    show(o) {
      show(g, o);
    },
  };
}

// Two white rings growing from a point: a click (one ring) or a double-click.
function clickRings(ctx, parent, count = 1) {
  const rings = [];
  for (let i = 0; i < count; i++) {
    rings.push(S(parent, 'circle', { r: 4, fill: 'none', stroke: '#ffffff', 'stroke-width': 2, visibility: 'hidden' }));
  }
  const last = (count - 1) * 160 + 450;
  return (x, y, since) => {
    const active = since >= 0 && since <= last;
    if (!active && same(rings, 'idle', true)) return;
    if (active) same(rings, 'idle', false);
    rings.forEach((ring, i) => {
      const u = (since - i * 160) / 450;
      if (u < 0 || u > 1) {
        set(ring, 'visibility', 'hidden');
        return;
      }
      set(ring, 'visibility', 'inherit');
      set(ring, 'cx', x);
      set(ring, 'cy', y);
      set(ring, 'r', 4 + 16 * u);
      set(ring, 'opacity', 1 - u);
    });
  };
}

function sizeBadge(ctx, parent) {
  const g = S(parent, 'g', { class: 'size-badge', visibility: 'hidden' });
  const box = S(g, 'rect', { height: 18, rx: 4, fill: 'rgba(0,0,0,0.78)' });
  const label = S(g, 'text', { 'font-size': 11, fill: '#ffffff' }, '');
  return (sel, opacity = 1) => {
    if (same(g, 'badge', sel && sel.join(), opacity)) return;
    show(g, sel ? opacity : 0);
    if (!sel) return;
    const [x, y, w, h] = sel;
    const text = `${Math.round(w * 2.4)} × ${Math.round(h * 2.4)}`;
    const width = textWidth(ctx, text, 11) + 12;
    const top = y >= 26 ? y - 24 : y + 6;
    const left = Math.min(Math.max(2, x), 798 - width);
    setText(label, text);
    set(box, 'x', left);
    set(box, 'y', top);
    set(box, 'width', width);
    set(label, 'x', left + 6);
    set(label, 'y', top + 13);
  };
}

// A row of keyboard keys centred at (cx, cy): each at least as wide as it is high, "+"
// between them, always left to right.
function keyCaps(ctx, parent, names, cx, cy, size) {
  const g = S(parent, 'g', { class: 'key-caps', visibility: 'hidden' });
  const font = Math.round(size * 0.36);
  const labels = names.map((n) => ctx.keyLabel(n));
  const widths = labels.map((l) => Math.max(size, textWidth(ctx, l, font, 600) + size * 0.55));
  const plus = textWidth(ctx, '+', font, 600) + size * 0.4;
  const total = widths.reduce((a, b) => a + b, 0) + plus * Math.max(0, labels.length - 1);
  let x = cx - total / 2;
  const top = cy - size / 2;
  const faces = [];
  const glows = [];
  labels.forEach((label, i) => {
    const w = widths[i];
    const glow = S(g, 'rect', { x: x - 4, y: top - 4, width: w + 8, height: size + 8, rx: 10, fill: PALETTE.accent,
      filter: ctx.url('blur'), opacity: 0 });
    S(g, 'rect', { x, y: top + 3, width: w, height: size - 3, rx: 7, fill: '#0b0e15' });
    const face = S(g, 'g');
    S(face, 'rect', { x, y: top, width: w, height: size - 4, rx: 7, fill: '#262b37', stroke: '#3b4252', 'stroke-width': 1 });
    S(face, 'text', { x: x + w / 2, y: top + (size - 4) / 2 + font * 0.36, 'font-size': font, 'font-weight': 600,
      fill: '#f2f4f8', 'text-anchor': 'middle', class: 'key-label' }, label);
    faces.push(face);
    glows.push(glow);
    x += w;
    if (i < labels.length - 1) {
      S(g, 'text', { x: x + plus / 2, y: cy + font * 0.3, 'font-size': font, 'font-weight': 600, fill: '#e8eaf0',
        'text-anchor': 'middle' }, '+');
      x += plus;
    }
  });
  return {
    g,
    show(o) {
      show(g, o);
    },
    // How far each key is pressed (0..1); `only` presses just that key.
    press(amount, only = -1) {
      if (same(g, 'press', amount, only)) return;
      faces.forEach((face, i) => set(face, 'transform', `translate(0 ${num((only < 0 || only === i ? amount : 0) * 3)})`));
    },
    glow(amount) {
      if (same(g, 'glow', amount)) return;
      glows.forEach((glowNode) => set(glowNode, 'opacity', 0.75 * clamp01(amount)));
    },
  };
}

// A drawn arrow: its head grows with its width.
function arrowShape(ctx, parent, width = 3.5) {
  const g = S(parent, 'g', { class: 'drawing' });
  const shaft = S(g, 'path', { stroke: PALETTE.pen, 'stroke-width': width, 'stroke-linecap': 'round', fill: 'none' });
  const head = S(g, 'path', { fill: PALETTE.pen, 'stroke-linejoin': 'round', stroke: PALETTE.pen, 'stroke-width': 1 });
  const length = 5 * width + 4;
  const half = 2.4 * width + 2;
  return {
    g,
    to(x0, y0, x1, y1) {
      const a = Math.atan2(y1 - y0, x1 - x0);
      const bx = x1 - length * Math.cos(a);
      const by = y1 - length * Math.sin(a);
      set(shaft, 'd', `M${num(x0)} ${num(y0)} L${num(bx)} ${num(by)}`);
      const nx = -Math.sin(a) * half;
      const ny = Math.cos(a) * half;
      set(head, 'd', `M${num(x1)} ${num(y1)} L${num(bx + nx)} ${num(by + ny)} L${num(bx - nx)} ${num(by - ny)} Z`);
    },
  };
}

// A line of text typed into place with a caret at its end; a right-to-left text grows
// leftwards from the right end of its width. The whole text (`full`, of which `text` is
// the start) is laid out once and shown through a window as wide as the typed part: a
// new letter moves the window's edge instead of laying the line out again.
function typedLine(ctx, parent, x, y, width, o = {}) {
  const size = o.size || 12;
  const weight = o.weight || 400;
  const id = ctx.prefix + 'typed' + ++ctx.serial;
  const shown = S(S(ctx.defs, 'clipPath', { id }), 'rect', { y: y - size * 1.4, height: size * 2, width: 0 });
  const node = S(parent, 'text', { x, y, 'font-size': size, 'font-weight': weight === 400 ? undefined : weight,
    fill: o.fill || ctx.theme.ink, class: o.cls, 'clip-path': `url(#${id})` }, '');
  const caret = S(parent, 'rect', { width: 1.4, height: size * 1.2, fill: o.caretFill || o.fill || ctx.theme.ink, visibility: 'hidden' });
  return {
    node,
    update(text, caretOn, full = text) {
      if (same(node, 'typed', text, caretOn, full)) return;
      const rtl = isRightToLeft(full);
      if (node.firstChild.nodeValue !== full) {
        setText(node, full);
        set(node, 'text-anchor', rtl ? 'end' : 'start');
        set(node, 'x', rtl ? x + width : x);
      }
      const w = textWidth(ctx, text, size, weight);
      // All of it typed: no edge at all, so that no last glyph is shaved.
      const open = text === full ? width + size * 4 : w + 0.5;
      set(shown, 'x', rtl ? x + width - open : x - size);
      set(shown, 'width', text === '' ? 0 : rtl ? open + size : open + size);
      set(caret, 'x', rtl ? x + width - w - 2 : x + w + 1);
      set(caret, 'y', y - size * 0.95);
      set(caret, 'visibility', caretOn ? 'inherit' : 'hidden');
    },
  };
}
const blink = (t, from = 0) => Math.floor((t - from) / 400) % 2 === 0;

// Characters shown by a typing effect: one more every `every` ms from `from`.
const typedCount = (t, from, every) => (t < from ? 0 : Math.floor((t - from) / every) + 1);
