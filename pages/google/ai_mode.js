// Run in AI Mode's page: pastes the screenshot into the question field, types the prompt or
// listens to the user, sends the question and, when asked to, follows the answer as it grows.
// Every ending reports once, through the web view, as its last step.
(async () => {
  const searchHost = @@search_host@@;
  const prompt = @@prompt@@;  // null: listen for the words
  const reportAnswer = @@report_answer@@;
  const texts = {
    foreignPage: @@foreign_page@@,
    noField: @@no_field@@,
    notTaken: @@not_taken@@,
    notUploaded: @@not_uploaded@@,
    noAnswer: @@no_answer@@,
    speechFailed: @@speech_failed@@,
    scriptStopped: @@script_stopped@@,
  };
  const png = "@@png@@";
@@shared@@

  // Set by the native side's "abort": the script ends at its next step and reports nothing.
  let aborted = false;
  const report = (text) => {
    if (!aborted) window.chrome.webview.postMessage(text);
  };
  const present = (value) => value !== null && value !== undefined && value !== false && value !== '';

  // The first thing `find` gives, looked for again whenever the document changes or finishes
  // loading; null after `seconds`.
  const until = (find, seconds) =>
    new Promise((resolve, reject) => {
      let observer = null;
      let timer = 0;
      let done = false;
      const finish = (settle, value) => {
        if (done) return;
        done = true;
        if (observer) observer.disconnect();
        clearTimeout(timer);
        window.removeEventListener('load', look);
        settle(value);
      };
      function look() {
        if (done) return;
        try {
          const value = find();
          if (present(value)) finish(resolve, value);
        } catch (e) {
          finish(reject, e);
        }
      }
      look();
      if (done) return;
      observer = new MutationObserver(look);
      observer.observe(document, {
        subtree: true,
        childList: true,
        characterData: true,
        attributes: true,
        attributeFilter: ['disabled', 'class', 'style', 'hidden', 'data-sfc-inited'],
      });
      window.addEventListener('load', look);
      timer = setTimeout(() => finish(resolve, null), seconds * 1000);
    });

  const isForeign = () => location.host !== searchHost || location.pathname.startsWith('/sorry');

  const sendButton = () => document.querySelector('button[data-xid="input-plate-send-button"]');
  const questionField = () =>
    Array.from(document.querySelectorAll('textarea')).find((t) => t.offsetParent !== null) || null;

  const insert = (field, text) => {
    field.focus();
    document.execCommand('insertText', false, text);
  };

  // Starts the page's speech recognition at once; the promise tells how listening ended.
  const listen = () => {
    let words = '';
    let failure = '';
    let ended;
    const end = new Promise((resolve) => (ended = resolve));
    const recognition = new window.webkitSpeechRecognition();
    recognition.lang = document.documentElement.lang || navigator.language;
    recognition.continuous = true;
    recognition.interimResults = true;
    let finals = '';
    recognition.onaudiostart = () => report('listening');
    recognition.onresult = (event) => {
      let interim = '';
      for (let i = event.resultIndex; i < event.results.length; i++) {
        const result = event.results[i];
        const text = result[0].transcript;
        if (result.isFinal) finals = (finals + ' ' + text).trim();
        else interim = (interim + ' ' + text).trim();
      }
      words = (finals + ' ' + interim).trim();
      report('heard:' + words);
    };
    recognition.onerror = (event) => {
      failure = event.error || '';
    };
    recognition.onend = () => ended({ words, failure });
    window.chrome.webview.addEventListener('message', (event) => {
      if (event.data === 'stop') {
        recognition.stop();
      } else if (event.data === 'abort' && !aborted) {
        aborted = true;
        recognition.abort();
      }
    });
    recognition.start();
    report('ready');
    return end;
  };

  // The text of the first answer block of a turn that was not there before the question.
  const answerText = (before) => {
    const blocks = document.querySelectorAll(
      '[data-xid="aim-mars-turn-root"] [data-container-id="main-col"]');
    const block = Array.from(blocks).find((b) => !before.has(b));
    if (!block) return null;
    const parts = Array.from(block.children).filter((c) => c.hasAttribute('data-container-id'));
    const text = parts.length
      ? parts.map((p) => p.innerText.trim()).filter((t) => t !== '').join('\n')
      : block.innerText;
    return { text: text.trim(), complete: block.hasAttribute('data-sfc-inited') };
  };

  try {
    if (await stayedForeign(isForeign, report, texts.foreignPage)) return;

    const listening = prompt === null ? listen() : null;

    const field = await until(() => (sendButton() ? questionField() : null), 60);
    if (aborted) return;
    if (!field) {
      report(texts.noField);
      return;
    }

    // Once only: a page whose own script is not ready yet keeps the event and takes it later,
    // so a second paste would attach the picture twice.
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes(png)], 'screenshot.png', { type: 'image/png' }));
    field.focus();
    field.dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true }));

    const attached = await until(() => document.querySelector('[aria-label="screenshot.png"]'), 30);
    if (aborted) return;
    if (!attached) {
      report(texts.notTaken);
      return;
    }

    if (listening) {
      const heard = await listening;
      if (aborted) return;
      if (heard.words === '') {
        if (heard.failure === '' || heard.failure === 'no-speech') report('silent');
        else report(texts.speechFailed + heard.failure + '.');
        return;
      }
      insert(field, heard.words);
    } else {
      insert(field, prompt);
    }

    const send = await until(() => {
      const button = sendButton();
      return button && !button.disabled ? button : null;
    }, 120);
    if (aborted) return;
    if (!send) {
      report(texts.notUploaded);
      return;
    }

    const before = new Set(document.querySelectorAll('[data-container-id="main-col"]'));
    send.click();
    if (!reportAnswer) {
      report('sent');
      return;
    }

    let shown = '';
    const answer = await until(() => {
      const found = answerText(before);
      if (!found || found.text === '') return null;
      if (found.text !== shown) {
        shown = found.text;
        report('partial:' + shown);
      }
      return found.complete ? found.text : null;
    }, 180);
    if (answer !== null) report('answer:' + answer);
    else if (shown !== '') report('answer:' + shown);
    else report(texts.noAnswer);
  } catch (e) {
    report(texts.scriptStopped + (e instanceof Error ? e.message : String(e)));
  }
})();
