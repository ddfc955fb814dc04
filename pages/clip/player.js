// The player: the shadow root with the stage, the caption and the chapter list; the
// animation loop on animation frames; visibility, motion and keys.

const HTML_NS = 'http://www.w3.org/1999/xhtml';
const OPTION_NAMES = ['language', 'direction', 'theme', 'hotkey', 'buttons', 'actions', 'chapters', 'autoplay',
  'caption', 'keyboard', 'words', 'icons', 'font', 'onChapter', 'onEnd'];
const PLAYER_DEFAULTS = {
  language: 'en', direction: 'ltr', theme: 'dark', hotkey: 'PrintScreen', buttons: null, actions: 'column',
  chapters: null, autoplay: true, caption: true, keyboard: false, words: null, icons: null, font: null,
  onChapter: null, onEnd: null,
};
const MOUNT_DEFAULTS = { ...PLAYER_DEFAULTS, actions: 'column', keyboard: true };

// An option's value as the player keeps it; null or a wrong kind gives the default.
function optionValue(name, value, defaults) {
  const fallback = defaults[name];
  if (value === null || value === undefined) return fallback;
  switch (name) {
    case 'language':
    case 'hotkey':
      return isText(value) ? value : fallback;
    case 'direction':
      return value === 'rtl' ? 'rtl' : 'ltr';
    case 'theme':
      return value === 'light' ? 'light' : 'dark';
    case 'actions':
      return value === 'row' ? 'row' : 'column';
    case 'buttons':
      return Array.isArray(value) ? value : fallback;
    case 'chapters': {
      if (!Array.isArray(value)) return fallback;
      const kept = value.filter((id) => CHAPTER_IDS.includes(id));
      return kept.length ? kept : fallback;
    }
    case 'autoplay':
    case 'caption':
    case 'keyboard':
      return typeof value === 'boolean' ? value : fallback;
    case 'words':
    case 'icons':
      return isPlainObject(value) ? value : fallback;
    case 'font': {
      if (typeof value !== 'string') return fallback;
      const clean = value.replace(/[;{}<]/g, '').trim();
      return clean || fallback;
    }
    case 'onChapter':
    case 'onEnd':
      return typeof value === 'function' ? value : fallback;
    default:
      return fallback;
  }
}

// Options compared for a rebuild: words, buttons and icons by their JSON text.
function sameOption(name, a, b) {
  if (name === 'words' || name === 'buttons' || name === 'icons') return JSON.stringify(a) === JSON.stringify(b);
  return a === b;
}

function html(parent, tag, attrs = {}, text = undefined) {
  const node = document.createElementNS(HTML_NS, tag);
  for (const name in attrs) if (attrs[name] !== undefined && attrs[name] !== null) node.setAttribute(name, String(attrs[name]));
  if (text !== undefined) node.textContent = String(text);
  if (parent) parent.appendChild(node);
  return node;
}

const KEY_NAME = '[\\p{Script=Latin}\\d~]{1,12}';
const KEY_RUN = new RegExp(`(?<![\\p{L}\\p{N}~])${KEY_NAME}(?:[ \\u00a0]\\+[ \\u00a0]${KEY_NAME})+(?![\\p{L}\\p{N}~])`, 'gu');
const isolate = (text) => '\u2068' + text + '\u2069';

// A progress bar is a rectangle in a one-by-one picture stretched over its box: a change of
// its width joins the stage's own attribute changes instead of restyling the list.
function progressBar(parent) {
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('viewBox', '0 0 1 1');
  svg.setAttribute('preserveAspectRatio', 'none');
  svg.setAttribute('aria-hidden', 'true');
  parent.appendChild(svg);
  return S(svg, 'rect', { height: 1, width: 0, fill: '#2f6feb' });
}
// From the right in right to left.
function showProgress(rect, fraction, fromRight) {
  const width = String(Math.round(fraction * 10000) / 10000);
  const x = fromRight ? String(Math.round((1 - fraction) * 10000) / 10000) : '0';
  if (rect.__width !== width) {
    rect.__width = width;
    rect.setAttribute('width', width);
  }
  if (rect.__x !== x) {
    rect.__x = x;
    rect.setAttribute('x', x);
  }
}

let playerSerial = 0;

