// Windows of the program and of Windows that several chapters show: the program's browser
// window with a conversation, and the notification.

const collapse = (text) => String(text).replace(/\s+/gu, ' ').trim();
function browserTitle(question) {
  let title = collapse(question);
  const points = Array.from(title);
  if (points.length > 80) title = points.slice(0, 80).join('') + '…';
  return title + ' — Tessivo';
}

// The photo's selection, scaled into a thumbnail box; with `ellipse` the drawn oval on it.
function thumbnail(ctx, parent, sel, box, ellipse = null) {
  const [bx, by, bw, bh] = box;
  const [sx, sy, sw, sh] = sel;
  const g = S(parent, 'g', { class: 'thumbnail' });
  S(g, 'rect', { x: bx - 1, y: by - 1, width: bw + 2, height: bh + 2, rx: 7, fill: '#000', opacity: 0.35 });
  const inner = S(g, 'g', { 'clip-path': clipRect(ctx, bx, by, bw, bh, 6) });
  const scale = Math.max(bw / sw, bh / sh);
  const ox = bx + (bw - sw * scale) / 2 - sx * scale;
  const oy = by + (bh - sh * scale) / 2 - sy * scale;
  const content = S(inner, 'g', { transform: `translate(${num(ox)} ${num(oy)}) scale(${num(scale)})` });
  mountains(ctx, content, 470, 74, 300, 244);
  if (ellipse) {
    const [cx, cy, rx, ry, turn] = ellipse;
    S(content, 'ellipse', { cx, cy, rx, ry, transform: `rotate(${turn} ${cx} ${cy})`, fill: 'none',
      stroke: PALETTE.pen, 'stroke-width': 3.5 });
  }
  return g;
}

// A grey bubble of the user's, right-aligned at `right`, wrapped to `maxWidth`.
function bubble(ctx, parent, text, right, y, maxWidth, size = 11.5) {
  const lines = ctx.measure.wrap(collapse(text), maxWidth - 20, size, 400, ctx.locale).slice(0, 4);
  const width = Math.max(...lines.map((l) => textWidth(ctx, l, size)), 20) + 20;
  const height = lines.length * (size + 4.5) + 12;
  const g = S(parent, 'g', { class: 'bubble' });
  S(g, 'rect', { x: right - width, y, width, height, rx: 12, fill: PALETTE.bubble });
  lines.forEach((line, i) => {
    const rtl = isRightToLeft(line);
    S(g, 'text', { x: rtl ? right - 10 : right - width + 10, y: y + 6 + size + i * (size + 4.5), 'font-size': size,
      fill: PALETTE.text, 'text-anchor': rtl ? 'end' : undefined, class: 'bubble-text' }, line);
  });
  return { g, height, width };
}

// The program's browser window with Google's AI Mode; `script` lists what it shows in
// order: ["bubble", text], ["lines", count] or ["thumb"]. Returns the parts to animate.
function browserWindow(ctx, parent, o) {
  const w = o.w || 304;
  const h = o.h || 360;
  const win = appWindow(ctx, parent, { x: o.x, y: o.y, w, h, title: browserTitle(o.title), program: true, name: 'browser' });
  const g = win.g;
  const left = o.x + 14;
  const right = o.x + w - 14;
  T(ctx, g, ctx.p.aiMode, left, win.top + 22, { size: 12.5, weight: 600, fill: PALETTE.accentText, width: w - 28, cls: 'ai-mode' });
  let y = win.top + 36;
  const parts = [];
  const widths = [0.94, 0.98, 0.86, 0.62, 0.9, 0.74, 0.55];
  for (const [kind, value] of o.script) {
    if (kind === 'thumb') {
      const node = thumbnail(ctx, g, o.sel, [right - 92, y, 92, 66], o.ellipse);
      parts.push({ kind, node });
      y += 74;
    } else if (kind === 'bubble') {
      const b = bubble(ctx, g, value, right, y, 220);
      parts.push({ kind, node: b.g });
      y += b.height + 10;
    } else if (kind === 'lines') {
      const lines = [];
      for (let i = 0; i < value; i++) {
        const full = (w - 28) * widths[(i + parts.length) % widths.length];
        lines.push({ node: S(g, 'rect', { x: left, y: y + 1, width: 0, height: 6, rx: 3, fill: PALETTE.line }), full });
        y += 13;
      }
      parts.push({ kind, lines });
      y += 8;
    }
  }
  const fieldY = o.y + h - 44;
  S(g, 'rect', { x: o.x + 12, y: fieldY, width: w - 24, height: 30, rx: 15, fill: '#2a2a2a', stroke: '#3c3f44' });
  const placeholder = T(ctx, g, ctx.pic.ai.field, o.x + 26, fieldY + 19.5, { size: 11.5, fill: PALETTE.muted, width: w - 80, end: true });
  const typed = typedLine(ctx, g, o.x + 26, fieldY + 19.5, w - 80, { size: 11.5, fill: PALETTE.text });
  S(g, 'circle', { cx: o.x + w - 29, cy: fieldY + 15, r: 11, fill: '#3a3b3f' });
  drawIcon(g, ctx.icons.microphone, o.x + w - 36, fieldY + 8, 14, PALETTE.ink);
  return {
    ...win,
    parts,
    // Each part shown by its own fraction: a bubble or thumbnail fades, lines grow.
    step(index, fraction) {
      const part = parts[index];
      if (!part || same(part, 'step', fraction)) return;
      if (part.kind === 'lines') {
        const n = part.lines.length;
        part.lines.forEach((line, i) => {
          const u = clamp01(fraction * n - i);
          set(line.node, 'width', line.full * u);
        });
      } else show(part.node, fraction);
    },
    type(text, caret, full = text) {
      if (same(g, 'type', text, caret, full)) return;
      show(placeholder, text === '' && !caret ? 1 : 0);
      typed.update(text, caret, full);
    },
  };
}

