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

function describe(which) {
  if (typeof which !== 'string') return which;
  if (KNOWN[which]) return KNOWN[which];
  if (/^F\d{1,2}$/.test(which)) return { key: which, code: which, keyCode: 111 + Number(which.slice(1)) };
  if (/^[A-Z]$/.test(which)) return { key: which.toLowerCase(), code: `Key${which}`, keyCode: which.charCodeAt(0) };
  if (/^[0-9]$/.test(which)) return { key: which, code: `Digit${which}`, keyCode: which.charCodeAt(0) };
  throw new Error(`no description of the key ${which}`);
}

export async function keyboardOf(page) {
  const cdp = await page.context().newCDPSession(page);
  let held = 0;
  const send = (type, k, extra = {}) => cdp.send('Input.dispatchKeyEvent', {
    type, modifiers: held, key: k.key, code: k.code, windowsVirtualKeyCode: k.keyCode, nativeVirtualKeyCode: k.keyCode, ...extra,
  });
  const keys = {
    // Presses and holds; `repeat` sends a repeated keydown as a held key does.
    async down(which, { repeat = false } = {}) {
      const k = describe(which);
      held |= MODIFIERS[k.key] ?? 0;
      const text = k.key.length === 1 && !(held & (MODIFIERS.Control | MODIFIERS.Alt | MODIFIERS.Meta)) ? k.key : undefined;
      await send(text ? 'keyDown' : 'rawKeyDown', k, { autoRepeat: repeat, ...(text ? { text, unmodifiedText: text } : {}) });
    },
    async up(which) {
      const k = describe(which);
      held &= ~(MODIFIERS[k.key] ?? 0);
      await send('keyUp', k);
    },
    async press(which) {
      await keys.down(which);
      await keys.up(which);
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