class Player {
  constructor(element, options) {
    if (!element || typeof element.attachShadow !== 'function') throw new TypeError('TessivoClip.mount needs an element');
    this.element = element;
    this.options = {};
    for (const name of OPTION_NAMES) this.options[name] = optionValue(name, options[name], MOUNT_DEFAULTS);
    this.words = mergeWords(ENGLISH, this.options.words);
    this.prefix = 'tessivo-clip-' + ++playerSerial + '-';
    this.root = element.shadowRoot || element.attachShadow({ mode: 'open' });
    this.index = 0;
    this.time = 0;
    this.state = 'poster';
    this.autoplayBlocked = false;
    this.visible = false;
    this.frameId = 0;
    this.last = null;
    this.destroyed = false;
    this.measure = new Measure(this.family());
    this.tick = this.tick.bind(this);
    this.onKey = this.onKey.bind(this);
    this.renderShell();
    this.showChapter(0, this.chapter().poster, false);
    this.watch();
  }

  // ----- Options and words.
  family() {
    return this.options.font || DEFAULT_FONT;
  }
  ids() {
    return this.options.chapters || CHAPTER_IDS;
  }
  chapter() {
    return CHAPTERS[this.ids()[this.index]];
  }
  keyLabel(name) {
    const keys = this.words.keys;
    return Object.prototype.hasOwnProperty.call(keys, name) ? keys[name] : name;
  }
  hotkeyNames() {
    return this.options.hotkey.split('+').map((s) => s.trim()).filter((s) => s !== '');
  }
  locale() {
    return safeLocale(this.options.language);
  }

  // ----- The shadow root.
  renderShell() {
    const root = this.root;
    root.replaceChildren();
    html(root, 'style', {}, PLAYER_STYLE);
    this.fontRule = html(root, 'style', {}, `.clip, .clip svg { font-family: ${this.family()}; }`);
    const several = this.ids().length > 1;
    const box = html(root, 'div', { class: 'clip' + (several ? ' with-chapters' : ''), dir: this.options.direction,
      lang: this.options.language });
    this.box = box;
    const main = html(box, 'div', { class: 'main' });
    const stage = html(main, 'div', { class: 'stage' });
    this.svg = document.createElementNS(SVG_NS, 'svg');
    this.svg.setAttribute('viewBox', '0 0 800 450');
    this.svg.setAttribute('role', 'img');
    stage.appendChild(this.svg);
    this.playButton = html(stage, 'button', { class: 'play', type: 'button' });
    this.playButton.addEventListener('click', () => (this.state === 'playing' ? this.pause() : this.play()));
    this.bar = null;
    if (!several) this.bar = progressBar(html(stage, 'div', { class: 'line' }));
    this.title = null;
    this.sentence = null;
    if (this.options.caption) {
      const caption = html(main, 'div', { class: 'caption' });
      this.title = html(caption, 'h2');
      this.sentence = html(caption, 'p');
    }
    this.list = null;
    this.items = [];
    if (several) {
      const side = html(box, 'div', { class: 'side' });
      this.list = html(side, 'ol', { class: 'chapters' });
      this.ids().forEach((id, i) => {
        const li = html(this.list, 'li');
        const button = html(li, 'button', { type: 'button' });
        html(button, 'span', { class: 'num' }, String(i + 1));
        const title = html(button, 'span', { class: 'title' });
        const bar = html(button, 'span', { class: 'bar' });
        button.addEventListener('click', () => this.go(i));
        this.items.push({ li, button, title, bar, fill: progressBar(bar) });
      });
    }
    this.renderTexts();
  }

  // The chapter titles, the list's label and the play button: texts that follow the words.
  renderTexts() {
    if (this.list) {
      this.list.setAttribute('aria-label', this.words.ui.chapters);
      this.items.forEach((item, i) => {
        item.title.textContent = this.words.scenes[this.ids()[i]].title;
      });
    }
    this.renderPlayState();
  }

