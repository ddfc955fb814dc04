// The English words, how given words merge into them, the program words from the guide's
// terms, and the query buttons with their roles.

const CHAPTER_IDS = ['freeze', 'magic', 'cover', 'mask', 'fix', 'copy-text', 'save', 'record',
  'ask', 'voice', 'translate', 'search', 'languages', 'settings'];

const PROGRAM_ENGLISH = {
  settings: 'Settings',
  find: 'Find a setting',
  general: 'General',
  drawing: 'Drawing',
  panels: 'Panels',
  saving: 'Saving',
  queryButtons: 'Query buttons',
  models: 'Models',
  googleAccount: 'Google account',
  about: 'About',
  savedAtOnce: 'Changes are saved at once',
  hotkey: 'Hotkey',
  hotkeyNote: 'Freezes the screen to select an area; pressed again, starts the selection over.',
  language: 'Language',
  languageNote: "Of the program's windows, hints and messages.",
  languageAuto: 'As in Windows',
  autostart: 'Start with Windows',
  autostartNote: 'The program will wait for the hotkey right after you sign in to Windows.',
  colors: 'Colours',
  colorsNote: 'The first one is chosen at once.',
  width: 'Line width',
  widthNote: 'In pixels at the scale of 100%.',
  panelsNote: 'The side of the selection and the end of that side the panel is pressed to.',
  folder: 'Folder for saving',
  folderNote: 'Screenshots and recordings are saved here, and the Save As window opens here too.',
  name: 'File name',
  nameNote: '{date} is the date, {time} the time; the extension is added by itself.',
  modeChat: 'Conversation with the AI',
  modeAnswer: 'Answer in a card',
  modeAi: "AI's answer in the browser",
  modeImages: 'Search by image',
  signInTitle: 'Sign in to Google',
  signInWhy: "Google then asks less often to confirm you're not a robot, and AI Mode keeps the history of your conversations.",
  signIn: 'Sign in',
  privacyFilterNote: 'With it masking finds names, addresses, dates and links too, not only keys, passwords, cards, e-mail and phones.',
  modelReady: 'Downloaded · {size} MB',
  aiMode: "Google's AI Mode",
  question: 'Where was this taken?',
  video: 'Video',
  copy: 'Copy',
  save: 'Save',
  kilobytes: 'KB',
  chooseLanguage: 'Choose a language',
  changeLater: 'You can change it later in the settings.',
  windowsLanguage: 'As in Windows',
  unLanguages: 'UN languages',
  allLanguages: 'All languages',
};

function programEnglish() {
  const words = {};
  for (const [name, section, key] of TERMS) {
    words[name] = section === 'program' ? key : PROGRAM_ENGLISH[name];
  }
  return words;
}

const ENGLISH = deepFreeze({
  ui: { play: 'Play', pause: 'Pause', chapters: 'Chapters' },
  scenes: {
    freeze: {
      title: 'One key for a screenshot',
      caption: '{hotkey} freezes the screen. Click a window to take it whole, or drag over the part you need. Press {hotkey} again to choose anew.',
    },
    magic: {
      title: 'Magic pencil',
      caption: 'Circle something roughly, and get a neat oval or rectangle.',
    },
    cover: {
      title: 'Filled rectangle',
      caption: 'A solid block hides a password or a phone number for good, in the copy, the file and what goes to Google.',
    },
    mask: {
      title: 'Mask private data',
      caption: 'Ctrl + M finds the e-mail, the name, the card, the password and the phone, and covers them by itself. Ctrl + Z takes all the covers back at once.',
    },
    fix: {
      title: 'Everything can be put right',
      caption: 'Drag a handle to move the tip of an arrow; double-click a label to rewrite it. Ctrl + Z undoes any change.',
    },
    'copy-text': {
      title: 'Copy the text',
      caption: 'Ctrl + Shift + C reads the text in the picture, on your computer, and puts it into the clipboard.',
    },
    save: {
      title: 'Save as a file',
      caption: 'Ctrl + S saves a PNG file named by the date and time into Pictures\\Screenshots at once; a click on the notification shows it in the folder.',
    },
    record: {
      title: 'Record the screen',
      caption: 'Ctrl + R records what is selected; a window then cuts it and makes it a GIF or a video.',
    },
    ask: {
      title: 'Ask Google’s AI',
      caption: '{askKey} asks Google’s AI mode who or what is in the picture; the conversation opens next to the selection.',
    },
    voice: {
      title: 'Ask aloud',
      caption: 'Hold {askKey} and say your question; let go, and it is sent with the picture.',
    },
    translate: {
      title: 'Translate what you see',
      caption: '{translateKey} translates the text in the picture into the program’s language; the translation alone comes in a card next to it.',
    },
    search: {
      title: 'Search by image',
      caption: '{searchKey} finds where the picture comes from and where else it is, with the exact matches first.',
    },
    languages: {
      title: '50 languages',
      caption: 'On its first start Tessivo asks for your language, with a tile and a flag for each of its 50.',
    },
    settings: {
      title: 'Make it yours',
      caption: 'One window with a search: the hotkey, the colours, where the panels stand, saving, your own query buttons.',
    },
  },
  picture: {
    notes: { window: 'A week in the Alps', title: 'A week in the Alps', subtitle: 'Day 3 · notes for the trip' },
    hotel: { name: 'Hotel Edelweiss', wifi: 'Wi-Fi password', reception: 'Reception' },
    photos: 'Photos',
    chat: { window: 'Anna — Chat', message: 'Can you send me the hotel details?' },
    label: { before: 'Look here', after: 'Look at this!' },
    mail: {
      window: 'Booking confirmed — Mail',
      title: 'Your booking is confirmed',
      from: 'From:',
      guest: 'Booking for',
      card: 'Card',
    },
    lecture: {
      window: 'Lecture 7 · How glaciers shape the Alps',
      slide: [
        'How glaciers shape valleys',
        '• Ice moves a few metres a year',
        '• It carves valleys into a U shape',
        '• Moraines show where it stopped',
      ],
    },
    notepad: 'Untitled — Notepad',
    explorer: {
      window: 'Screenshots — File Explorer',
      pictures: 'Pictures',
      screenshots: 'Screenshots',
      places: ['Home', 'Desktop', 'Downloads', 'Documents', 'Pictures', 'Music'],
    },
    ai: { field: 'Ask anything', followUp: 'How high is it?' },
    sign: { title: 'Opening hours', weekdays: 'Mon–Fri', weekend: 'Sat–Sun', noBreak: 'No lunch break' },
    images: {
      window: 'Google Images — Tessivo',
      field: 'Searching by the picture',
      tabs: ['All', 'Visual matches', 'Exact matches'],
    },
  },
  program: programEnglish(),
  keys: { PrintScreen: 'PrtSc' },
});

