// Keys as Chromium's own input gives them, through the DevTools protocol: trusted events with
// the Windows virtual-key code, the position code and the key text chosen by the test, so a
// German layout's Y (code "KeyY" with key code 90), a held key's repeats or a lone release of
// Print Screen can be played, which a US-layout keyboard.press cannot.
const MODIFIERS = { Alt: 1, Control: 2, Meta: 4, Shift: 8 };

// A few keys by their key text; anything else is given whole as {key, code, keyCode}.
const KNOWN = {
  Control: { key: 'Control', code: 'ControlLeft', keyCode: 17 },
  Shift: { key: 'Shift', code: 'ShiftLeft', keyCode: 16 },
  Alt: { key: 'Alt', code: 'AltLeft', keyCode: 18 },
  Meta: { key: 'Meta', code: 'MetaLeft', keyCode: 91 },
  Escape: { key: 'Escape', code: 'Escape', keyCode: 27 },
  Tab: { key: 'Tab', code: 'Tab', keyCode: 9 },
  Backspace: { key: 'Backspace', code: 'Backspace', keyCode: 8 },
  Space: { key: ' ', code: 'Space', keyCode: 32 },
  PrintScreen: { key: 'PrintScreen', code: 'PrintScreen', keyCode: 44 },
  ContextMenu: { key: 'ContextMenu', code: 'ContextMenu', keyCode: 93 },
};

function describe(spec) {
  if (typeof spec !== 'string') return spec;
  if (KNOWN[spec]) return KNOWN[spec];
  if (/^F\d{1,2}$/.test(spec)) return { key: spec, code: spec, keyCode: 111 + Number(spec.slice(1)) };
  if (/^[A-Z]$/.test(spec)) return { key: spec.toLowerCase(), code: `Key${spec}`, keyCode: spec.charCodeAt(0) };
  if (/^[0-9]$/.test(spec)) return { key: spec, code: `Digit${spec}`, keyCode: spec.charCodeAt(0) };
  throw new Error(`no description of the key ${spec}`);
}

export async function keyboardOf(page) {
  const cdp = await page.context().newCDPSession(page);
  let held = 0;
  const send = (type, k, extra = {}) => cdp.send('Input.dispatchKeyEvent', {
    type, modifiers: held, key: k.key, code: k.code, windowsVirtualKeyCode: k.keyCode, nativeVirtualKeyCode: k.keyCode, ...extra,
  });
  const keys = {
    // Presses and holds; `repeat` sends a repeated keydown as a held key does.
    async down(spec, { repeat = false } = {}) {
      const k = describe(spec);
      held |= MODIFIERS[k.key] ?? 0;
      const text = k.key.length === 1 && !(held & (MODIFIERS.Control | MODIFIERS.Alt | MODIFIERS.Meta)) ? k.key : undefined;
      await send(text ? 'keyDown' : 'rawKeyDown', k, { autoRepeat: repeat, ...(text ? { text, unmodifiedText: text } : {}) });
    },
    async up(spec) {
      const k = describe(spec);
      held &= ~(MODIFIERS[k.key] ?? 0);
      await send('keyUp', k);
    },
    async press(spec) {
      await keys.down(spec);
      await keys.up(spec);
    },
    // Holds the modifiers, presses the last key, and lets them go again in reverse.
    async chord(...specs) {
      const last = specs.pop();
      for (const s of specs) await keys.down(s);
      await keys.press(last);
      for (const s of specs.reverse()) await keys.up(s);
    },
  };
  return keys;
}
