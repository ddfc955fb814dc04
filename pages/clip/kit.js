// The drawing kit's ground: SVG nodes, attribute writes that skip what did not change, the
// palettes, the icons, easing and motion along key points.

const SVG_NS = 'http://www.w3.org/2000/svg';

// A new element with its attributes; text, when given, becomes its one text node.
function S(parent, tag, attrs = {}, text = undefined) {
  const node = document.createElementNS(SVG_NS, tag);
  for (const name in attrs) {
    const value = attrs[name];
    if (value !== undefined && value !== null) node.setAttribute(name, typeof value === 'number' ? num(value) : String(value));
  }
  if (text !== undefined) node.appendChild(document.createTextNode(String(text)));
  if (parent) parent.appendChild(node);
  return node;
}

const num = (v) => String(Math.round(v * 100) / 100);

// Frame functions write through these: a value that did not change is not written again,
// and text changes the element's one text node, so no element is added or removed.
function set(node, name, value) {
  const text = typeof value === 'number' ? num(value) : String(value);
  const seen = node.__written || (node.__written = Object.create(null));
  if (seen[name] === text) return;
  seen[name] = text;
  node.setAttribute(name, text);
}
function setText(node, text) {
  if (!node.firstChild) node.appendChild(document.createTextNode(''));
  if (node.firstChild.nodeValue !== text) node.firstChild.nodeValue = text;
}
// Frame functions call the parts every frame; a part returns at once when what it was
// given did not change since the last call.
function same(holder, key, ...values) {
  const memo = holder.__memo || (holder.__memo = Object.create(null));
  const last = memo[key];
  if (last && last.length === values.length && last.every((v, i) => v === values[i])) return true;
  memo[key] = values;
  return false;
}
const show = (node, opacity) => {
  const o = Math.max(0, Math.min(1, opacity));
  if (same(node, 'show', o)) return;
  set(node, 'opacity', o);
  set(node, 'visibility', o <= 0.001 ? 'hidden' : 'inherit');
};
const move = (node, x, y, scale = 1) => {
  if (same(node, 'move', x, y, scale)) return;
  set(node, 'transform', scale === 1 ? `translate(${num(x)} ${num(y)})` : `translate(${num(x)} ${num(y)}) scale(${num(scale)})`);
};

const clamp01 = (v) => (v < 0 ? 0 : v > 1 ? 1 : v);
const lerp = (a, b, u) => a + (b - a) * u;
// Cubic ease-in-out of the time's place in the window [a, b].
function ease(t, a, b) {
  const u = b <= a ? (t >= b ? 1 : 0) : clamp01((t - a) / (b - a));
  return u < 0.5 ? 4 * u * u * u : 1 - Math.pow(-2 * u + 2, 3) / 2;
}
// In over [a, b], out over [c, d].
const during = (t, a, b, c, d) => ease(t, a, b) * (1 - ease(t, c, d));

// A point moving through key points [time, x, y], eased between neighbours, resting at the
// first and the last.
function track(keys) {
  return (t) => {
    if (t <= keys[0][0]) return [keys[0][1], keys[0][2]];
    for (let i = 1; i < keys.length; i++) {
      const [t1, x1, y1] = keys[i];
      if (t <= t1) {
        const [t0, x0, y0] = keys[i - 1];
        const u = ease(t, t0, t1);
        return [lerp(x0, x1, u), lerp(y0, y1, u)];
      }
    }
    const last = keys[keys.length - 1];
    return [last[1], last[2]];
  };
}

// A polyline with its lengths, so that a stroke is revealed and a point rides along it by
// the same fraction without asking the document for geometry.
class Polyline {
  constructor(points) {
    this.points = points;
    this.lengths = [0];
    for (let i = 1; i < points.length; i++) {
      const [x0, y0] = points[i - 1];
      const [x1, y1] = points[i];
      this.lengths.push(this.lengths[i - 1] + Math.hypot(x1 - x0, y1 - y0));
    }
    this.length = this.lengths[this.lengths.length - 1];
  }
  get d() {
    return 'M' + this.points.map(([x, y]) => num(x) + ',' + num(y)).join(' L');
  }
  at(fraction) {
    const want = clamp01(fraction) * this.length;
    let i = 1;
    while (i < this.lengths.length - 1 && this.lengths[i] < want) i++;
    const span = this.lengths[i] - this.lengths[i - 1] || 1;
    const u = (want - this.lengths[i - 1]) / span;
    const [x0, y0] = this.points[i - 1];
    const [x1, y1] = this.points[i];
    return [lerp(x0, x1, u), lerp(y0, y1, u)];
  }
}
function reveal(pathNode, length, fraction) {
  set(pathNode, 'stroke-dasharray', `${num(length + 1)} ${num(length + 1)}`);
  set(pathNode, 'stroke-dashoffset', (length + 1) * (1 - clamp01(fraction)));
}