  renderPlayState() {
    const playing = this.state === 'playing';
    this.box.classList.toggle('paused', !playing);
    this.playButton.setAttribute('aria-label', playing ? this.words.ui.pause : this.words.ui.play);
    const icon = document.createElementNS(SVG_NS, 'svg');
    icon.setAttribute('viewBox', '0 0 20 20');
    icon.setAttribute('aria-hidden', 'true');
    S(icon, 'path', { d: playing ? BUILTIN_ICONS.pause[0].fill : BUILTIN_ICONS.resume[0].fill });
    this.playButton.replaceChildren(icon);
  }

  captionKeys(chapter) {
    const roles = this.roles(chapter);
    const keys = chapter.keys;
    if (!keys) return [];
    if (keys === '{hotkey}') return this.hotkeyNames();
    const role = { '{askKey}': 'ask', '{translateKey}': 'translate', '{searchKey}': 'search' }[keys];
    if (role) return roles[role] && roles[role].key ? [roles[role].key] : [];
    return keys.split('+');
  }
  roles(chapter) {
    return buttonsFor(this.options.buttons, this.words.program, chapter.needs || []).roles;
  }
  sentenceText(id, chapter) {
    const roles = this.roles(chapter);
    const roleText = (role) => {
      const button = roles[role];
      if (!button) return '';
      return isolate(button.key ? this.keyLabel(button.key) : button.name);
    };
    return fillTemplate(this.words.scenes[id].caption, {
      hotkey: isolate(this.hotkeyNames().map((n) => this.keyLabel(n)).join(' + ')),
      askKey: roleText('ask'),
      translateKey: roleText('translate'),
      searchKey: roleText('search'),
    });
  }

  renderCaption() {
    const id = this.ids()[this.index];
    const chapter = this.chapter();
    const title = this.words.scenes[id].title;
    const sentence = this.sentenceText(id, chapter);
    this.svg.setAttribute('aria-label', title + ': ' + sentence);
    if (!this.title) return;
    this.title.replaceChildren(document.createTextNode(title));
    const names = this.captionKeys(chapter);
    if (names.length) {
      const keys = html(this.title, 'span', { class: 'keys', dir: 'ltr' });
      names.forEach((name, i) => {
        if (i > 0) html(keys, 'span', { class: 'plus' }, '+');
        html(keys, 'kbd', {}, this.keyLabel(name));
      });
    }
    this.sentence.replaceChildren();
    let at = 0;
    for (const match of sentence.matchAll(KEY_RUN)) {
      if (match.index > at) this.sentence.appendChild(document.createTextNode(sentence.slice(at, match.index)));
      html(this.sentence, 'span', { class: 'run', dir: 'ltr' }, match[0]);
      at = match.index + match[0].length;
    }
    if (at < sentence.length) this.sentence.appendChild(document.createTextNode(sentence.slice(at)));
  }

  // ----- The stage.
  build() {
    const id = this.ids()[this.index];
    const chapter = CHAPTERS[id];
    this.svg.replaceChildren();
    const words = this.words;
    const buttons = buttonsFor(this.options.buttons, words.program, chapter.needs || []);
    const ctx = {
      svg: this.svg,
      prefix: this.prefix,
      serial: 0,
      locale: this.locale(),
      language: this.options.language.split('-')[0].toLowerCase(),
      words,
      pic: words.picture,
      p: words.program,
      theme: THEMES[this.options.theme],
      icons: iconSet(this.options.icons),
      measure: this.measure,
      buttons,
      hotkey: this.hotkeyNames(),
      actions: this.options.actions,
      keyLabel: (name) => this.keyLabel(name),
    };
    defsFor(ctx);
    ctx.layer = S(this.svg, 'g', { class: 'chapter', 'data-chapter': id });
    this.frameFn = chapter.build(ctx);
  }

  frame() {
    const chapter = this.chapter();
    this.frameFn(this.time);
    // The poster is a still: nothing has played yet.
    const fraction = this.state === 'poster' ? 0 : clamp01(this.time / chapter.duration);
    const bar = this.bar || (this.items[this.index] && this.items[this.index].fill);
    if (bar) showProgress(bar, fraction, this.options.direction === 'rtl');
  }

