// A solution page as Chromium draws it: the XHTML parses, no two glyphs of one formula overlap,
// and every fraction bar spans the glyphs of its numerator.
import {join} from 'node:path';

// Coordinates are written as truncated integers, so neighbours may overlap by less than a pixel.
const slack = 1;
// Widest space between neighbouring glyphs of one row, in font sizes.
const rowGap = 0.3;

const cases = [
  {name: 'sum-of-like-terms', text: '3*x+5*x', rules: ['NORMALIZE']},
  {name: 'fraction-of-sums', text: '(x^2+1)/(2*x)', rules: []},
  {name: 'nested-fraction-equation', text: '(1/x+2)/(3*x)=x^2', rules: []},
  {name: 'root-over-product', text: '#sq(x)/(2*x)=3', rules: []},
  {name: 'polynomial-long-division', text: '(x^3-1)/(x-1)', rules: ['POLY_DIVISION']},
];

// Per formula: the ink box of each glyph (what the reader sees; the font's line boxes of stacked
// rows overlap by design) and the horizontal lines, in the formula's own coordinates.
function collectFormulas() {
  const svgNs = 'http://www.w3.org/2000/svg';
  const canvas = document.createElementNS('http://www.w3.org/1999/xhtml', 'canvas');
  const measure = canvas.getContext('2d');
  const inkBox = (text) => {
    const style = getComputedStyle(text);
    measure.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const metrics = measure.measureText(text.textContent);
    const anchor = {middle: 0.5, end: 1}[style.textAnchor] ?? 0;
    const x = (text.x.baseVal[0]?.value ?? 0) - anchor * metrics.width;
    const y = text.y.baseVal[0]?.value ?? 0;
    return {
      text: text.textContent,
      size: parseFloat(style.fontSize),
      x: x - metrics.actualBoundingBoxLeft,
      y: y - metrics.actualBoundingBoxAscent,
      width: metrics.actualBoundingBoxLeft + metrics.actualBoundingBoxRight,
      height: metrics.actualBoundingBoxAscent + metrics.actualBoundingBoxDescent,
    };
  };
  const line = (element) => {
    const [x1, y1, x2, y2] = ['x1', 'y1', 'x2', 'y2'].map((name) => element[name].baseVal.value);
    return {x1: Math.min(x1, x2), x2: Math.max(x1, x2), y: y1, horizontal: y1 === y2};
  };
  return [...document.getElementsByTagNameNS(svgNs, 'svg')].map(
      (svg) => ({
        glyphs: [...svg.getElementsByTagNameNS(svgNs, 'text')].map(inkBox).filter(
            (glyph) => glyph.width > 0 && glyph.height > 0),
        bars: [...svg.getElementsByTagNameNS(svgNs, 'line')].map(line).filter(
            (bar) => bar.horizontal),
      }));
}

const describe = (glyph) => `"${glyph.text}" at (${glyph.x.toFixed(1)}, ${glyph.y.toFixed(1)}) ${
    glyph.width.toFixed(1)}x${glyph.height.toFixed(1)}`;

function overlap(a, b) {
  const across = Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x);
  const down = Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y);
  return across > slack && down > slack;
}

function checkOverlaps(t, where, formula) {
  const {glyphs} = formula;
  for (let i = 0; i < glyphs.length; ++i)
    for (let j = i + 1; j < glyphs.length; ++j)
      t.check(
          !overlap(glyphs[i], glyphs[j]),
          `${where}: glyphs ${describe(glyphs[i])} and ${describe(glyphs[j])} overlap`);
}

// A bar's numerator: the glyphs wholly above it whose nearest bar below is this one, together with
// the glyphs of the same row next to them (a bar too short to reach a glyph still owns it). A
// root's bar has its radicand below, so it claims nothing.
function checkBars(t, where, formula) {
  const {glyphs, bars} = formula;
  const whollyAbove = (glyph, bar) => glyph.y + glyph.height <= bar.y + slack;
  const runsUnder = (glyph, bar) => glyph.x < bar.x2 && glyph.x + glyph.width > bar.x1;
  const barBelow = (glyph) =>
      bars.filter((bar) => whollyAbove(glyph, bar) && runsUnder(glyph, bar))
          .reduce((nearest, bar) => (nearest && nearest.y <= bar.y ? nearest : bar), null);
  // Neighbours within a row are at most a spacing gap apart and share some height.
  const neighbours = (a, b) => Math.max(a.x, b.x) - Math.min(a.x + a.width, b.x + b.width) <=
          rowGap * Math.max(a.size, b.size) &&
      Math.min(a.y + a.height, b.y + b.height) > Math.max(a.y, b.y);
  for (const bar of bars) {
    const numerator = glyphs.filter((glyph) => barBelow(glyph) === bar);
    for (let grown = true; grown;) {
      grown = false;
      for (const glyph of glyphs) {
        if (numerator.includes(glyph) || !whollyAbove(glyph, bar)) continue;
        const below = barBelow(glyph);
        if ((below === null || below === bar) &&
            numerator.some((member) => neighbours(member, glyph))) {
          numerator.push(glyph);
          grown = true;
        }
      }
    }
    for (const glyph of numerator)
      t.check(
          glyph.x >= bar.x1 - slack && glyph.x + glyph.width <= bar.x2 + slack,
          `${where}: bar from ${bar.x1} to ${bar.x2} at y ${bar.y} does not span ${
              describe(glyph)}`);
  }
}

export default async function pageRendering(t) {
  if (!/^\s*page\b/m.test(t.run(['--help']).stdout))
    t.skip('the built quillo has no page command yet (quillo --help does not list it)');

  for (const {name, text, rules} of cases) {
    const path = join(t.out, `${name}.xhtml`);
    const built = t.run(['page', text, ...rules, '--out', path]);
    if (!t.check(
            built.status === 0, `${name}: quillo page failed (${built.status}): ${built.stderr}`))
      continue;
    await t.page.goto(t.fileUrl(path));
    await t.page.evaluate(() => document.fonts.ready);

    const parsed =
        await t.page.evaluate(() => ({
                                contentType: document.contentType,
                                parseError: document.getElementsByTagName('parsererror').length > 0,
                              }));
    t.check(
        parsed.contentType === 'application/xhtml+xml', `${name}: loaded as ${parsed.contentType}`);
    t.check(!parsed.parseError, `${name}: the page is not well-formed XHTML`);

    const formulas = await t.page.evaluate(collectFormulas);
    t.check(
        formulas.some((formula) => formula.glyphs.length > 0),
        `${name}: the page shows no formula`);
    formulas.forEach((formula, index) => {
      const where = `${name}, formula ${index + 1}`;
      checkOverlaps(t, where, formula);
      checkBars(t, where, formula);
    });
    await t.page.screenshot({path: join(t.out, `${name}.png`), fullPage: true});
  }
}
