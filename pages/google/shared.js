  // What both query scripts share, put into each at its start.

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  // The bytes of a base64 text.
  const bytes = (base64) => {
    const text = atob(base64);
    const out = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) out[i] = text.charCodeAt(i);
    return out;
  };

  // Google's own page in place of the one expected (such as a robot check) gets 5 s to go
  // away; true when it stayed, once reported.
  const stayedForeign = async (isForeign, report, text) => {
    if (!isForeign()) return false;
    await sleep(5000);
    if (!isForeign()) return false;
    report('show:' + text);
    return true;
  };