  showChapter(index, time, notify = true) {
    const count = this.ids().length;
    this.index = Math.min(Math.max(0, Math.trunc(index) || 0), count - 1);
    this.time = time;
    this.words = mergeWords(ENGLISH, this.options.words);
    this.build();
    this.renderCaption();
    this.items.forEach((item, i) => {
      const current = i === this.index;
      item.li.classList.toggle('current', current);
      if (current) item.button.setAttribute('aria-current', 'step');
      else item.button.removeAttribute('aria-current');
      if (!current) showProgress(item.fill, 0, false);
    });
    this.frame();
    if (notify && this.options.onChapter) this.options.onChapter(this.index);
    this.scrollList();
  }

  // The chapter list scrolled so that the current button is in its middle.
  scrollList() {
    const item = this.items[this.index];
    if (!item || !this.list.isConnected) return;
    const list = this.list.getBoundingClientRect();
    const button = item.button.getBoundingClientRect();
    const behavior = this.reduced ? 'auto' : 'smooth';
    if (getComputedStyle(this.list).flexDirection === 'column') {
      this.list.scrollBy({ top: button.top + button.height / 2 - (list.top + list.height / 2), behavior });
    } else {
      this.list.scrollBy({ left: button.left + button.width / 2 - (list.left + list.width / 2), behavior });
    }
  }

  // The current chapter drawn again at its time, as after an option change or new fonts.
  rebuild() {
    this.build();
    this.renderCaption();
    this.frame();
  }

  // ----- Playing.
  schedule() {
    if (this.frameId || this.destroyed || this.state !== 'playing' || !this.visible) return;
    this.frameId = requestAnimationFrame(this.tick);
  }
  unschedule() {
    if (this.frameId) cancelAnimationFrame(this.frameId);
    this.frameId = 0;
    this.last = null;
  }
  tick(now) {
    this.frameId = 0;
    if (this.destroyed || this.state !== 'playing' || !this.visible) {
      this.last = null;
      return;
    }
    const step = this.last === null ? 0 : Math.min(100, Math.max(0, now - this.last));
    this.last = now;
    this.time += step;
    const chapter = this.chapter();
    if (this.time >= chapter.duration) {
      const count = this.ids().length;
      if (this.options.onEnd && this.index === count - 1) {
        this.time = chapter.duration;
        this.frame();
        this.state = 'ended';
        this.last = null;
        this.renderPlayState();
        this.options.onEnd();
        return;
      }
      if (count > 1) this.showChapter((this.index + 1) % count, 0);
      else {
        this.time = 0;
        this.frame();
      }
    } else this.frame();
    this.schedule();
  }
  start() {
    this.state = 'playing';
    this.time = 0;
    this.frame();
    this.renderPlayState();
    this.schedule();
  }

  play() {
    if (this.destroyed) return;
    if (this.state === 'poster') return this.start();
    if (this.state === 'ended') return this.go(0);
    this.state = 'playing';
    this.last = null;
    this.renderPlayState();
    this.schedule();
  }
  pause() {
    if (this.destroyed) return;
    if (this.state === 'poster') {
      this.autoplayBlocked = true;
      return;
    }
    if (this.state === 'playing') this.state = 'paused';
    this.unschedule();
    this.renderPlayState();
  }
  go(index) {
    if (this.destroyed) return;
    this.unschedule();
    this.state = 'playing';
    this.showChapter(index, 0);
    this.renderPlayState();
    this.schedule();
  }
  seek(ms) {
    if (this.destroyed) return;
    this.unschedule();
    this.state = 'paused';
    const duration = this.chapter().duration;
    this.time = Math.min(Math.max(0, Number(ms) || 0), duration);
    this.frame();
    this.renderPlayState();
  }

  update(options = {}) {
    if (this.destroyed || !isPlainObject(options)) return;
    const before = { ...this.options };
    const currentId = this.ids()[this.index];
    for (const name of OPTION_NAMES) {
      if (Object.prototype.hasOwnProperty.call(options, name)) this.options[name] = optionValue(name, options[name], MOUNT_DEFAULTS);
    }
    const changed = OPTION_NAMES.filter((name) => !sameOption(name, before[name], this.options[name]));
    if (changed.includes('keyboard')) this.listenToKeys();
    const drawn = changed.filter((name) => !['onChapter', 'onEnd', 'keyboard', 'autoplay'].includes(name));
    if (drawn.length) {
      this.words = mergeWords(ENGLISH, this.options.words);
      if (changed.includes('font')) this.measure = new Measure(this.family());
      const kept = this.ids().indexOf(currentId);
      if (kept < 0) this.time = 0;
      this.index = kept >= 0 ? kept : Math.min(this.index, this.ids().length - 1);
      if (this.time > this.chapter().duration) this.time = 0;
      const shell = ['chapters', 'caption', 'direction', 'language', 'font'].some((n) => changed.includes(n));
      if (shell) {
        this.renderShell();
        this.showChapter(this.index, this.time, false);
      } else {
        this.renderTexts();
        this.rebuild();
      }
    }
    if (changed.includes('autoplay')) this.maybeAutoplay();
  }

