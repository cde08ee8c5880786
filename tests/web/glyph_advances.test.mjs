// The glyph metrics table matches the fonts the browser draws with: every glyph's advance width at
// design size 288 agrees with Chromium's measurement of the same text within 1 %, and every glyph
// is drawn with a shipped font rather than whatever the machine falls back to.
import {existsSync, readFileSync} from 'node:fs';
import {join} from 'node:path';

import {fontFaceRules, shippedFonts} from './fonts.mjs';

const designSize = 288;
const tolerance = 0.01;
// Coordinates and measurements come in 1/64 px steps; never demand more than that.
const floor = 1 / 64;

function readTable(path, t) {
  const glyphs = [];
  readFileSync(path, 'utf8').split('\n').forEach((raw, index) => {
    const line = raw.replace(/\r$/, '');
    if (line === '') return;
    const fields = line.split('_');
    const width = Number(fields[4]);
    if (!t.check(
            fields.length === 5 && fields[1] !== '' && Number.isFinite(width),
            `DATA_FONTS.txt line ${index + 1} is not name_text_style_versatz_width: "${line}"`))
      return;
    glyphs.push({line: index + 1, name: fields[0], text: fields[1], style: fields[2], width});
  });
  return glyphs;
}

function pageCommandExists(t) { return /^\s*page\b/m.test(t.run(['--help']).stdout); }

// Without a page builder, stands in for its style sheet: the shipped fonts, the formula font as
// the formula block's family and the bracket font under the name the bracket glyphs ask for.
function standInDocument(fonts) {
  const firstFamily = (font) => font.families[0];
  const isBracketFont = (font) => font.families.some((family) => /baskerville/i.test(family));
  const formulaFonts = fonts.filter((font) => !isBracketFont(font));
  const formula =
      formulaFonts.find((font) => /times|termes|roman|serif/i.test(firstFamily(font))) ??
      formulaFonts[0] ?? fonts[0];
  const formulaFamily = formula ? firstFamily(formula) : 'serif';
  // The other formula faces stand behind it for the glyphs it lacks; text faces do not.
  const fallbacks = [...new Set(formulaFonts.map(firstFamily))].filter(
      (family) => family !== formulaFamily && !/heros|avenir|condensed|\bcn\b/i.test(family));
  const familyList =
      [formulaFamily, ...fallbacks].map((family) => JSON.stringify(family)).join(', ');
  const bracketFonts = fonts.filter(isBracketFont);
  const bracketAliases =
      (bracketFonts.length ? bracketFonts :
                             fonts.filter((font) => firstFamily(font) === formulaFamily))
          .map((font) => ({...font, families: ['Baskerville']}));
  return `<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml">
<head><title>glyphs</title><style>
${fontFaceRules(fonts)}
${fontFaceRules(bracketAliases)}
._formula { font-family: ${familyList}; }
</style></head>
<body></body>
</html>
`;
}

export default async function glyphAdvances(t) {
  const tablePath = join(t.resources, 'DATA_FONTS.txt');
  if (!existsSync(tablePath)) t.skip(`${tablePath} does not exist yet: no glyph table to check`);
  const glyphs = readTable(tablePath, t);
  t.check(glyphs.length > 0, 'DATA_FONTS.txt holds no glyph');

  // The glyphs are measured inside the style sheet of a real page when there is a page builder,
  // so the check covers the fonts that pages actually load; its brackets show which family the
  // writer gives them.
  let documentPath;
  let bracketFamily = 'font-family:Baskerville; ';
  if (pageCommandExists(t)) {
    documentPath = join(t.out, 'glyphs.xhtml');
    const built = t.run(['page', '2*(x+1)', '--out', documentPath]);
    if (!t.check(built.status === 0, `quillo page failed (${built.status}): ${built.stderr}`))
      return;
    await t.page.goto(t.fileUrl(documentPath));
    const written = await t.page.evaluate(() => {
      const svgNs = 'http://www.w3.org/2000/svg';
      const bracket = [...document.getElementsByTagNameNS(svgNs, 'text')].find(
          (text) => text.textContent === '(');
      return bracket?.getAttribute('style') ?? null;
    });
    if (written !== null) bracketFamily = /font-family:[^;]*;\s*/.exec(written)?.[0] ?? '';
  } else {
    documentPath =
        t.write('glyphs.xhtml', standInDocument(shippedFonts(join(t.resources, 'fonts'))));
    await t.page.goto(t.fileUrl(documentPath));
  }

  // Each glyph as the formula writer writes it: brackets name their own family, everything else
  // inherits the formula block's.
  const measured = await t.page.evaluate(async ({glyphs, size, bracketFamily}) => {
    const svgNs = 'http://www.w3.org/2000/svg';
    const block = document.createElementNS('http://www.w3.org/1999/xhtml', 'div');
    block.setAttribute('class', '_formula');
    const svg = document.createElementNS(svgNs, 'svg');
    svg.setAttribute('width', '2000');
    svg.setAttribute('height', String(400 * (glyphs.length + 1)));
    glyphs.forEach((glyph, index) => {
      const text = document.createElementNS(svgNs, 'text');
      const family = glyph.text === '(' || glyph.text === ')' ? bracketFamily : '';
      text.setAttribute('x', '0');
      text.setAttribute('y', String(400 * (index + 1)));
      text.setAttribute(
          'style', `${family}font-style:${glyph.style}; font-size:${size}; fill:#000000;`);
      text.setAttribute('data-glyph', String(index));
      // A glyph of blanks keeps them, so its advance can be measured.
      text.setAttributeNS('http://www.w3.org/XML/1998/namespace', 'xml:space', 'preserve');
      text.textContent = glyph.text;
      svg.appendChild(text);
    });
    block.appendChild(svg);
    document.body.appendChild(block);
    // Every face is loaded before measuring, so no glyph is measured in a stand-in font.
    await Promise.all([...document.fonts].map((face) => face.load().catch(() => null)));
    await document.fonts.ready;
    return [...svg.querySelectorAll('text')].map((text) => text.getComputedTextLength());
  }, {glyphs, size: designSize, bracketFamily});

  // Which font each glyph was really drawn with.
  const cdp = await t.page.context().newCDPSession(t.page);
  await cdp.send('DOM.enable');
  await cdp.send('CSS.enable');
  const {root} = await cdp.send('DOM.getDocument', {depth: -1});
  const {nodeIds} = await cdp.send('DOM.querySelectorAll', {
    nodeId: root.nodeId,
    selector: 'text[data-glyph]',
  });
  const usedFonts = [];
  for (const nodeId of nodeIds)
    usedFonts.push((await cdp.send('CSS.getPlatformFontsForNode', {nodeId})).fonts);

  const report = glyphs.map((glyph, index) => {
    const advance = measured[index];
    const fonts = usedFonts[index] ?? [];
    const entry = {...glyph, measured: advance, fonts: fonts.map((font) => font.familyName)};
    const where = `line ${glyph.line} "${glyph.name}" (text "${glyph.text}", ${glyph.style})`;
    t.check(
        fonts.length > 0 && fonts.every((font) => font.isCustomFont),
        `${where} is drawn with ${entry.fonts.join(', ') || 'no font'}, not a shipped font`);
    t.check(
        Math.abs(advance - glyph.width) <= Math.max(tolerance * glyph.width, floor),
        `${where}: table width ${glyph.width}, browser measures ${advance.toFixed(2)}`);
    return entry;
  });
  t.write('glyph-advances.json', `${JSON.stringify(report, null, 1)}\n`);
}
