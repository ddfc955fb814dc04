// The editor's two panels around a selection, their lit items, and the hints beside them.

const TOOL_IDS = ['pencil', 'brush', 'line', 'arrow', 'rectangle', 'filledRectangle', 'text', 'magicPencil'];

function panelGroups(ctx) {
  const buttons = ctx.buttons.list.map((b, i) => ({ id: 'button' + i, button: b }));
  const queries = buttons.filter((b) => b.button.mode !== 'images');
  const images = buttons.filter((b) => b.button.mode === 'images');
  const ids = (list) => list.map((id) => ({ id }));
  if (ctx.actions === 'row') {
    return {
      bar: [ids(TOOL_IDS), ids(['colour', 'mask', 'undo']), ids(['copy', 'copyText', 'save']), ids(['close'])],
      column: [queries, images, ids(['record'])].filter((g) => g.length),
    };
  }
  return {
    bar: [ids(TOOL_IDS), ids(['colour', 'undo']), ids(['close'])],
    column: [queries, images, ids(['record']), ids(['mask']), ids(['copy', 'copyText', 'save'])].filter((g) => g.length),
  };
}

const panelLength = (groups) => 6 + 20 * groups.reduce((n, g) => n + g.length, 0) + 6 * (groups.length - 1);

// Where the panels stand for a selection [x, y, w, h].
function panelPlaces(ctx, sel) {
  const groups = panelGroups(ctx);
  const [x, y, w, h] = sel;
  const barLength = panelLength(groups.bar);
  let barY = y + h + 6;
  if (barY + 26 > 446) barY = y - 32;
  if (barY < 4) barY = y + h - 32;
  const barX = Math.max(4, x + w - barLength);
  const columnLength = panelLength(groups.column);
  let columnX = x + w + 6;
  let columnSide = 'right';
  if (columnX + 26 > 796) {
    columnX = x - 32;
    columnSide = 'left';
  }
  if (columnX < 4) {
    columnX = x + w - 32;
    columnSide = 'inside';
  }
  const columnY = Math.max(4, y + h - columnLength);
  return {
    groups,
    bar: { x: barX, y: barY, w: barLength, h: 26, below: barY > y },
    column: { x: columnX, y: columnY, w: 26, h: columnLength, side: columnSide },
  };
}

function queryButtonFace(ctx, parent, button, cx, cy) {
  const icon = button.icon;
  if ((icon === 'images' || icon === 'question') && ctx.icons[icon]) {
    drawIcon(parent, ctx.icons[icon], cx - 7, cy - 7, 14, PALETTE.ink);
    return;
  }
  const text = icon === 'translate' ? 'AЯ' : icon === 'google' ? 'G' : upperFirst(button.name, ctx.locale);
  S(parent, 'text', { x: cx, y: cy + 4, 'font-size': icon === 'translate' ? 8.5 : 11.5, 'font-weight': 700,
    fill: PALETTE.ink, 'text-anchor': 'middle', class: 'button-face' }, text);
}

