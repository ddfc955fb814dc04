// The chapters of what leaves the editor: the text read from the picture, the saved file
// and the recording.

const SCREENSHOTS_PATH = 'C:\\Users\\…\\Pictures\\Screenshots\\';
const VIDEO_FRAME = 1000 / 30;

CHAPTERS['copy-text'] = {
  keys: 'Ctrl+Shift+C',
  duration: 9200,
  poster: 6600,
  build(ctx) {
    const th = ctx.theme;
    const root = ctx.layer;
    const desk = desktop(ctx, root, { windows: false });
    const lecture = appWindow(ctx, desk.windows, { x: 30, y: 24, w: 470, h: 340, title: ctx.pic.lecture.window, name: 'lecture' });
    const slide = [42, 60, 446, 250];
    S(lecture.g, 'rect', { x: slide[0], y: slide[1], width: slide[2], height: slide[3], fill: '#0f1b2d' });
    S(lecture.g, 'rect', { x: 42, y: 60, width: 446, height: 4, fill: PALETTE.accent });
    const slideLines = ctx.pic.lecture.slide;
    const shown = [];
    let y = 104;
    slideLines.forEach((line, i) => {
      const size = i === 0 ? 19 : 13.5;
      const weight = i === 0 ? 700 : 400;
      for (const part of ctx.measure.wrap(line, 396, size, weight, ctx.locale).slice(0, 2)) {
        const rtl = isRightToLeft(part);
        const node = S(lecture.g, 'text', { x: rtl ? 464 : 66, y, 'font-size': size, 'font-weight': weight === 400 ? undefined : weight,
          fill: i === 0 ? '#ffffff' : '#d5dbe6', 'text-anchor': rtl ? 'end' : undefined, class: 'slide-line' }, part);
        const w = textWidth(ctx, part, size, weight);
        shown.push({ y, size, box: [rtl ? 464 - w - 4 : 62, y - size * 0.95, w + 8, size * 1.3], node });
        y += size * 1.45;
      }
      y += i === 0 ? 14 : 6;
    });
    if (y < 236) {
      // A valley carved by ice, when the lines leave room for it.
      S(lecture.g, 'path', { d: 'M326 292 L346 246 Q372 300 408 300 Q444 300 464 240 L476 292 Z', fill: '#1d3354' });
      S(lecture.g, 'path', { d: 'M346 246 Q372 300 408 300 Q444 300 464 240', fill: 'none', stroke: '#8db3ff', 'stroke-width': 2 });
      S(lecture.g, 'path', { d: 'M352 258 Q380 292 408 292 Q436 292 458 254', fill: 'none', stroke: '#dbe8ff', 'stroke-width': 1.2, 'stroke-dasharray': '3 3' });
    }
    S(lecture.g, 'path', { d: 'M50 322 l9 6 l-9 6 z', fill: th.ink });
    S(lecture.g, 'rect', { x: 72, y: 326, width: 320, height: 4, rx: 2, fill: th.bars });
    S(lecture.g, 'rect', { x: 72, y: 326, width: 84, height: 4, rx: 2, fill: PALETTE.pen });
    S(lecture.g, 'circle', { cx: 156, cy: 328, r: 5, fill: '#ffffff' });
    T(ctx, lecture.g, '12:41 / 48:05', 402, 332, { size: 10.5, fill: th.muted });
    const ov = overlay(ctx, root);
    ov.update({ sel: slide });
    const panelSet = panels(ctx, root, slide);
    const marks = S(root, 'g');
    const lit = shown.map(({ box }) => S(marks, 'rect', { x: box[0], y: box[1], width: box[2], height: box[3], rx: 3,
      fill: PALETTE.accent, opacity: 0 }));
    const band = S(root, 'rect', { x: slide[0], width: slide[2], height: 18, fill: PALETTE.accent, opacity: 0.28, visibility: 'hidden' });
    const caps = keyCaps(ctx, root, ['Ctrl', 'Shift', 'C'], 265, 388, 40);
    // Notepad, where the lines are pasted.
    const pad = S(root, 'g', { class: 'notepad' });
    const note = appWindow(ctx, pad, { x: 512, y: 72, w: 262, h: 232, title: ctx.pic.notepad, name: 'notepad' });
    [0, 1, 2].forEach((i) => S(pad, 'rect', { x: 524 + i * 34, y: note.top + 8, width: 24, height: 5, rx: 2.5, fill: th.bars }));
    S(pad, 'path', { d: `M512 ${note.top + 21} H774`, stroke: th.edge });
    const typedLines = [];
    let at = 3850;
    let lineY = note.top + 42;
    slideLines.forEach((line, i) => {
      for (const part of ctx.measure.wrap(line, 232, 11.5, 400, ctx.locale)) {
        if (lineY > 292) break;
        typedLines.push({ text: part, from: at, line: typedLine(ctx, pad, 524, lineY, 238, { size: 11.5, fill: th.heading, cls: 'pasted' }) });
        at += Array.from(part).length * 14;
        lineY += 16;
      }
      if (i < slideLines.length - 1) at += 120;
    });
    const pasteCaps = keyCaps(ctx, root, ['Ctrl', 'V'], 643, 200, 40);
    return (t) => {
      const editor = 1 - ease(t, 2500, 2900);
      ov.update({ sel: slide, opacity: editor });
      panelSet.show(editor);
      panelSet.light('copyText', during(t, 500, 600, 2300, 2500));
      caps.show(during(t, 200, 350, 1350, 1500));
      caps.press(pressed(t, 500, 850));
      const scanning = t >= 900 && t <= 2300;
      const bandY = slide[1] + (slide[3] - 18) * ease(t, 900, 2300);
      set(band, 'visibility', scanning ? 'inherit' : 'hidden');
      set(band, 'y', bandY);
      shown.forEach(({ box }, i) => set(lit[i], 'opacity', t >= 900 && bandY + 18 >= box[1] ? 0.32 * editor : 0));
      show(pad, during(t, 3000, 3300, 8600, 9100));
      pasteCaps.show(during(t, 3300, 3450, 3950, 4100));
      pasteCaps.press(pressed(t, 3550, 3800));
      // The caret stands at the end of the last line begun.
      let active = -1;
      typedLines.forEach((entry, i) => {
        if (t >= entry.from) active = i;
      });
      const caret = blink(t, 3850);
      typedLines.forEach((entry, i) =>
        entry.line.update(codePoints(entry.text, typedCount(t, entry.from, 14)), i === active && caret, entry.text));
    };
  },
};