// The browser window's place: left of the panel column when they would overlap.
function clearOfColumn(panelSet, x, w) {
  const column = panelSet.places.column;
  if (x < column.x + column.w + 8 && x + w > column.x - 8) return Math.max(4, column.x - 8 - w);
  return x;
}

// A Windows notification at the bottom right: logo, name, a bold title and up to three
// lines of a path broken after "\" or blanks.
function notification(ctx, parent, title, path) {
  const w = 236;
  const x = 800 - w - 10;
  const lines = [];
  let line = '';
  for (const token of path.split(/(?<=[\\ ])/u)) {
    if (line !== '' && textWidth(ctx, line + token, 10.5) > w - 28) {
      lines.push(line);
      line = '';
    }
    line += token;
  }
  if (line) lines.push(line);
  const shown = lines.slice(0, 3).map((l, i) =>
    i === 2 && lines.length > 3 ? ctx.measure.fit(l + '…', w - 28, 10.5).text : l);
  const h = 64 + shown.length * 14;
  const y = 412 - h;
  const outer = S(parent, 'g', { class: 'notification', visibility: 'hidden' });
  const g = S(outer, 'g');
  S(g, 'rect', { x, y, width: w, height: h, rx: 8, fill: '#2b2b2b', stroke: 'rgba(255,255,255,0.1)', filter: ctx.url('shadow') });
  const flash = S(g, 'rect', { x, y, width: w, height: h, rx: 8, fill: '#ffffff', opacity: 0 });
  TessivoFlags.logo(g, x + 12, y + 11, 12);
  S(g, 'text', { x: x + 30, y: y + 21, 'font-size': 10.5, fill: PALETTE.muted }, 'Tessivo');
  S(g, 'text', { x: x + w - 44, y: y + 20, 'font-size': 11, fill: PALETTE.muted }, '···');
  S(g, 'path', { d: `M${x + w - 20} ${y + 13} l7 7 m0 -7 l-7 7`, stroke: PALETTE.muted, 'stroke-width': 1.1 });
  T(ctx, g, title, x + 14, y + 44, { size: 12, weight: 700, fill: PALETTE.text, width: w - 28, cls: 'notification-title' });
  shown.forEach((l, i) => S(g, 'text', { x: x + 14, y: y + 62 + i * 14, 'font-size': 10.5, fill: '#c8c8c8', class: 'notification-path' }, l));
  return {
    g: outer,
    box: [x, y, w, h],
    update(opacity, dx = 0, flashAmount = 0) {
      if (same(outer, 'update', opacity, dx, flashAmount)) return;
      show(outer, opacity);
      move(g, dx, 0);
      set(flash, 'opacity', 0.18 * clamp01(flashAmount));
    },
  };
}

const FILE_DATE = '2026-10-25';
const FILE_TIME = '14-32-05';
const fileName = (ctx, date = FILE_DATE, time = FILE_TIME) => fillTemplate(ctx.p.fileName, { date, time });