function panels(ctx, parent, sel) {
  const places = panelPlaces(ctx, sel);
  const g = S(parent, 'g', { class: 'panels' });
  const items = {};
  const faces = [];
  const strip = (place, groups, horizontal) => {
    S(g, 'rect', { x: place.x, y: place.y, width: place.w, height: place.h, rx: 7, fill: PALETTE.panel,
      stroke: PALETTE.panelEdge, filter: ctx.url('shadow') });
    let at = 3;
    groups.forEach((group, gi) => {
      if (gi > 0) {
        const mid = at + 3;
        const d = horizontal
          ? `M${num(place.x + mid)} ${place.y + 6} v14`
          : `M${place.x + 6} ${num(place.y + mid)} h14`;
        S(g, 'path', { d, stroke: PALETTE.separator, 'stroke-width': 1 });
        at += 6;
      }
      for (const item of group) {
        const cx = horizontal ? place.x + at + 10 : place.x + 13;
        const cy = horizontal ? place.y + 13 : place.y + at + 10;
        const lit = S(g, 'rect', { x: cx - 8.5, y: cy - 8.5, width: 17, height: 17, rx: 4, fill: PALETTE.accent, opacity: 0 });
        const face = S(g, 'g');
        if (item.button) queryButtonFace(ctx, face, item.button, cx, cy);
        else if (item.id === 'colour') {
          S(face, 'circle', { cx, cy, r: 5.5, fill: PALETTE.pen, stroke: '#ffffff', 'stroke-width': 1.6 });
        } else drawIcon(face, ctx.icons[item.id], cx - 7, cy - 7, 14, PALETTE.ink);
        items[item.id] = { cx, cy, lit, face, horizontal, place };
        faces.push(face);
        at += 20;
      }
    });
  };
  strip(places.bar, places.groups.bar, true);
  strip(places.column, places.groups.column, false);
  const buttonItem = (button) => {
    const i = ctx.buttons.list.indexOf(button);
    return i < 0 ? null : 'button' + i;
  };
  return {
    g,
    items,
    places,
    buttonItem,
    show(o) {
      show(g, o);
    },
    // Lights an item (0..1) in a colour; dims the other icons to 80/255 by `dim`.
    light(id, amount, colour = PALETTE.accent, dim = 0) {
      const item = items[id];
      if (!item || same(item, 'light', amount, colour, dim)) return;
      set(item.lit, 'opacity', clamp01(amount));
      set(item.lit, 'fill', colour);
      if (dim > 0 || faces.__dimmed) {
        faces.__dimmed = dim > 0;
        for (const face of faces) set(face, 'opacity', face === item.face ? 1 : 1 - (1 - 80 / 255) * clamp01(dim));
      }
    },
  };
}

// A small dark label beside a panel item; its text can change while it shows, and it can
// start with a microphone dot (at the right for a right-to-left text).
function hint(ctx, parent, panelSet, id, o = {}) {
  const item = panelSet.items[id];
  const g = S(parent, 'g', { class: 'hint', visibility: 'hidden' });
  const box = S(g, 'rect', { height: 20, rx: 5, fill: 'rgba(24,24,24,0.95)', stroke: 'rgba(255,255,255,0.12)' });
  const dot = o.mic ? S(g, 'circle', { r: 3.4, fill: PALETTE.micWaiting }) : null;
  const label = S(g, 'text', { 'font-size': 11, fill: PALETTE.ink, class: 'hint-text' }, '');
  const size = 11;
  const update = (text, dotColour = null) => {
    if (same(g, 'hint', text, dotColour)) return;
    const full = String(text);
    const fitted = ctx.measure.fit(full, 360, size, 400, ctx.locale).text;
    const rtl = isRightToLeft(full);
    const inner = textWidth(ctx, fitted, size) + (dot ? 14 : 0);
    const w = inner + 16;
    let x;
    let y;
    if (!item) {
      x = 400 - w / 2;
      y = 12;
    } else if (item.horizontal) {
      const place = item.place;
      y = place.below && place.y + 26 + 26 <= 450 ? place.y + 26 + 6 : place.y - 26;
      x = Math.min(Math.max(4, item.cx - w / 2), 796 - w);
    } else {
      const place = item.place;
      const outside = place.side === 'right' ? place.x + 26 + 6 : place.x - 6 - w;
      const fitsOutside = place.side === 'right' ? outside + w <= 796 : outside >= 4;
      x = fitsOutside && place.side !== 'inside' ? outside : place.side === 'right' ? place.x - 6 - w : place.x + 32;
      y = item.cy - 10;
    }
    set(box, 'x', x);
    set(box, 'y', y);
    set(box, 'width', w);
    setText(label, fitted);
    set(label, 'y', y + 14);
    const textStart = x + 8 + (dot && !rtl ? 14 : 0);
    set(label, 'text-anchor', rtl ? 'end' : 'start');
    set(label, 'x', rtl ? x + w - 8 - (dot ? 14 : 0) : textStart);
    if (dot) {
      set(dot, 'cx', rtl ? x + w - 12 : x + 12);
      set(dot, 'cy', y + 10);
      if (dotColour) set(dot, 'fill', dotColour);
      set(dot, 'visibility', dotColour === 'none' ? 'hidden' : 'inherit');
    }
  };
  update(o.text || '');
  return {
    g,
    update,
    show(opacity) {
      show(g, opacity);
    },
  };
}