// A closed hand-drawn loop around an ellipse: it overshoots its start a little.
function roughLoop(cx, cy, rx, ry, turn, seed) {
  const points = [];
  const steps = 64;
  const a0 = -2.2;
  for (let i = 0; i <= steps * 1.12; i++) {
    const a = a0 + (i / steps) * Math.PI * 2;
    const wobble = 1 + 0.09 * Math.sin(a * 3 + seed) + 0.05 * Math.sin(a * 5 + seed * 2) + 0.04 * (i / steps);
    const x = rx * wobble * Math.cos(a);
    const y = ry * wobble * Math.sin(a);
    const r = (turn * Math.PI) / 180;
    points.push([cx + x * Math.cos(r) - y * Math.sin(r), cy + x * Math.sin(r) + y * Math.cos(r)]);
  }
  return new Polyline(points);
}
// A hand-drawn box: four slightly bent sides that do not quite meet.
function roughBox(x, y, w, h) {
  const points = [];
  const side = (x0, y0, x1, y1, bend) => {
    for (let i = 0; i <= 12; i++) {
      const u = i / 12;
      const off = Math.sin(u * Math.PI) * bend;
      const nx = -(y1 - y0);
      const ny = x1 - x0;
      const len = Math.hypot(nx, ny) || 1;
      points.push([lerp(x0, x1, u) + (nx / len) * off, lerp(y0, y1, u) + (ny / len) * off]);
    }
  };
  side(x + 4, y + 2, x + w + 3, y - 3, 3);
  side(x + w + 3, y - 3, x + w - 2, y + h + 4, -3);
  side(x + w - 2, y + h + 4, x - 3, y + h - 1, 2.5);
  side(x - 3, y + h - 1, x + 6, y + 6, -2);
  return new Polyline(points);
}

const PALETTE = {
  accent: '#2f6feb',
  accentText: '#8db3ff',
  pen: '#e53935',
  panel: 'rgba(32,32,32,0.97)',
  panelEdge: 'rgba(255,255,255,0.1)',
  separator: 'rgba(255,255,255,0.14)',
  ink: '#ececec',
  program: { window: '#1f1f1f', bar: '#2a2a2a', edge: 'rgba(255,255,255,0.12)' },
  text: '#ededed',
  muted: '#a8a8a8',
  faint: '#767676',
  line: '#4b4f55',
  bubble: '#303134',
  micWaiting: '#9e9e9e',
  micListening: '#e53935',
  dim: 0.53,
};
const THEMES = {
  dark: {
    wallpaper: ['#0d1f3c', '#2b5890'],
    glow: ['#7fb2ff', 0.45],
    taskbar: 'rgba(28,28,28,0.92)',
    taskbarEdge: 'rgba(255,255,255,0.08)',
    taskbarInk: '#e6e6e6',
    window: '#202020',
    bar: '#2b2b2b',
    edge: 'rgba(255,255,255,0.1)',
    shadow: 0.45,
    heading: '#f1f1f1',
    ink: '#c9ccd1',
    muted: '#9aa0a8',
    bars: '#3a3e45',
    field: '#2a2a2a',
    fieldEdge: '#4a4f57',
    box: '#2a2a2a',
    link: '#8db3ff',
  },
  light: {
    wallpaper: ['#e3ecfb', '#a9c3ee'],
    glow: ['#ffffff', 0.75],
    taskbar: 'rgba(243,243,243,0.9)',
    taskbarEdge: 'rgba(0,0,0,0.08)',
    taskbarInk: '#1f1f1f',
    window: '#ffffff',
    bar: '#f3f3f3',
    edge: 'rgba(0,0,0,0.12)',
    shadow: 0.18,
    heading: '#1b1f24',
    ink: '#3c4149',
    muted: '#6b7280',
    bars: '#dfe2e7',
    field: '#ffffff',
    fieldEdge: '#cbd0d8',
    box: '#f5f6f8',
    link: '#1f5bd6',
  },
};