CHAPTERS.save = {
  keys: 'Ctrl+S',
  duration: 7600,
  poster: 2900,
  build(ctx) {
    const th = ctx.theme;
    const { ov, panelSet } = frozen(ctx, SEL_PHOTO);
    const caps = keyCaps(ctx, ctx.layer, ['Ctrl', 'S'], 612, 364, 40);
    const saved = notification(ctx, ctx.layer, ctx.p.savedCopied, SCREENSHOTS_PATH + fileName(ctx) + '.png');
    // File Explorer in the Screenshots folder.
    const ex = S(ctx.layer, 'g', { class: 'explorer' });
    const pic = ctx.pic.explorer;
    const win = appWindow(ctx, ex, { x: 84, y: 52, w: 560, h: 314, title: pic.window, name: 'explorer' });
    S(ex, 'path', { d: `M100 ${win.top + 16} l-5 -5 l5 -5 M116 ${win.top + 6} l5 5 l-5 5`, fill: 'none', stroke: th.muted, 'stroke-width': 1.4 });
    S(ex, 'rect', { x: 136, y: win.top + 4, width: 494, height: 22, rx: 4, fill: th.field, stroke: th.fieldEdge, 'stroke-width': 0.8 });
    T(ctx, ex, pic.pictures + '   ›   ' + pic.screenshots, 146, win.top + 19, { size: 11, fill: th.ink, width: 474, cls: 'address' });
    S(ex, 'path', { d: `M84 ${win.top + 34} H644`, stroke: th.edge });
    pic.places.forEach((place, i) => {
      const py = win.top + 46 + i * 26;
      if (i === 4) S(ex, 'rect', { x: 90, y: py, width: 118, height: 22, rx: 4, fill: 'rgba(47,111,235,0.22)' });
      S(ex, 'rect', { x: 98, y: py + 6, width: 10, height: 10, rx: 2, fill: ['#5aa1f0', '#5aa1f0', '#3fb37f', '#f0b847', '#b785f0', '#f07a5a'][i] });
      T(ctx, ex, place, 114, py + 15, { size: 11, fill: th.ink, width: 90, cls: 'place' });
    });
    S(ex, 'path', { d: `M214 ${win.top + 34} V366`, stroke: th.edge });
    const stamps = [['2026-10-21', '09-12-44'], ['2026-10-23', '18-40-02'], ['2026-10-24', '11-05-31'], [FILE_DATE, FILE_TIME]];
    stamps.forEach(([date, time], i) => {
      const x = 228 + i * 102;
      const y = win.top + 50;
      if (i === 3) S(ex, 'rect', { x: x - 6, y: y - 6, width: 100, height: 136, rx: 6, fill: 'rgba(47,111,235,0.22)', stroke: 'rgba(47,111,235,0.7)' });
      if (i === 3) thumbnail(ctx, ex, SEL_PHOTO, [x, y, 88, 66]);
      else {
        S(ex, 'rect', { x, y, width: 88, height: 66, rx: 6, fill: th.box, stroke: th.fieldEdge, 'stroke-width': 0.6 });
        S(ex, 'rect', { x: x + 10, y: y + 12, width: 68, height: 8, rx: 4, fill: th.bars });
        S(ex, 'rect', { x: x + 10, y: y + 28, width: 48, height: 8, rx: 4, fill: th.bars });
      }
      const name = fileName(ctx, date, time);
      const cut = name.lastIndexOf(' ');
      const lines = cut > 0 ? [name.slice(0, cut), name.slice(cut + 1) + '.png'] : [name + '.png'];
      lines.forEach((line, j) => T(ctx, ex, line, x + 44, y + 84 + j * 14, { size: 10.5, fill: th.ink, anchor: 'middle', cls: 'file-name' }));
    });
    for (const l of ex.querySelectorAll('.file-name')) {
      const fitted = ctx.measure.fit(l.textContent, 94, 10.5, 400, ctx.locale);
      l.textContent = fitted.text;
      l.setAttribute('font-size', num(fitted.size));
    }
    const ptr = pointer(ctx, ctx.layer);
    const [nx, ny, nw, nh] = saved.box;
    const click = [nx + nw / 2, ny + nh / 2];
    const path = track([[1600, 420, 300], [2700, ...click], [2900, ...click], [4200, 560, 200], [7000, 560, 200]]);
    const ring = clickRings(ctx, ctx.layer, 1);
    return (t) => {
      const editor = 1 - ease(t, 1200, 1600) + ease(t, 7200, 7600);
      ov.update({ sel: SEL_PHOTO, opacity: editor });
      panelSet.show(editor);
      panelSet.light('save', pressed(t, 500, 1200));
      caps.show(during(t, 200, 350, 1050, 1200));
      caps.press(pressed(t, 500, 800));
      saved.update(during(t, 1700, 2000, 3100, 3300), 24 * (1 - ease(t, 1700, 2000)), during(t, 2850, 2900, 3000, 3100));
      show(ex, during(t, 3200, 3500, 7200, 7600));
      ptr.at(...path(t));
      ptr.show(t >= 1600 && t < 7000 ? 1 : 0);
      ring(...click, t - 2850);
    };
  },
};

