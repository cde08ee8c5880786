// The browser tooling works end to end: an XHTML page with an inline SVG text loads from a file,
// lays the text out and can be photographed.
export default async function smoke(t) {
  const svgText = 'x + 1 = 2';
  const path = t.write(
      'smoke.xhtml',
      `<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml">
<head><title>smoke</title></head>
<body style="margin:0; background:#FFFFFF;">
<svg xmlns="http://www.w3.org/2000/svg" width="300" height="80">
<text x="10" y="50" style="font-size:32px; fill:#000000;">${svgText}</text>
</svg>
</body>
</html>
`,
  );
  await t.page.goto(t.fileUrl(path));

  const result = await t.page.evaluate(() => {
    const text = document.querySelector('text');
    const box = text?.getBBox();
    return {
      contentType: document.contentType,
      parseError: document.getElementsByTagName('parsererror').length > 0,
      content: text?.textContent,
      box: box && {x: box.x, y: box.y, width: box.width, height: box.height},
    };
  });
  t.check(
      result.contentType === 'application/xhtml+xml',
      `page loaded as ${result.contentType}, not as XHTML`);
  t.check(!result.parseError, 'the XHTML did not parse');
  t.check(result.content === svgText, `SVG text reads "${result.content}"`);
  t.check(
      result.box && result.box.width > 0 && result.box.height > 0,
      `SVG text has an empty bounding box ${JSON.stringify(result.box)}`);

  await t.page.locator('svg').screenshot({path: `${t.out}/smoke.png`});
}
