// The flags of the 50 languages, each the flag of the country where most speakers of the
// language live, drawn into a 30 by 20 field from a few primitives, and the program's logo.
// The language chooser and the guide's presentation draw them from this one file.
const TessivoFlags = (() => {
  const NS = 'http://www.w3.org/2000/svg';
  let serial = 0;

  function make(parent, tag, attrs) {
    const node = document.createElementNS(NS, tag);
    for (const name in attrs) node.setAttribute(name, String(attrs[name]));
    parent.appendChild(node);
    return node;
  }
  const d3 = (v) => String(Math.round(v * 1000) / 1000);
  // Clip paths live in the same document as other pictures: every one gets its own name.
  function clip(parent, draw) {
    const id = 'tessivo-flag-' + ++serial;
    draw(make(parent, 'clipPath', { id }));
    return 'url(#' + id + ')';
  }

  function field(g, colour) {
    make(g, 'rect', { width: 30, height: 20, fill: colour });
  }
  // Each stripe runs to the far edge, so neighbouring stripes never leave a seam between them.
  function stripes(g, colours, upright = false, parts = null) {
    const weights = parts || colours.map(() => 1);
    const total = weights.reduce((a, b) => a + b, 0);
    const length = upright ? 30 : 20;
    let at = 0;
    colours.forEach((colour, i) => {
      const rest = length - at;
      make(g, 'rect', upright
        ? { x: d3(at), y: 0, width: d3(rest), height: 20, fill: colour }
        : { x: 0, y: d3(at), width: 30, height: d3(rest), fill: colour });
      at += (length * weights[i]) / total;
    });
  }
  function starPoints(cx, cy, r, turn, points, inner) {
    const k = inner ?? (points === 5 ? 0.382 : 0.5);
    const list = [];
    for (let i = 0; i < 2 * points; i++) {
      const a = ((turn + (i * 180) / points) * Math.PI) / 180;
      const radius = i % 2 ? r * k : r;
      list.push(d3(cx + radius * Math.sin(a)) + ',' + d3(cy - radius * Math.cos(a)));
    }
    return list.join(' ');
  }
  function star(g, cx, cy, r, turn = 0, fill = '#ffde00', points = 5, inner = undefined) {
    return make(g, 'polygon', { points: starPoints(cx, cy, r, turn, points, inner), fill });
  }
  function crescent(g, cx, cy, r, dx, dy, inner, colour, ground) {
    make(g, 'circle', { cx: d3(cx), cy: d3(cy), r: d3(r), fill: colour });
    make(g, 'circle', { cx: d3(cx + dx), cy: d3(cy + dy), r: d3(inner), fill: ground });
  }
  function nordic(g, ground, cross, width, inner, innerWidth) {
    field(g, ground);
    const bars = (colour, w) => {
      make(g, 'rect', { x: d3(11 - w / 2), y: 0, width: d3(w), height: 20, fill: colour });
      make(g, 'rect', { x: 0, y: d3(10 - w / 2), width: 30, height: d3(w), fill: colour });
    };
    bars(cross, width);
    if (inner) bars(inner, innerWidth);
  }
  function polygon(g, points, fill) {
    return make(g, 'polygon', { points, fill });
  }
  function path(g, d, attrs) {
    return make(g, 'path', { d, ...attrs });
  }

  function union(g) {
    const crop = make(g, 'g', { transform: 'translate(-5 0) scale(0.6667)' });
    make(crop, 'rect', { width: 60, height: 30, fill: '#012169' });
    const diagonals = 'M0,0 L60,30 M60,0 L0,30';
    path(crop, diagonals, { stroke: '#ffffff', 'stroke-width': 6 });
    const halves = clip(crop, (c) =>
      make(c, 'path', { d: 'M30,15 H60 V30 Z V30 H0 Z H0 V0 Z V0 H60 Z' }));
    path(crop, diagonals, { stroke: '#c8102e', 'stroke-width': 4, 'clip-path': halves });
    path(crop, 'M30,0 V30 M0,15 H60', { stroke: '#ffffff', 'stroke-width': 10 });
    path(crop, 'M30,0 V30 M0,15 H60', { stroke: '#c8102e', 'stroke-width': 6 });
  }
  function china(g) {
    field(g, '#ee1c25');
    star(g, 5, 5, 3);
    for (const [x, y] of [[10, 2], [12, 4], [12, 7], [10, 9]]) {
      star(g, x, y, 1, (Math.atan2(5 - y, 5 - x) * 180) / Math.PI + 90);
    }
  }
  function india(g) {
    stripes(g, ['#ff9933', '#ffffff', '#138808']);
    make(g, 'circle', { cx: 15, cy: 10, r: 2.6, fill: 'none', stroke: '#000080', 'stroke-width': 0.4 });
    let spokes = '';
    for (let i = 0; i < 24; i++) {
      const a = (i * 15 * Math.PI) / 180;
      spokes += 'M15,10 L' + d3(15 + 2.4 * Math.sin(a)) + ',' + d3(10 - 2.4 * Math.cos(a)) + ' ';
    }
    path(g, spokes, { stroke: '#000080', 'stroke-width': 0.16 });
    make(g, 'circle', { cx: 15, cy: 10, r: 0.55, fill: '#000080' });
  }
  function brazil(g) {
    field(g, '#009c3b');
    polygon(g, '15,2.2 27.6,10 15,17.8 2.4,10', '#ffdf00');
    make(g, 'circle', { cx: 15, cy: 10, r: 4.6, fill: '#002776' });
    const disc = clip(g, (c) => make(c, 'circle', { cx: 15, cy: 10, r: 4.6 }));
    path(g, 'M10.2,8.6 Q15.6,7.4 19.9,11.2', {
      fill: 'none', stroke: '#ffffff', 'stroke-width': 0.8, 'clip-path': disc });
  }
  function pakistan(g) {
    field(g, '#01411c');
    make(g, 'rect', { width: 7.5, height: 20, fill: '#ffffff' });
    crescent(g, 18.9, 10.4, 5.4, 1.6, -1.4, 4.6, '#ffffff', '#01411c');
    star(g, 21.8, 7.2, 1.7, 50, '#ffffff');
  }
  function turkey(g) {
    field(g, '#e30a17');
    crescent(g, 11, 10, 5, 1.25, 0, 4, '#ffffff', '#e30a17');
    star(g, 17, 10, 2.5, -90, '#ffffff');
  }
  function azerbaijan(g) {
    stripes(g, ['#00b5e2', '#ef3340', '#509e2f']);
    crescent(g, 14.2, 10, 3, 0.75, 0, 2.5, '#ffffff', '#ef3340');
    star(g, 17.6, 10, 1.5, 22.5, '#ffffff', 8);
  }
  function korea(g) {
    field(g, '#ffffff');
    const mark = make(g, 'g', { transform: 'rotate(33.69 15 10)' });
    path(mark, 'M10,10 A5,5 0 0 1 20,10 A2.5,2.5 0 0 1 15,10 A2.5,2.5 0 0 0 10,10 Z', { fill: '#cd2e3a' });
    path(mark, 'M10,10 A5,5 0 0 0 20,10 A2.5,2.5 0 0 1 15,10 A2.5,2.5 0 0 0 10,10 Z', { fill: '#0047a0' });
    // Trigrams by their bars from the centre outwards: true is whole, false broken.
    const trigrams = [
      [-1, -1, -56.31, [true, true, true]],
      [1, -1, 56.31, [false, true, false]],
      [-1, 1, 56.31, [true, false, true]],
      [1, 1, -56.31, [false, false, false]],
    ];
    for (const [sx, sy, turn, bars] of trigrams) {
      const cx = 15 + sx * 8.3 * 0.832;
      const cy = 10 + sy * 8.3 * 0.555;
      const group = make(g, 'g', { transform: `translate(${d3(cx)} ${d3(cy)}) rotate(${turn})` });
      bars.forEach((whole, i) => {
        const y = -1.15 + i * 1.15 - 0.35;
        if (whole) make(group, 'rect', { x: -2, y: d3(y), width: 4, height: 0.7, fill: '#000000' });
        else {
          make(group, 'rect', { x: -2, y: d3(y), width: 1.7, height: 0.7, fill: '#000000' });
          make(group, 'rect', { x: 0.3, y: d3(y), width: 1.7, height: 0.7, fill: '#000000' });
        }
      });
    }
  }
  function iran(g) {
    stripes(g, ['#239f40', '#ffffff', '#da0000']);
    const dashes = { stroke: '#ffffff', 'stroke-width': 0.5, 'stroke-dasharray': '0.7 0.45' };
    path(g, 'M0,6.42 H30', dashes);
    path(g, 'M0,13.58 H30', dashes);
    const emblem = { fill: 'none', stroke: '#da0000', 'stroke-width': 0.45, 'stroke-linecap': 'round' };
    path(g, 'M13.4,8 C12.2,9.4 12.6,11.4 14.2,12.2 M16.6,8 C17.8,9.4 17.4,11.4 15.8,12.2', emblem);
    path(g, 'M14.3,8.6 C13.8,9.6 14,10.8 14.7,11.5 M15.7,8.6 C16.2,9.6 16,10.8 15.3,11.5', emblem);
    path(g, 'M15,7.6 V12.4', emblem);
  }
  function malaysia(g) {
    const colours = [];
    for (let i = 0; i < 14; i++) colours.push(i % 2 ? '#ffffff' : '#cc0001');
    stripes(g, colours);
    make(g, 'rect', { width: 15, height: 11.43, fill: '#010066' });
    crescent(g, 5.6, 5.7, 3.7, 1.1, 0, 3.05, '#ffcc00', '#010066');
    star(g, 10.6, 5.7, 2.9, 0, '#ffcc00', 14, 0.45);
  }
  function philippines(g) {
    field(g, '#ce1126');
    make(g, 'rect', { width: 30, height: 10, fill: '#0038a8' });
    polygon(g, '0,0 17.32,10 0,20', '#ffffff');
    const rays = [];
    for (let i = 0; i < 8; i++) {
      const a = ((i * 45 + 22.5) * Math.PI) / 180;
      const side = (offset) => ((i * 45 + 22.5 + offset) * Math.PI) / 180;
      rays.push(`M${d3(5.8 + 1.6 * Math.sin(side(-9)))},${d3(10 - 1.6 * Math.cos(side(-9)))} ` +
        `L${d3(5.8 + 3.4 * Math.sin(a))},${d3(10 - 3.4 * Math.cos(a))} ` +
        `L${d3(5.8 + 1.6 * Math.sin(side(9)))},${d3(10 - 1.6 * Math.cos(side(9)))} Z`);
    }
    path(g, rays.join(' '), { fill: '#fcd116' });
    make(g, 'circle', { cx: 5.8, cy: 10, r: 1.8, fill: '#fcd116' });
    for (const [x, y, t] of [[2, 2.5, 60], [2, 17.5, 0], [14.8, 10, 30]]) star(g, x, y, 1, t, '#fcd116');
  }
  function tanzania(g) {
    field(g, '#00a3dd');
    polygon(g, '0,0 30,0 0,20', '#1eb53a');
    const tile = clip(g, (c) => make(c, 'rect', { width: 30, height: 20 }));
    path(g, 'M-1,21 L31,-1', { stroke: '#fcd116', 'stroke-width': 7, 'clip-path': tile });
    path(g, 'M-1,21 L31,-1', { stroke: '#000000', 'stroke-width': 5, 'clip-path': tile });
  }
  function ethiopia(g) {
    stripes(g, ['#078930', '#fcdd09', '#da121a']);
    make(g, 'circle', { cx: 15, cy: 10, r: 5, fill: '#0f47af' });
    const tips = [];
    for (let i = 0; i < 5; i++) {
      const a = ((i * 144) * Math.PI) / 180;
      tips.push(d3(15 + 3.6 * Math.sin(a)) + ',' + d3(10.2 - 3.6 * Math.cos(a)));
    }
    path(g, 'M' + tips.join(' L') + ' Z', {
      fill: 'none', stroke: '#fcdd09', 'stroke-width': 0.55, 'stroke-linejoin': 'round' });
  }
  function uzbekistan(g) {
    stripes(g, ['#0099b5', '#ffffff', '#1eb53a']);
    make(g, 'rect', { y: 6.36, width: 30, height: 0.6, fill: '#ce1126' });
    make(g, 'rect', { y: 13.04, width: 30, height: 0.6, fill: '#ce1126' });
    crescent(g, 4.6, 3.3, 2.5, 0.9, 0, 2.05, '#ffffff', '#0099b5');
    [[3, 1.2], [4, 3.2], [5, 5.2]].forEach(([count, y]) => {
      for (let i = 0; i < count; i++) {
        make(g, 'circle', { cx: d3(15.2 - i * 1.5), cy: y, r: 0.45, fill: '#ffffff' });
      }
    });
  }
  function kazakhstan(g) {
    field(g, '#00abc2');
    const gold = '#fec50c';
    make(g, 'circle', { cx: 16, cy: 8.2, r: 3.6, fill: 'none', stroke: gold, 'stroke-width': 1,
      'stroke-dasharray': '0.55 0.45' });
    make(g, 'circle', { cx: 16, cy: 8.2, r: 2.5, fill: gold });
    path(g, 'M9.6,12.6 Q12.8,10.6 16,12.3 Q19.2,10.6 22.4,12.6 Q19.2,12.3 16,13.8 Q12.8,12.3 9.6,12.6 Z',
      { fill: gold });
    let ornament = '';
    for (let y = 1.5; y < 19; y += 2.5) {
      ornament += `M2.6,${d3(y)} L3.6,${d3(y + 1.1)} L2.6,${d3(y + 2.2)} L1.6,${d3(y + 1.1)} Z `;
    }
    path(g, ornament, { fill: gold });
  }
  function greece(g) {
    const colours = [];
    for (let i = 0; i < 9; i++) colours.push(i % 2 ? '#ffffff' : '#0d5eaf');
    stripes(g, colours);
    const unit = 20 / 9;
    make(g, 'rect', { width: d3(unit * 5), height: d3(unit * 5), fill: '#0d5eaf' });
    make(g, 'rect', { x: d3(unit * 2), width: d3(unit), height: d3(unit * 5), fill: '#ffffff' });
    make(g, 'rect', { y: d3(unit * 2), width: d3(unit * 5), height: d3(unit), fill: '#ffffff' });
  }
  function israel(g) {
    field(g, '#ffffff');
    make(g, 'rect', { y: 2, width: 30, height: 3, fill: '#0038b8' });
    make(g, 'rect', { y: 15, width: 30, height: 3, fill: '#0038b8' });
    const outline = { fill: 'none', stroke: '#0038b8', 'stroke-width': 0.75 };
    const tri = (turn) => {
      const p = [0, 120, 240].map((deg) => {
        const a = ((deg + turn) * Math.PI) / 180;
        return d3(15 + 3.7 * Math.sin(a)) + ',' + d3(10 - 3.7 * Math.cos(a));
      });
      path(g, 'M' + p.join(' L') + ' Z', outline);
    };
    tri(0);
    tri(180);
  }
  function shield(g, x, y, w, h, fill, border) {
    const bottom = y + h;
    return path(g, `M${x},${y} H${x + w} V${d3(y + h * 0.55)} Q${x + w},${d3(bottom - h * 0.1)} ${x + w / 2},${bottom}` +
      ` Q${x},${d3(bottom - h * 0.1)} ${x},${d3(y + h * 0.55)} Z`,
      { fill, stroke: border, 'stroke-width': 0.5 });
  }
  function slovakia(g) {
    stripes(g, ['#ffffff', '#0b4ea2', '#ee1c25']);
    shield(g, 6.6, 4.6, 6.8, 9.4, '#ee1c25', '#ffffff');
    path(g, 'M10,6 V12.2 M8.4,7.6 H11.6 M7.9,9.4 H12.1', { stroke: '#ffffff', 'stroke-width': 0.8 });
    path(g, 'M7.3,13 Q8.6,11.4 10,12.4 Q11.4,11.4 12.7,13 Q11.5,13.9 10,13.9 Q8.5,13.9 7.3,13 Z',
      { fill: '#0b4ea2' });
  }
  function slovenia(g) {
    stripes(g, ['#ffffff', '#005da4', '#ed1c24']);
    shield(g, 5.8, 3.2, 5, 6.4, '#005da4', '#ed1c24');
    path(g, 'M6.3,7.9 L7.6,6.3 L8.3,7.1 L9.1,5.5 L10.3,7.9 Z', { fill: '#ffffff' });
    for (const [x, y] of [[7.1, 4.3], [8.3, 4.3], [7.7, 5]]) star(g, x, y, 0.45, 0, '#ffdd00', 6);
  }
  function croatia(g) {
    stripes(g, ['#ff0000', '#ffffff', '#171796']);
    const body = shield(g, 12.4, 5.2, 5.2, 7.6, '#ffffff', '#ff0000');
    const inside = clip(g, (c) => make(c, 'path', { d: body.getAttribute('d') }));
    const checks = make(g, 'g', { 'clip-path': inside });
    const step = 5.2 / 5;
    for (let row = 0; row < 8; row++) {
      for (let col = 0; col < 5; col++) {
        if ((row + col) % 2) continue;
        make(checks, 'rect', { x: d3(12.4 + col * step), y: d3(5.2 + row * step), width: d3(step),
          height: d3(step), fill: '#ff0000' });
      }
    }
    for (let i = 0; i < 5; i++) {
      make(g, 'rect', { x: d3(12.4 + i * step), y: 3.9, width: d3(step * 0.86), height: 1.1,
        rx: 0.2, fill: i % 2 ? '#171796' : '#4a8cd8' });
    }
  }
  function georgia(g) {
    field(g, '#ffffff');
    make(g, 'rect', { x: 13, width: 4, height: 20, fill: '#e8112d' });
    make(g, 'rect', { y: 8, width: 30, height: 4, fill: '#e8112d' });
    for (const [x, y] of [[6.5, 4], [23.5, 4], [6.5, 16], [23.5, 16]]) {
      make(g, 'rect', { x: x - 0.55, y: y - 1.7, width: 1.1, height: 3.4, fill: '#e8112d' });
      make(g, 'rect', { x: x - 1.7, y: y - 0.55, width: 3.4, height: 1.1, fill: '#e8112d' });
    }
  }
  function albania(g) {
    field(g, '#e41e20');
    const half = 'M15,4.2 C15.8,3.4 16.6,3.2 17.2,3.8 C17.8,3 18.8,2.9 19.3,3.6 L18.4,4.2 ' +
      'C18.8,4.6 18.6,5.3 18,5.4 L17.4,5 C17,5.6 16.6,6.2 16.4,6.8 L19.6,5.2 L21.6,4.6 ' +
      'L20.4,5.8 L22,5.6 L20.6,6.9 L22,7 L20.2,8 L21.4,8.4 L19.6,9.1 L20.4,9.7 L18.4,10.2 ' +
      'L17.2,10.1 L16.9,11 L18.4,12.4 L17.6,12.5 L18.4,13.9 L17.4,13.6 L17.6,15 L16.6,14.2 ' +
      'L16.2,15.4 L15,13.8 Z';
    path(g, half, { fill: '#000000' });
    path(g, half, { fill: '#000000', transform: 'translate(30 0) scale(-1 1)' });
  }

  const TRICOLOURS = {
    ru: ['#ffffff', '#0039a6', '#d52b1e'],
    de: ['#000000', '#dd0000', '#ffce00'],
    nl: ['#ae1c28', '#ffffff', '#21468b'],
    hu: ['#ce2939', '#ffffff', '#477050'],
    bg: ['#ffffff', '#00966e', '#d62612'],
    sr: ['#c6363c', '#0c4076', '#ffffff'],
    hy: ['#d90012', '#0033a0', '#f2a800'],
    lt: ['#fdb913', '#006a44', '#c1272d'],
    et: ['#0072ce', '#000000', '#ffffff'],
    id: ['#ce1126', '#ffffff'],
    pl: ['#ffffff', '#dc143c'],
    uk: ['#0057b7', '#ffd700'],
  };
  const UPRIGHT = {
    fr: ['#0055a4', '#ffffff', '#ef4135'],
    it: ['#009246', '#ffffff', '#ce2b37'],
    ro: ['#002b7f', '#fcd116', '#ce1126'],
  };
  const DRAWN = {
    en: union,
    zh: china,
    es: (g) => stripes(g, ['#aa151b', '#f1bf00', '#aa151b'], false, [1, 2, 1]),
    ar: (g) => {
      stripes(g, ['#00732f', '#ffffff', '#000000']);
      make(g, 'rect', { width: 7.5, height: 20, fill: '#ff0000' });
    },
    th: (g) => stripes(g, ['#a51931', '#f4f5f8', '#2d2a4a', '#f4f5f8', '#a51931'], false, [1, 1, 2, 1, 1]),
    lv: (g) => stripes(g, ['#9e3039', '#ffffff', '#9e3039'], false, [2, 1, 2]),
    hi: india,
    pt: brazil,
    bn: (g) => {
      field(g, '#006a4e');
      make(g, 'circle', { cx: 13.5, cy: 10, r: 6.2, fill: '#f42a41' });
    },
    ja: (g) => {
      field(g, '#ffffff');
      make(g, 'circle', { cx: 15, cy: 10, r: 6, fill: '#bc002d' });
    },
    ur: pakistan,
    tr: turkey,
    az: azerbaijan,
    vi: (g) => {
      field(g, '#da251d');
      star(g, 15, 10, 6, 0, '#ffff00');
    },
    my: (g) => {
      stripes(g, ['#fecb00', '#34b233', '#ea2839']);
      star(g, 15, 10.9, 7.4, 0, '#ffffff');
    },
    ko: korea,
    fa: iran,
    ms: malaysia,
    fil: philippines,
    sw: tanzania,
    am: ethiopia,
    uz: uzbekistan,
    kk: kazakhstan,
    el: greece,
    cs: (g) => {
      stripes(g, ['#ffffff', '#d7141a']);
      polygon(g, '0,0 15,10 0,20', '#11457e');
    },
    sv: (g) => nordic(g, '#006aa7', '#fecc00', 4),
    da: (g) => nordic(g, '#c8102e', '#ffffff', 3),
    fi: (g) => nordic(g, '#ffffff', '#002f6c', 5),
    nb: (g) => nordic(g, '#ba0c2f', '#ffffff', 5, '#00205b', 2.6),
    he: israel,
    sk: slovakia,
    sl: slovenia,
    hr: croatia,
    ka: georgia,
    sq: albania,
  };
  for (const code in TRICOLOURS) DRAWN[code] = (g) => stripes(g, TRICOLOURS[code]);
  for (const code in UPRIGHT) DRAWN[code] = (g) => stripes(g, UPRIGHT[code], true);

  // Draws the flag of a language code into a new group of `parent` (an SVG element), in
  // the field 0..30 by 0..20; a code with no flag gets a plain grey field.
  function draw(parent, code) {
    const g = make(parent, 'g', { class: 'flag' });
    const inner = make(g, 'g', {});
    const flag = Object.prototype.hasOwnProperty.call(DRAWN, code) ? DRAWN[code] : null;
    if (flag) {
      inner.setAttribute('clip-path', clip(g, (c) => make(c, 'rect', { width: 30, height: 20 })));
      flag(inner);
    } else {
      field(inner, '#3a3a3a');
    }
    return g;
  }
  // The flag as a whole SVG element of its own.
  function svg(code) {
    const root = document.createElementNS(NS, 'svg');
    root.setAttribute('viewBox', '0 0 30 20');
    root.setAttribute('aria-hidden', 'true');
    draw(root, code);
    return root;
  }
  // The program's logo, 16 by 16 units scaled to `size`, its top-left corner at (x, y).
  function logo(parent, x = 0, y = 0, size = 16) {
    const g = make(parent, 'g', { transform: `translate(${d3(x)} ${d3(y)}) scale(${d3(size / 16)})` });
    make(g, 'rect', { width: 16, height: 16, rx: 3.5, fill: '#2f6feb' });
    make(g, 'path', {
      d: 'M 4 7 V 4 H 7 M 9 4 H 12 V 7 M 12 9 V 12 H 9 M 7 12 H 4 V 9',
      fill: 'none', stroke: '#ffffff', 'stroke-width': 1.5, 'stroke-linecap': 'round',
      'stroke-linejoin': 'round',
    });
    return g;
  }

  return Object.freeze({ codes: Object.freeze(Object.keys(DRAWN)), draw, svg, logo });
})();
