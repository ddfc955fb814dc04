// Stand-ins of Google's pages, answered by routes, with just the markup the program's scripts
// rely on. Their timers run on the page's clock, so a paused clock holds them too.

// AI Mode's page. Every delay counts from an earlier moment; 0 means at once and null never:
//   fieldAfter   from loading: the question field and the (disabled) send button appear
//   readyAfter   from loading: the page's own script takes pastes (earlier ones it keeps)
//   attachAfter  from taking a paste: the attached picture appears
//   uploadAfter  from the attachment: the send button is enabled
//   answer       steps after the send click: { after, parts | text, complete }, each `after`
//                from the click; `parts` go into marked children beside Google's warning,
//                `text` straight into the block
//   clearsAfter  on a "/sorry" address, from loading: the address becomes "/ai"
// window.standIn records pastes (events seen), files (taken), sends ({ value, at }),
// and enabledAt.
export function aiModePage(options = {}) {
  const config = {
    lang: 'de',
    fieldAfter: 0,
    readyAfter: 0,
    attachAfter: 0,
    uploadAfter: 0,
    answer: [],
    clearsAfter: null,
    earlierTurn: true,
    ...options,
  };
  return `<!DOCTYPE html>
<html lang="${config.lang}">
<head><meta charset="utf-8"><title>AI Mode</title></head>
<body>
<textarea id="unrendered" style="display: none"></textarea>
<div id="conversation">${
    config.earlierTurn
      ? '<div data-xid="aim-mars-turn-root"><div data-container-id="main-col" data-sfc-inited>' +
        '<div data-container-id="p1">An earlier answer</div></div></div>'
      : ''
  }</div>
<div id="plate"></div>
<script>
(() => {
  const config = ${JSON.stringify(config)};
  const standIn = (window.standIn = {
    pastes: 0, files: [], sends: [], enabledAt: null,
  });
  const plate = document.getElementById('plate');
  // A delay of 0 acts at once: chained zero timers would each cost the clock a millisecond.
  const later = (ms, f) => {
    if (ms === 0) f();
    else if (ms !== null) setTimeout(f, ms);
  };
  let ready = false;
  const kept = [];
  let send = null;
  let field = null;

  const take = (event) => {
    for (const file of event.clipboardData.files) standIn.files.push(file);
    later(config.attachAfter, () => {
      const chip = document.createElement('div');
      chip.setAttribute('aria-label', 'screenshot.png');
      chip.textContent = 'picture';
      plate.prepend(chip);
      later(config.uploadAfter, () => {
        send.disabled = false;
        standIn.enabledAt = Date.now();
      });
    });
  };
  document.addEventListener('paste', (event) => {
    standIn.pastes++;
    event.preventDefault();
    if (ready) take(event);
    else kept.push(event);
  });
  later(config.readyAfter, () => {
    ready = true;
    kept.splice(0).forEach(take);
  });

  const answer = () => {
    let block = null;
    for (const step of config.answer) {
      later(step.after, () => {
        if (!block) {
          const turn = document.createElement('div');
          turn.setAttribute('data-xid', 'aim-mars-turn-root');
          block = document.createElement('div');
          block.setAttribute('data-container-id', 'main-col');
          turn.append(block);
          document.getElementById('conversation').append(turn);
        }
        block.replaceChildren();
        if (step.text !== undefined) {
          block.textContent = step.text;
        } else {
          step.parts.forEach((part, i) => {
            const child = document.createElement('div');
            child.setAttribute('data-container-id', 'part' + i);
            child.textContent = part;
            block.append(child);
            if (i === 0) {
              const warning = document.createElement('div');
              warning.textContent = 'AI responses may include mistakes.';
              block.append(warning);
            }
          });
        }
        if (step.complete) block.setAttribute('data-sfc-inited', '');
      });
    }
  };

  const showPlate = () => {
    field = document.createElement('textarea');
    send = document.createElement('button');
    send.setAttribute('data-xid', 'input-plate-send-button');
    send.disabled = true;
    send.textContent = 'Send';
    send.addEventListener('click', () => {
      standIn.sends.push({ value: field.value, at: Date.now() });
      answer();
    });
    plate.append(field, send);
  };

  if (location.pathname.startsWith('/sorry')) {
    later(config.clearsAfter, () => history.replaceState(null, '', '/ai'));
  }
  later(config.fieldAfter, showPlate);
})();
</script>
</body>
</html>`;
}

// Answers every address of `origin` (such as "https://www.google.com") with `html`, in a page
// or in every page of a context.
export async function serve(target, origin, html) {
  await target.route(`${origin}/**`, (route) =>
    route.fulfill({ contentType: 'text/html; charset=utf-8', body: html }));
}
