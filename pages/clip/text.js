// Text on the stage: direction by script, measuring, fitting into a width, wrapping by the
// language's words, typing, and the taskbar's clock.

const DEFAULT_FONT = '"Segoe UI Variable Text", "Segoe UI", "Nirmala UI", "Leelawadee UI", ' +
  '"Yu Gothic UI", "Microsoft YaHei UI", "Malgun Gothic", "Ebrima", "Myanmar Text", ' +
  '"Khmer UI", system-ui, sans-serif';

const RTL_START = /^[^\p{L}]*[\p{Script=Arabic}\p{Script=Hebrew}\p{Script=Thaana}\p{Script=Syriac}\p{Script=Nko}]/u;
const isRightToLeft = (text) => RTL_START.test(text);

function safeLocale(language) {
  try {
    return Intl.getCanonicalLocales(language)[0] || 'en';
  } catch {
    return 'en';
  }
}

function graphemes(text, locale) {
  if (typeof Intl.Segmenter === 'function') {
    return Array.from(new Intl.Segmenter(locale, { granularity: 'grapheme' }).segment(text), (s) => s.segment);
  }
  return Array.from(text);
}

function words(text, locale) {
  if (typeof Intl.Segmenter === 'function') {
    return Array.from(new Intl.Segmenter(locale, { granularity: 'word' }).segment(text), (s) => s.segment);
  }
  return text.split(/(\s+)/u).filter((s) => s !== '');
}

// The first n code points; the split of a text is kept, as typing asks for it every frame.
const splitTexts = new Map();
function codePoints(text, n) {
  let points = splitTexts.get(text);
  if (!points) {
    points = Array.from(text);
    if (splitTexts.size > 500) splitTexts.clear();
    splitTexts.set(text, points);
  }
  return n >= points.length ? text : points.slice(0, Math.max(0, n)).join('');
}

// Measures text as the stage draws it, through one canvas, remembering what it measured.
class Measure {
  constructor(family) {
    this.family = family;
    this.context = document.createElement('canvas').getContext('2d');
    this.cache = new Map();
  }
  width(text, size, weight = 400) {
    const key = weight + '|' + size + '|' + text;
    let width = this.cache.get(key);
    if (width === undefined) {
      const font = `${weight} ${size}px ${this.family}`;
      // Setting a canvas font parses it: only when it changes.
      if (this.font !== font) {
        this.font = font;
        this.context.font = font;
      }
      width = this.context.measureText(text).width;
      if (this.cache.size > 4000) this.cache.clear();
      this.cache.set(key, width);
    }
    return width;
  }
  // The text and font size that fit `width`: shrunk to at least 70 %, then cut by grapheme
  // clusters with "…".
  fit(text, width, size, weight = 400, locale = 'en') {
    const needed = this.width(text, size, weight);
    if (needed <= width) return { text, size };
    const smaller = Math.max(0.7, width / needed) * size;
    if (this.width(text, smaller, weight) <= width) return { text, size: smaller };
    const parts = graphemes(text, locale);
    let low = 0;
    let high = parts.length;
    while (low < high) {
      const mid = Math.ceil((low + high) / 2);
      if (this.width(parts.slice(0, mid).join('').trimEnd() + '…', smaller, weight) <= width) low = mid;
      else high = mid - 1;
    }
    return { text: parts.slice(0, low).join('').trimEnd() + '…', size: smaller };
  }
  // Lines of at most `width`, broken between the language's word segments; a segment too
  // long for a line alone is cut by grapheme clusters.
  wrap(text, width, size, weight = 400, locale = 'en') {
    const lines = [];
    let line = '';
    const push = () => {
      if (line.trim() !== '') lines.push(line.trim());
      line = '';
    };
    for (const segment of words(text, locale)) {
      if (segment === '\n') {
        push();
        continue;
      }
      if (this.width(line + segment, size, weight) <= width) {
        line += segment;
        continue;
      }
      if (/^\s+$/u.test(segment)) {
        push();
        continue;
      }
      push();
      if (this.width(segment, size, weight) <= width) {
        line = segment;
        continue;
      }
      for (const cluster of graphemes(segment, locale)) {
        if (line !== '' && this.width(line + cluster, size, weight) > width) push();
        line += cluster;
      }
    }
    push();
    return lines;
  }
}

// 25 October 2026, 14:32, as the pictured taskbar shows it in the language, in Latin digits.
const CLOCK_MOMENT = Date.UTC(2026, 9, 25, 14, 32);
function clockTexts(locale) {
  const options = { timeZone: 'UTC', numberingSystem: 'latn' };
  const format = (extra) => {
    try {
      return new Intl.DateTimeFormat(locale, { ...options, ...extra }).format(CLOCK_MOMENT);
    } catch {
      return new Intl.DateTimeFormat('en', { ...options, ...extra }).format(CLOCK_MOMENT);
    }
  };
  return {
    time: format({ hour: 'numeric', minute: '2-digit' }),
    date: format({ day: '2-digit', month: '2-digit', year: 'numeric' }),
  };
}

function upperFirst(text, locale) {
  const first = graphemes(text.trim(), locale)[0] || '?';
  try {
    return first.toLocaleUpperCase(locale);
  } catch {
    return first.toUpperCase();
  }
}

function fillTemplate(template, values) {
  let out = template;
  for (const [name, value] of Object.entries(values)) out = out.split('{' + name + '}').join(value);
  return out;
}
