// Given to every document of a browser window: on Google's search site the page's Web Speech
// recognition is replaced by one that drives Google's own in-page recogniser, which works in
// the program's windows where the browser's own speech service does not. It posts nothing.
//
// Google's recogniser is the function that the page stores in a map under the key 0 and whose
// source asks for the microphone. A recognition of it is made as
//   new recogniser(language, additionalLanguages, handlers)
// and reports through the handlers onListeningStarted(), onSpeechStarted(),
// onResult(words, stable, isFinal), onEnd(), onError(code) and onNoMatch().
(() => {
  const searchHost = @@search_host@@;
  if (location.host !== searchHost) return;

  let recogniser = null;
  const waiting = new Set(); // begin functions of recognitions waiting for the recogniser
  const inProgress = new Set(); // halt functions of recognitions between start and end

  const originalSet = Map.prototype.set;
  const wrapper = function (key, value) {
    const result = originalSet.call(this, key, value);
    if (recogniser === null && key === 0 && typeof value === 'function') {
      let source = '';
      try {
        source = Function.prototype.toString.call(value);
      } catch {}
      if (source.includes('getUserMedia')) {
        recogniser = value;
        if (Map.prototype.set === wrapper) Map.prototype.set = originalSet;
        for (const begin of [...waiting]) setTimeout(begin, 0);
      }
    }
    return result;
  };
  Map.prototype.set = wrapper;

  const haltAll = () => {
    for (const halt of [...inProgress]) halt();
  };
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) haltAll();
  });
  window.addEventListener('pagehide', haltAll);
  Object.defineProperty(window, '__screenshotListening', { get: () => inProgress.size });

  const language = (lang) => {
    const primary = lang.split('-')[0];
    if (primary !== '' && primary !== 'en' && lang.endsWith('-US')) {
      const own = (navigator.languages || []).find((l) => l.split('-')[0] === primary);
      return own || primary;
    }
    return lang || navigator.language;
  };

  const mapError = (code) => {
    const text = String(code);
    if (/PERMISSION|DENIED|not-allowed/i.test(text)) return 'not-allowed';
    if (/NOT_FOUND|audio-capture/i.test(text)) return 'audio-capture';
    if (/NO_SPEECH|no-speech/i.test(text)) return 'no-speech';
    return 'network';
  };

  const resultList = (items) => {
    const list = [...items];
    list.item = (index) => list[index];
    return list;
  };

  class SpeechRecognition extends EventTarget {
    #run = null;

    constructor() {
      super();
      this.lang = '';
      this.continuous = false;
      this.interimResults = false;
      this.maxAlternatives = 1;
    }

    #emit(type, fields = {}) {
      const event = new Event(type);
      Object.assign(event, fields);
      this.dispatchEvent(event);
      const handler = this['on' + type];
      if (typeof handler === 'function') handler.call(this, event);
    }

    start() {
      if (this.#run) {
        throw new DOMException(
          "Failed to execute 'start' on 'SpeechRecognition': recognition has already started.",
          'InvalidStateError');
      }
      const run = {
        ended: false,
        google: null,
        stopping: false,
        heard: false,
        audio: false,
        finals: [],
        committed: '',
        timers: new Map(),
      };
      this.#run = run;
      const later = (name, ms, f) => {
        clearTimeout(run.timers.get(name));
        run.timers.set(name, setTimeout(() => {
          run.timers.delete(name);
          if (!run.ended) f();
        }, ms));
      };
      let counter = 0;
      const soon = (f) => later('soon' + counter++, 0, f);

      const end = () => {
        if (run.ended) return;
        run.ended = true;
        for (const timer of run.timers.values()) clearTimeout(timer);
        run.timers.clear();
        waiting.delete(begin);
        inProgress.delete(halt);
        if (this.#run === run) this.#run = null;
        if (run.google) this.#emit('audioend');
        this.#emit('end');
      };
      const halt = () => {
        if (run.ended) return;
        if (run.google) {
          try {
            run.google.stop();
          } catch {}
        }
        end();
      };
      const fail = (error) => {
        if (run.ended) return;
        this.#emit('error', { error, message: '' });
        halt();
      };
      run.halt = halt;
      run.end = end;
      run.later = later;
      run.soon = soon;

      const handlers = {
        onListeningStarted: () => {
          if (run.ended || run.audio) return;
          run.audio = true;
          this.#emit('audiostart');
        },
        onSpeechStarted: () => {
          if (!run.ended) this.#emit('speechstart');
        },
        onResult: (words, _stable, isFinal) => {
          if (run.ended) return;
          const text = String(words ?? '').replace(/\s+/g, ' ').trim();
          if (text !== '') run.heard = true;
          const transcript =
            run.committed !== '' && text.startsWith(run.committed)
              ? text.slice(run.committed.length).trim()
              : text;
          const result = resultList([{ transcript, confidence: isFinal ? 0.9 : 0.5 }]);
          result.isFinal = Boolean(isFinal);
          const resultIndex = run.finals.length;
          const results = resultList([...run.finals, result]);
          if (isFinal) {
            run.finals.push(result);
            run.committed = text;
          }
          this.#emit('result', { results, resultIndex });
          if (run.stopping) {
            if (isFinal) halt();
            else later('quiet', 1000, halt);
          }
        },
        onEnd: () => end(),
        onError: (code) => fail(mapError(code)),
        onNoMatch: () => {
          if (!run.ended) this.#emit('nomatch');
        },
      };

      const begin = () => {
        if (run.ended || run.google) return;
        waiting.delete(begin);
        let google = null;
        try {
          google = new recogniser(language(this.lang), [], handlers);
        } catch {}
        if (!google || typeof google.start !== 'function') return fail('service-not-allowed');
        run.google = google;
        try {
          if (typeof google.initialize === 'function') google.initialize();
          google.start(this.continuous);
        } catch {
          return fail('service-not-allowed');
        }
        this.#emit('start');
        later('silence', 8000, () => {
          if (!run.heard) fail('no-speech');
        });
        later('longest', 60000, halt);
      };

      inProgress.add(halt);
      if (document.hidden) {
        soon(() => fail('not-allowed'));
      } else if (recogniser !== null) {
        soon(begin);
      } else {
        waiting.add(begin);
        later('wait', 10000, () => {
          if (!run.google) fail('service-not-allowed');
        });
      }
    }

    stop() {
      const run = this.#run;
      if (!run || run.ended) return;
      if (!run.google) {
        run.soon(run.end);
        return;
      }
      if (run.stopping) return;
      run.stopping = true;
      run.later('quiet', 1000, run.halt);
      run.later('latest', 4000, run.halt);
    }

    abort() {
      const run = this.#run;
      if (run && !run.ended) run.soon(run.halt);
    }
  }

  window.SpeechRecognition = SpeechRecognition;
  window.webkitSpeechRecognition = SpeechRecognition;
})();