  destroy() {
    if (this.destroyed) return;
    this.destroyed = true;
    this.unschedule();
    if (this.observer) this.observer.disconnect();
    if (this.motion) this.motion.removeEventListener('change', this.onMotion);
    if (document.fonts) document.fonts.removeEventListener('loadingdone', this.onFonts);
    document.removeEventListener('keydown', this.onKey);
    this.root.replaceChildren();
    this.element.replaceChildren();
  }

  // ----- Watches.
  watch() {
    this.motion = typeof matchMedia === 'function' ? matchMedia('(prefers-reduced-motion: reduce)') : null;
    this.reduced = !!(this.motion && this.motion.matches);
    this.onMotion = () => {
      this.reduced = this.motion.matches;
      this.maybeAutoplay();
    };
    if (this.motion) this.motion.addEventListener('change', this.onMotion);
    this.onFonts = () => {
      if (this.destroyed) return;
      this.measure = new Measure(this.family());
      this.rebuild();
    };
    if (document.fonts) {
      document.fonts.addEventListener('loadingdone', this.onFonts);
      if (document.fonts.status !== 'loaded') document.fonts.ready.then(() => this.onFonts());
    }
    if (typeof IntersectionObserver === 'function') {
      this.observer = new IntersectionObserver((entries) => {
        const entry = entries[entries.length - 1];
        this.visible = entry.isIntersecting && entry.intersectionRatio >= 0.35;
        if (!this.visible) this.unschedule();
        else {
          this.maybeAutoplay();
          this.schedule();
        }
      }, { threshold: [0, 0.35] });
      this.observer.observe(this.element);
    } else {
      this.visible = true;
      this.maybeAutoplay();
    }
    this.listenToKeys();
  }
  maybeAutoplay() {
    if (this.state === 'poster' && this.visible && this.options.autoplay && !this.reduced && !this.autoplayBlocked) this.start();
  }
  listenToKeys() {
    document.removeEventListener('keydown', this.onKey);
    if (this.options.keyboard) document.addEventListener('keydown', this.onKey);
  }
  onKey(event) {
    if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
    const target = event.composedPath()[0];
    if (target instanceof Element) {
      const tag = target.localName;
      if (tag === 'textarea' || tag === 'select' || target.isContentEditable) return;
      if (tag === 'input' && !['button', 'checkbox', 'radio', 'range', 'submit', 'reset', 'color', 'file', 'image'].includes(target.type)) return;
      if ((event.key === ' ' || event.key === 'Enter') && (tag === 'button' || target.getAttribute('role') === 'button')) return;
    }
    const forward = this.options.direction === 'rtl' ? -1 : 1;
    const last = this.ids().length - 1;
    switch (event.key) {
      case 'ArrowRight':
        this.go(this.index + forward);
        break;
      case 'ArrowLeft':
        this.go(this.index - forward);
        break;
      case 'PageDown':
        this.go(this.index + 1);
        break;
      case 'PageUp':
        this.go(this.index - 1);
        break;
      case 'Home':
        this.go(0);
        break;
      case 'End':
        this.go(last);
        break;
      case ' ':
        if (this.state === 'playing') this.pause();
        else this.play();
        break;
      default:
        return;
    }
    event.preventDefault();
  }
}

// The player's public face: only what the guide page may call.
function mount(element, options = {}) {
  const player = new Player(element, isPlainObject(options) ? options : {});
  return Object.freeze({
    update: (o) => player.update(o),
    play: () => player.play(),
    pause: () => player.pause(),
    go: (i) => player.go(i),
    seek: (ms) => player.seek(ms),
    destroy: () => player.destroy(),
  });
}
