// A scripted speech recogniser in place of the page's webkitSpeechRecognition. Install it with
// page.addInitScript(fakeSpeechRecognition); every recognition made is in fakeSpeech.made, with
// the methods called on it, and the test makes it speak:
//   recognition.emit('audiostart')
//   recognition.results(index, [[text, isFinal], ...])  a "result" event from `index` on
//   recognition.emit('error', { error: 'no-speech' }), recognition.emit('end')
// Events go to listeners and to the "on" handler, as the program's replacement delivers them.
export function fakeSpeechRecognition() {
  window.fakeSpeech = { made: [] };
  class FakeRecognition extends EventTarget {
    constructor() {
      super();
      this.lang = '';
      this.continuous = false;
      this.interimResults = false;
      this.calls = [];
      window.fakeSpeech.made.push(this);
    }
    start() {
      this.calls.push('start');
    }
    stop() {
      this.calls.push('stop');
    }
    abort() {
      this.calls.push('abort');
    }
    emit(type, fields = {}) {
      const event = new Event(type);
      Object.assign(event, fields);
      this.dispatchEvent(event);
      const handler = this['on' + type];
      if (typeof handler === 'function') handler.call(this, event);
    }
    results(resultIndex, list) {
      const results = list.map(([transcript, isFinal]) => {
        const result = [{ transcript, confidence: isFinal ? 0.9 : 0.5 }];
        result.isFinal = isFinal;
        return result;
      });
      this.emit('result', { resultIndex, results });
    }
  }
  window.webkitSpeechRecognition = FakeRecognition;
  window.SpeechRecognition = FakeRecognition;
}
