globalThis.TessivoClip = Object.freeze({
  chapters: Object.freeze(CHAPTER_IDS.slice()),
  english: ENGLISH,
  mount,
  programWords,
  terms: deepFreeze(JSON.parse(JSON.stringify(TERMS))),
});
})();
