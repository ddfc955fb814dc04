// Run in the image-search page: sends the screenshot, at most 1024 pixels on its longer side,
// to Google Lens as an image search. Run again on the results page it reports "sent".
(async () => {
  const searchHost = @@search_host@@;
  const imageSearchHost = @@image_search_host@@;
  const uploadUrl = @@upload_url@@;
  const texts = {
    foreignPage: @@foreign_page@@,
    scriptStopped: @@script_stopped@@,
  };
  const png = "@@png@@";
@@shared@@

  const report = (text) => window.chrome.webview.postMessage(text);
  const isForeign = () =>
    (location.host !== imageSearchHost && location.host !== searchHost) ||
    location.pathname.startsWith('/sorry');

  try {
    if (await stayedForeign(isForeign, report, texts.foreignPage)) return;
    if (location.pathname === '/search') {
      report('sent');
      return;
    }

    const bitmap = await createImageBitmap(new Blob([bytes(png)], { type: 'image/png' }));
    const scale = Math.min(1, 1024 / Math.max(bitmap.width, bitmap.height));
    const width = Math.round(bitmap.width * scale);
    const height = Math.round(bitmap.height * scale);
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    context.fillStyle = '#fff';
    context.fillRect(0, 0, width, height);
    context.drawImage(bitmap, 0, 0, width, height);
    const jpeg = await new Promise((resolve) => canvas.toBlob(resolve, 'image/jpeg'));

    const form = document.createElement('form');
    form.method = 'post';
    form.enctype = 'multipart/form-data';
    form.action = uploadUrl + '?ep=gsbubb&st=' + Date.now() +
      '&hl=' + encodeURIComponent(document.documentElement.lang) +
      '&vpw=' + window.innerWidth + '&vph=' + window.innerHeight;
    const file = document.createElement('input');
    file.type = 'file';
    file.name = 'encoded_image';
    const transfer = new DataTransfer();
    transfer.items.add(new File([jpeg], 'screenshot.jpg', { type: 'image/jpeg' }));
    file.files = transfer.files;
    const dimensions = document.createElement('input');
    dimensions.type = 'hidden';
    dimensions.name = 'processed_image_dimensions';
    dimensions.value = width + ',' + height;
    form.append(file, dimensions);
    document.body.append(form);
    form.submit();
  } catch (e) {
    report(texts.scriptStopped + (e instanceof Error ? e.message : String(e)));
  }
})();