const RECT_PATH = 'M 5 4.5 H 15 C 16 4.5 16.5 5 16.5 6 V 14 C 16.5 15 16 15.5 15 15.5 H 5 C 4 15.5 3.5 15 3.5 14 V 6 C 3.5 5 4 4.5 5 4.5 Z';
const MIC_PARTS = [
  { line: 'M 10 3 C 11.4 3 12.5 4.1 12.5 5.5 V 9.5 C 12.5 10.9 11.4 12 10 12 C 8.6 12 7.5 10.9 7.5 9.5 V 5.5 C 7.5 4.1 8.6 3 10 3 Z' },
  { line: 'M 5 9.5 C 5 12.3 7.2 14.5 10 14.5 C 12.8 14.5 15 12.3 15 9.5 M 10 14.5 V 17' },
];
const BUILTIN_ICONS = {
  pencil: [{ line: 'M 13.5 3.5 L 16.5 6.5 L 7 16 L 3.5 16.5 L 4 13 Z M 11.5 5.5 L 14.5 8.5' }],
  brush: [
    { line: 'M 16.5 3.5 L 10.5 9.5' },
    { fill: 'M 10.5 9.5 C 12 11 11.5 13 10 14.5 C 8.5 16 6 16.5 3.5 16.5 C 3.5 14 4 11.5 5.5 10 C 7 8.5 9 8 10.5 9.5 Z' },
  ],
  line: [{ line: 'M 4 16 L 16 4' }],
  arrow: [{ line: 'M 4 16 L 15.5 4.5 M 8.5 4.5 L 15.5 4.5 L 15.5 11.5' }],
  rectangle: [{ line: RECT_PATH }],
  filledRectangle: [{ fill: RECT_PATH }],
  text: [{ line: 'M 4.5 6 V 4 H 15.5 V 6 M 10 4 V 16 M 7.5 16 H 12.5' }],
  magicPencil: [
    { line: 'M 2.5 11.5 C 2.5 9 5.4 7 9 7 C 12.6 7 15.5 9 15.5 11.5 C 15.5 14 12.6 16 9 16 C 5.4 16 2.5 14 2.5 11.5 Z' },
    { fill: 'M 15.5 1.5 L 16.4 3.6 L 18.5 4.5 L 16.4 5.4 L 15.5 7.5 L 14.6 5.4 L 12.5 4.5 L 14.6 3.6 Z' },
  ],
  mask: [
    { line: 'M 3.5 4.5 H 16.5 M 14.5 10 H 16.5 M 3.5 15.5 H 11' },
    { fill: 'M 4.5 8 H 11.5 C 12.1 8 12.5 8.4 12.5 9 V 11 C 12.5 11.6 12.1 12 11.5 12 H 4.5 C 3.9 12 3.5 11.6 3.5 11 V 9 C 3.5 8.4 3.9 8 4.5 8 Z' },
  ],
  undo: [{ line: 'M 7.5 4.5 L 4 8 L 7.5 11.5 M 4 8 H 12 C 14.5 8 16.5 10 16.5 12.5 C 16.5 15 14.5 16 12 16 H 8' }],
  copy: [
    { line: 'M 4.5 12.5 C 3.9 12.5 3.5 12.1 3.5 11.5 V 5 C 3.5 4.2 4.2 3.5 5 3.5 H 11.5 C 12.1 3.5 12.5 3.9 12.5 4.5' },
    { line: 'M 8.5 7 H 15 C 15.8 7 16.5 7.7 16.5 8.5 V 15 C 16.5 15.8 15.8 16.5 15 16.5 H 8.5 C 7.7 16.5 7 15.8 7 15 V 8.5 C 7 7.7 7.7 7 8.5 7 Z' },
  ],
  copyText: [{ line: 'M 6 3.5 H 14 C 15.1 3.5 16 4.4 16 5.5 V 14.5 C 16 15.6 15.1 16.5 14 16.5 H 6 C 4.9 16.5 4 15.6 4 14.5 V 5.5 C 4 4.4 4.9 3.5 6 3.5 Z M 7 7.5 H 13 M 7 10.5 H 13 M 7 13.5 H 10.5' }],
  save: [{ line: 'M 10 3.5 V 12.5 M 6.5 9 L 10 12.5 L 13.5 9 M 4 13.5 V 15 C 4 15.8 4.7 16.5 5.5 16.5 H 14.5 C 15.3 16.5 16 15.8 16 15 V 13.5' }],
  record: [
    { line: 'M 10 3 C 13.9 3 17 6.1 17 10 C 17 13.9 13.9 17 10 17 C 6.1 17 3 13.9 3 10 C 3 6.1 6.1 3 10 3 Z' },
    { dot: [10, 10, 3.5] },
  ],
  microphone: MIC_PARTS,
  microphoneOff: [...MIC_PARTS, { line: 'M 3.5 3 L 16.5 17' }],
  pause: [{ fill: 'M 6 4.5 H 8.5 V 15.5 H 6 Z M 11.5 4.5 H 14 V 15.5 H 11.5 Z' }],
  stop: [{ fill: 'M 6 5 H 14 C 14.7 5 15 5.3 15 6 V 14 C 15 14.7 14.7 15 14 15 H 6 C 5.3 15 5 14.7 5 14 V 6 C 5 5.3 5.3 5 6 5 Z' }],
  close: [{ line: 'M 5.5 5.5 L 14.5 14.5 M 14.5 5.5 L 5.5 14.5' }],
  images: [
    { line: 'M 5 4 H 15 C 16.1 4 17 4.9 17 6 V 14 C 17 15.1 16.1 16 15 16 H 5 C 3.9 16 3 15.1 3 14 V 6 C 3 4.9 3.9 4 5 4 Z' },
    { line: 'M 3.5 14 L 8 9.5 L 11.5 13 L 13.5 11 L 16.5 14' },
    { dot: [13, 7.5, 1.4] },
  ],
  question: [
    { line: 'M 7.5 7.5 C 7.5 5.6 8.9 4.5 10.2 4.5 C 11.7 4.5 12.8 5.6 12.8 7 C 12.8 9 10.2 9.4 10.2 11.8' },
    { dot: [10.2, 14.8, 1] },
  ],
  resume: [{ fill: 'M 6.5 4.5 L 15.5 10 L 6.5 15.5 Z' }],
};