function deepFreeze(value) {
  if (value && typeof value === 'object') {
    for (const key of Object.keys(value)) deepFreeze(value[key]);
    Object.freeze(value);
  }
  return value;
}

const isPlainObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isText = (v) => typeof v === 'string' && v !== '';

// Given words merge node by node into the English ones: a list is taken only whole, as a
// list of strings of the same length; a text only when it is not empty; under "keys"
// every given text is added over the English names.
function mergeWords(base, given, path = '') {
  if (Array.isArray(base)) {
    const fits = Array.isArray(given) && given.length === base.length &&
      given.every((item) => typeof item === 'string');
    return fits ? given.slice() : base.slice();
  }
  if (typeof base === 'string') return isText(given) ? given : base;
  const out = {};
  for (const key of Object.keys(base)) {
    out[key] = mergeWords(base[key], isPlainObject(given) ? given[key] : undefined, key);
  }
  if (path === 'keys' && isPlainObject(given)) {
    for (const key of Object.keys(given)) if (isText(given[key])) out[key] = given[key];
  }
  return out;
}

// Everything up to and including the first end of a sentence, or the whole text.
function firstSentence(text) {
  const end = /[.!?](?=\s|$)|[。！？।]/u.exec(text);
  return end ? text.slice(0, end.index + end[0].length) : text;
}

function programWords(terms) {
  const words = {};
  for (const [name, section, key, firstOnly] of TERMS) {
    const group = isPlainObject(terms) ? terms[section] : undefined;
    const value = isPlainObject(group) ? group[key] : undefined;
    if (isText(value)) words[name] = firstOnly === true ? firstSentence(value) : value;
    else words[name] = ENGLISH.program[name];
  }
  return words;
}

const MODES = ['chat', 'answer', 'ai', 'images'];

function defaultButtons(program) {
  return [
    { name: program.askGoogle, mode: 'chat', prompt: program.askPrompt, key: 'G', icon: 'google' },
    { name: program.translate, mode: 'answer', prompt: program.translatePrompt, key: 'T', icon: 'translate' },
    { name: program.searchByImage, mode: 'images', prompt: '', key: 'I', icon: 'images' },
  ];
}

// The buttons that count, copied with their fields made safe to read.
function countedButtons(given, program) {
  if (!Array.isArray(given)) return defaultButtons(program);
  return given
    .filter((b) => isPlainObject(b) && typeof b.name === 'string' && MODES.includes(b.mode))
    .map((b) => ({
      name: b.name,
      mode: b.mode,
      prompt: typeof b.prompt === 'string' ? b.prompt : '',
      key: isText(b.key) ? b.key : null,
      icon: typeof b.icon === 'string' ? b.icon : null,
    }));
}

const ROLE_OF = {
  ask: (list) => list.find((b) => b.mode === 'chat'),
  translate: (list) => list.find((b) => b.icon === 'translate') || list.find((b) => b.mode === 'answer'),
  search: (list) => list.find((b) => b.mode === 'images'),
};
const ROLE_DEFAULT = { ask: 0, translate: 1, search: 2 };

// The buttons a chapter shows: the counted ones, with the default button of each role the
// chapter needs and nobody fills appended; and the button of every role.
function buttonsFor(given, program, needs) {
  const list = countedButtons(given, program);
  const roles = {};
  for (const role of Object.keys(ROLE_OF)) {
    let button = ROLE_OF[role](list);
    if (!button && needs.includes(role)) {
      button = defaultButtons(program)[ROLE_DEFAULT[role]];
      list.push(button);
    }
    roles[role] = button || null;
  }
  return { list, roles };
}