CHAPTERS.record = {
  keys: 'Ctrl+R',
  duration: 13000,
  poster: 8000,
  build(ctx) {
    const root = ctx.layer;
    const desk = desktop(ctx, root);
    const photo = desk.photo;
    const sel = PHOTO_RECT;
    const ov = overlay(ctx, root);
    ov.update({ sel });
    const panelSet = panels(ctx, root, sel);
    const recordHint = hint(ctx, root, panelSet, 'record', { text: ctx.p.recordHint });
    // The recording's frame and its control panel.
    const rec = S(root, 'g', { class: 'recording' });
    S(rec, 'rect', { x: sel[0] - 2, y: sel[1] - 2, width: sel[2] + 4, height: sel[3] + 4, fill: 'none', stroke: PALETTE.pen, 'stroke-width': 2 });
    const cpX = sel[0] + sel[2] / 2 - 56.5;
    const cpY = sel[1] + sel[3] + 8;
    S(rec, 'rect', { x: cpX, y: cpY, width: 113, height: 26, rx: 7, fill: PALETTE.panel, stroke: PALETTE.panelEdge });
    const status = S(rec, 'circle', { cx: cpX + 11, cy: cpY + 13, r: 4, fill: PALETTE.micWaiting });
    const clock = S(rec, 'text', { x: cpX + 20, y: cpY + 17, 'font-size': 10.5, fill: PALETTE.ink, class: 'record-time' }, '3');
    drawIcon(rec, ctx.icons.microphoneOff, cpX + 55, cpY + 6, 14, PALETTE.ink);
    drawIcon(rec, ctx.icons.pause, cpX + 74, cpY + 6, 14, PALETTE.ink);
    const stopLit = S(rec, 'rect', { x: cpX + 91, y: cpY + 4, width: 18, height: 18, rx: 4, fill: PALETTE.accent, opacity: 0 });
    drawIcon(rec, ctx.icons.stop, cpX + 93, cpY + 6, 14, PALETTE.pen);
    const ring = clickRings(ctx, root, 1);
    const zoomAt = (t) => 1 + 0.25 * ease(t, 4550, 4700) + 0.25 * ease(t, 5350, 5500);
    const item = panelSet.items.record;
    const stop = [cpX + 100, cpY + 13];
    const livePath = track([[0, 640, 400], [1300, item.cx + 3, item.cy + 3], [1950, item.cx + 3, item.cy + 3],
      [3850, 640, 200], [4400, ...photo.plus], [5350, ...photo.plus], [6700, ...stop]]);
    // The recorded window, replaying the recording in a loop.
    const after = S(root, 'g', { class: 'recorded' });
    const win = appWindow(ctx, after, { x: 180, y: 20, w: 440, h: 378, title: ctx.p.recording + ' — Tessivo', program: true, name: 'recorded' });
    const video = [280, win.top + 10, 240, 240];
    S(after, 'rect', { x: video[0], y: video[1], width: video[2], height: video[3], fill: '#000' });
    const film = S(after, 'g', { 'clip-path': clipRect(ctx, ...video) });
    const filmed = S(film, 'g', { transform: `translate(${video[0]} ${video[1]}) scale(0.8) translate(${-sel[0]} ${-sel[1]})` });
    S(filmed, 'rect', { x: sel[0], y: sel[1], width: 300, height: 300, fill: ctx.url('wall') });
    const replay = photoWindow(ctx, filmed);
    const replayRing = clickRings(ctx, filmed, 1);
    const replayPointer = pointer(ctx, filmed);
    const trackY = video[1] + video[3] + 16;
    const bar = [262, trackY, 340, 20];
    S(after, 'rect', { x: bar[0], y: bar[1], width: bar[2], height: bar[3], rx: 4, fill: '#2d2d2d' });
    for (let i = 0; i < 8; i++) S(after, 'rect', { x: bar[0] + 4 + i * 42, y: bar[1] + 3, width: 38, height: 14, rx: 2, fill: '#3b4a5e', opacity: 0.8 });
    const range = S(after, 'rect', { x: bar[0], y: bar[1], height: bar[3], rx: 4, fill: 'none', stroke: '#f2c14e', 'stroke-width': 2 });
    const startHandle = S(after, 'rect', { x: bar[0] - 3, y: bar[1] - 2, width: 7, height: bar[3] + 4, rx: 2, fill: '#f2c14e' });
    const endHandle = S(after, 'rect', { y: bar[1] - 2, width: 7, height: bar[3] + 4, rx: 2, fill: '#f2c14e' });
    const head = S(after, 'rect', { y: bar[1] - 4, width: 2, height: bar[3] + 8, fill: '#ffffff' });
    S(after, 'circle', { cx: 206, cy: trackY + 10, r: 13, fill: '#383838' });
    drawIcon(after, ctx.icons.pause, 199, trackY + 3, 14, PALETTE.ink);
    const playTime = S(after, 'text', { x: 224, y: trackY + 14, 'font-size': 10.5, fill: PALETTE.ink, class: 'play-time' }, '0:00.0');
    const rowY = trackY + 36;
    const gifWidth = textWidth(ctx, 'GIF', 11, 600) + 20;
    const videoWidth = Math.min(110, textWidth(ctx, ctx.p.video, 11, 600) + 20);
    S(after, 'rect', { x: 194, y: rowY, width: gifWidth + videoWidth + 4, height: 26, rx: 6, fill: '#2d2d2d' });
    S(after, 'rect', { x: 196, y: rowY + 2, width: gifWidth, height: 22, rx: 5, fill: PALETTE.accent });
    S(after, 'text', { x: 196 + gifWidth / 2, y: rowY + 17, 'font-size': 11, 'font-weight': 600, fill: '#ffffff', 'text-anchor': 'middle' }, 'GIF');
    T(ctx, after, ctx.p.video, 198 + gifWidth + videoWidth / 2, rowY + 17, { size: 11, weight: 600, fill: PALETTE.muted, anchor: 'middle', width: videoWidth - 8 });
    const sizeX = 194 + gifWidth + videoWidth + 14;
    const sizeText = (kb) => kb + ' ' + ctx.p.kilobytes + ' · 720×720';
    const size = S(after, 'text', { x: sizeX, y: rowY + 17, 'font-size': 10.5, fill: PALETTE.muted, class: 'gif-size' }, sizeText(412));
    const saveWidth = Math.min(90, textWidth(ctx, ctx.p.save, 11.5, 600) + 26);
    const copyWidth = Math.min(90, textWidth(ctx, ctx.p.copy, 11.5, 600) + 26);
    const saveX = 606 - saveWidth;
    const copyX = saveX - 8 - copyWidth;
    S(after, 'rect', { x: copyX, y: rowY, width: copyWidth, height: 26, rx: 6, fill: '#383838', stroke: 'rgba(255,255,255,0.14)' });
    T(ctx, after, ctx.p.copy, copyX + copyWidth / 2, rowY + 17, { size: 11.5, weight: 600, fill: PALETTE.text, anchor: 'middle', width: copyWidth - 10 });
    const saveButton = S(after, 'rect', { x: saveX, y: rowY, width: saveWidth, height: 26, rx: 6, fill: PALETTE.accent });
    T(ctx, after, ctx.p.save, saveX + saveWidth / 2, rowY + 17, { size: 11.5, weight: 600, fill: '#ffffff', anchor: 'middle', width: saveWidth - 10 });
    const savedNote = notification(ctx, root, ctx.p.recordingSaved, SCREENSHOTS_PATH + fileName(ctx) + '.gif');
    const endAt = (t) => 1 - 0.32 * ease(t, 9700, 10350);
    const endX = (t) => bar[0] + bar[2] * endAt(t);
    const saveSpot = [saveX + saveWidth / 2, rowY + 13];
    const laterPath = track([[7370, 400, 330], [9600, bar[0] + bar[2], bar[1] + 10], [9700, bar[0] + bar[2], bar[1] + 10],
      [10350, bar[0] + bar[2] * 0.68, bar[1] + 10], [10900, ...saveSpot]]);
    const ptr = pointer(ctx, root);
    const looped = 3100;
    return (t) => {
      const editor = 1 - ease(t, 1950, 2150);
      ov.update({ sel, opacity: editor });
      panelSet.show(editor);
      panelSet.light('record', during(t, 1500, 1600, 1850, 1950));
      recordHint.show(during(t, 1200, 1350, 1800, 1950));
      show(rec, t < 2050 ? 0 : ease(t, 2050, 2150) * (1 - ease(t, 6950, 7070)));
      const recording = t >= 3850;
      set(status, 'fill', recording ? PALETTE.pen : PALETTE.micWaiting);
      setText(clock, recording ? '00:' + String(Math.floor((t - 3850) / 1000)).padStart(2, '0') : String(3 - Math.min(2, Math.floor(Math.max(0, t - 2050) / 600))));
      set(clock, 'fill', recording ? PALETTE.pen : PALETTE.micWaiting);
      set(stopLit, 'opacity', pressed(t, 6800, 6950));
      photo.zoom(zoomAt(t));
      ring(...photo.plus, t >= 5350 ? t - 5350 : t - 4550);
      // The recorded window; nothing in it moves while it is away.
      const shown = during(t, 7150, 7370, 11250, 11430);
      show(after, shown);
      savedNote.update(during(t, 11450, 11750, 12700, 12950), 24 * (1 - ease(t, 11450, 11750)));
      if (t < 7370) {
        ptr.at(...livePath(t));
        ptr.show(t < 6950 ? 1 : 0);
      } else {
        ptr.at(...laterPath(t));
        ptr.show(t < 11300 ? 1 : 0);
      }
      if (shown <= 0) return;
      const trimmed = t >= 10350;
      const loop = trimmed ? looped * 0.68 : looped;
      const since = trimmed ? t - 10350 : t - 7370;
      // The recording is a video of 30 frames a second: it replays frame by frame.
      const played = Math.floor((((since % loop) + loop) % loop) / VIDEO_FRAME) * VIDEO_FRAME;
      const shot = 3850 + played;
      replay.zoom(zoomAt(shot));
      replayRing(...photo.plus, shot >= 5350 ? shot - 5350 : shot - 4550);
      replayPointer.at(...livePath(shot));
      set(range, 'x', bar[0]);
      set(range, 'width', endX(t) - bar[0]);
      set(endHandle, 'x', endX(t) - 4);
      set(head, 'x', bar[0] + (bar[2] * played) / looped - 1);
      setText(playTime, '0:' + (played / 1000).toFixed(1).padStart(4, '0'));
      setText(size, sizeText(trimmed ? 278 : 412));
      set(saveButton, 'fill', t >= 11000 && t < 11250 ? '#4380f3' : PALETTE.accent);
    };
  },
};