// The given icons over the built-in ones; names lose their capital first letter, and only
// parts of the three known kinds are kept.
function iconSet(given) {
  const icons = { ...BUILTIN_ICONS };
  if (!isPlainObject(given)) return icons;
  for (const name of Object.keys(given)) {
    const parts = given[name];
    if (!Array.isArray(parts) || name === '') continue;
    const kept = parts.filter((p) => isPlainObject(p) && (typeof p.line === 'string' || typeof p.fill === 'string' ||
      (Array.isArray(p.dot) && p.dot.length === 3 && p.dot.every(Number.isFinite))));
    icons[name[0].toLowerCase() + name.slice(1)] = kept;
  }
  return icons;
}

// An icon's parts on its 20 by 20 grid, drawn at (x, y) in a box of `size`.
function drawIcon(parent, parts, x, y, size, colour) {
  const g = S(parent, 'g', { transform: `translate(${num(x)} ${num(y)}) scale(${num(size / 20)})` });
  for (const part of parts || []) {
    if (typeof part.line === 'string') {
      S(g, 'path', { d: part.line, fill: 'none', stroke: colour, 'stroke-width': 1.6,
        'stroke-linecap': 'round', 'stroke-linejoin': 'round' });
    } else if (typeof part.fill === 'string') {
      S(g, 'path', { d: part.fill, fill: colour });
    } else if (Array.isArray(part.dot)) {
      S(g, 'circle', { cx: part.dot[0], cy: part.dot[1], r: part.dot[2], fill: colour });
    }
  }
  return g;
}
