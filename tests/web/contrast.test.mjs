// The high-contrast theme as the browser draws it, in the phone and the tablet window: every
// text of the bar, the panels, the keys and the page reaches 4.5:1 against what it sits on, and
// every key 3:1 against the keyboard; the product's own colours stay the default. The setting
// is stored: after a restart the theme is still on.
import {documentsFolder, openApp, removeFolder, sizes, startServer} from './quillo_app.mjs';
import {chooseFromList, follow, openTutor, storedExercises, tutorAction, tutorDo} from './tutor_app.mjs';

// Runs in the page: the contrast of every text (HTML and SVG) of the main document ("main") or
// of the page in the frame of that id, of every key, and of every mark the pictures draw (the
// slots, bars and lines of the tutor's charts).
function measure(which) {
  const doc = which === 'main' ? document : document.getElementById(which).contentDocument;
  const rgb = (text) => {
    const m = /rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?\)/.exec(text);
    return m ? {r: +m[1], g: +m[2], b: +m[3], a: m[4] === undefined ? 1 : +m[4]} : null;
  };
  const hex = (text) => {
    const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text.trim());
    return m ? {r: parseInt(m[1], 16), g: parseInt(m[2], 16), b: parseInt(m[3], 16), a: 1} : null;
  };
  const luminance = (c) => {
    const channel = (v) => {
      const s = v / 255;
      return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
  };
  const ratio = (a, b) => {
    const la = luminance(a);
    const lb = luminance(b);
    return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
  };
  const view = doc.defaultView;
  const background = (e) => {
    for (let n = e; n && n.nodeType === 1; n = n.parentElement) {
      const c = rgb(view.getComputedStyle(n).backgroundColor);
      if (c && c.a > 0.5) return c;
    }
    return {r: 255, g: 255, b: 255, a: 1};
  };
  const shown = (e) => {
    const box = e.getBoundingClientRect();
    const style = view.getComputedStyle(e);
    return box.width > 0 && box.height > 0 && style.visibility !== 'hidden' &&
        !e.closest('[hidden]');
  };
  // An SVG text sits on the last shape drawn before it that holds its centre (a score bar), or
  // else on what is behind the picture.
  const drawnUnder = (text) => {
    const box = text.getBoundingClientRect();
    const x = box.left + box.width / 2;
    const y = box.top + box.height / 2;
    let found = null;
    for (const shape of text.ownerSVGElement ? text.ownerSVGElement.querySelectorAll('rect') : []) {
      if (shape.compareDocumentPosition(text) !== Node.DOCUMENT_POSITION_FOLLOWING) continue;
      const r = shape.getBoundingClientRect();
      const fill = rgb(view.getComputedStyle(shape).fill);
      if (fill && fill.a > 0 && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) found = fill;
    }
    return found;
  };
  // Disabled controls are exempt from the guidelines' contrast; so are keys that are off.
  const off = (e) => e.closest('button:disabled, [aria-disabled=true]') !== null;
  const texts = [];
  for (const e of doc.querySelectorAll('body *')) {
    const own = [...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
    if (!own || !shown(e) || off(e)) continue;
    const style = view.getComputedStyle(e);
    let opacity = 1;
    for (let n = e; n && n.nodeType === 1; n = n.parentElement) {
      opacity *= Number(view.getComputedStyle(n).opacity);
    }
    const svg = e instanceof view.SVGElement;
    const colour = svg ? (hex(e.getAttribute('fill') || '') || rgb(style.fill)) : rgb(style.color);
    if (!colour) continue;
    const under = svg ? (drawnUnder(e) || background(e.closest('div, body'))) : background(e);
    // A faded element shows its colour mixed with what lies under it.
    const a = opacity * colour.a;
    const seen = {
      r: colour.r * a + under.r * (1 - a),
      g: colour.g * a + under.g * (1 - a),
      b: colour.b * a + under.b * (1 - a)
    };
    texts.push({text: e.textContent.trim().slice(0, 30), ratio: ratio(seen, under)});
  }
  const keys = [];
  const area = doc.getElementById('input-area');
  if (area && shown(area)) {
    const behind = background(area);
    for (const key of doc.querySelectorAll('.key')) {
      if (!shown(key) || off(key)) continue;
      const style = view.getComputedStyle(key);
      const face = rgb(style.backgroundColor);
      const edge = rgb(style.borderTopColor);
      keys.push({
        key: key.textContent.trim() || key.getAttribute('aria-label'),
        ratio: Math.max(ratio(face, behind), ratio(edge, behind))
      });
    }
  }
  const marks = [];
  for (const e of doc.querySelectorAll('svg rect, svg line, svg polyline, svg path')) {
    // A straight line has a box of no width or no height.
    const box = e.getBoundingClientRect();
    if (box.width + box.height === 0 || e.closest('[hidden]')) continue;
    const style = view.getComputedStyle(e);
    const colour = rgb(e.tagName === 'rect' ? style.fill : style.stroke);
    if (!colour || colour.a === 0) continue;
    const under = background(e.closest('div, body'));
    marks.push({mark: `${e.tagName} ${e.getAttribute('fill') || style.stroke}`,
                ratio: ratio(colour, under)});
  }
  return {texts, keys, marks, body: view.getComputedStyle(doc.body).color};
}

async function measured(app) {
  const main = await app.page.evaluate(measure, 'main');
  const page = await app.page.evaluate(measure, 'page');
  return {
    texts: [...main.texts, ...page.texts],
    keys: main.keys,
    body: main.body,
    pageBody: page.body
  };
}

function report(t, where, theme, m) {
  const lowest = (list) => list.reduce((low, x) => (x.ratio < low.ratio ? x : low), {ratio: 99});
  t.write(`${where}-${theme}-contrast.json`, JSON.stringify(m, null, 1));
  return {text: lowest(m.texts), key: lowest(m.keys)};
}

async function openSettings(app) {
  await app.perform('/api/nav', () => app.page.locator('#nav-settings').click());
  return app.page.locator('#panel');
}

async function session(t, size) {
  const where = size.name;
  const folder = documentsFolder(`contrast-${where}`);
  let server = await startServer(t, folder);
  let app = await openApp(t, server, size);
  try {
    await app.type('2*x+3=5');
    // The product's colours by default: body text #888888, the page's as well.
    let m = await measured(app);
    t.check(
        m.body === 'rgb(136, 136, 136)' && m.pageBody === 'rgb(136, 136, 136)',
        `${where}: the default keeps its colours (${m.body}, ${m.pageBody})`);
    const standard = report(t, where, 'standard', m);
    t.check(
        standard.text.ratio < 4.5,
        `${where}: the default theme as it was, lowest ${standard.text.ratio}`);
    await app.screenshot('standard');

    let panel = await openSettings(app);
    const toggle = panel.locator('input[type=checkbox][data-id=contrast]');
    t.check(
        await toggle.isVisible() && !(await toggle.isChecked()),
        `${where}: the switch is off at first`);
    t.check(
        (await panel.locator('label.switch').textContent()).includes('High contrast'),
        `${where}: the switch is named`);
    await app.perform('/api/settings', () => toggle.check());
    await app.page.waitForFunction(
        () => getComputedStyle(document.documentElement)
                  .getPropertyValue('--text')
                  .trim()
                  .toUpperCase() === '#4A4A4A');
    m = await app.page.evaluate(measure, 'main');
    const settings = report(t, where, 'settings', m);
    t.check(settings.text.ratio >= 4.5, `${where}: settings text ${JSON.stringify(settings.text)}`);
    await app.screenshot('settings-high-contrast');
    await app.perform('/api/settings', () => panel.locator('button', {hasText: 'Done'}).click());

    m = await measured(app);
    const high = report(t, where, 'high', m);
    t.check(
        m.texts.length > 20 && high.text.ratio >= 4.5,
        `${where}: every text reaches 4.5:1, lowest ${JSON.stringify(high.text)} of ${
            m.texts.length}`);
    t.check(
        m.keys.length > 20 && high.key.ratio >= 3,
        `${where}: every key reaches 3:1, lowest ${JSON.stringify(high.key)} of ${m.keys.length}`);
    await app.screenshot('high-contrast');
    await tutorInHighContrast(t, app, folder);
  } finally {
    await app.close();
    await server.stop();
  }

  // Stored with the preferences.
  server = await startServer(t, folder);
  app = await openApp(t, server, size);
  try {
    const text = await app.page.evaluate(
        () => getComputedStyle(document.documentElement).getPropertyValue('--text').trim());
    t.check(
        text.toUpperCase() === '#4A4A4A',
        `${where}: still high contrast after a restart (${text})`);
    const panel = await openSettings(app);
    t.check(
        await panel.locator('input[data-id=contrast]').isChecked(), `${where}: the switch is on`);
    await app.perform('/api/settings', () => panel.locator('input[data-id=contrast]').uncheck());
    await app.page.waitForFunction(
        () => getComputedStyle(document.documentElement)
                  .getPropertyValue('--text')
                  .trim()
                  .toUpperCase() === '#888888');
    await app.screenshot('back-to-standard');
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

// The tutor in the high-contrast theme: an exercise answered wrong (right, wrong and other
// answers), a running test's progress, the finished test, the topic list with its scores and the
// scores chart; every text reaches 4.5:1 and every slot, bar and line 3:1.
async function tutorInHighContrast(t, app, folder) {
  const where = app.size.name;
  const checkTutor = async (what, frame) => {
    const m = await app.page.evaluate(measure, frame);
    const main = await app.page.evaluate(measure, 'main');
    const texts = [...m.texts, ...main.texts];
    const low = report(t, where, `tutor-${what}`, {texts, keys: [], marks: m.marks, body: m.body});
    const mark = m.marks.reduce((l, x) => (x.ratio < l.ratio ? x : l), {ratio: 99});
    t.check(m.texts.length > 0 && low.text.ratio >= 4.5,
            `${where}: tutor ${what}: every text reaches 4.5:1, lowest ${JSON.stringify(low.text)}`);
    t.check(mark.ratio >= 3, `${where}: tutor ${what}: every mark reaches 3:1, lowest ${JSON.stringify(mark)}`);
    return m;
  };
  await openTutor(app);
  await follow(app, 'TTRN');
  const [exercise] = storedExercises(folder, 'SIMPLIFY__EASY');
  await follow(app, `TTA__${(exercise.right + 1) % 4}`);
  await checkTutor('training', 'tutor-page');
  await app.screenshot('tutor-training-high-contrast');

  // A short test: QUAD_EQ at HARD takes five exercises; its progress after two answers.
  await chooseFromList(app, '#tutor-theme', 4);
  await chooseFromList(app, '#tutor-level', 2);
  await tutorDo(app, () => app.page.locator('#tutor-modes button').nth(1).click(), tutorAction('modus'));
  let answer;
  for (let i = 0; i < 5; ++i) {
    await follow(app, 'TTTN');
    answer = await follow(app, `TTA__${i % 4}`);
    if (i === 1) {
      const m = await checkTutor('test', 'tutor-page');
      t.check(m.marks.length >= 5, `${where}: the progress shows its slots (${m.marks.length})`);
      await app.screenshot('tutor-test-high-contrast');
    }
  }
  t.check(answer.tutor.complete !== null, `${where}: the test is finished`);
  await checkTutor('finished', 'tutor-finished');
  await tutorDo(app, () => app.page.keyboard.press('Escape'), tutorAction('closeComplete'));
  await tutorDo(app, () => app.page.locator('#tutor-theme').click(), tutorAction('themes'));
  await checkTutor('themes', 'tutor-page');
  await app.screenshot('tutor-themes-high-contrast');
  await tutorDo(app, () => app.page.keyboard.press('Escape'), tutorAction('closeList'));

  await tutorDo(app, () => app.page.locator('#tutor-modes button').nth(2).click(), tutorAction('modus'));
  const m = await checkTutor('scores', 'tutor-page');
  t.check(m.marks.some((x) => x.mark.startsWith('line')),
          `${where}: the scores show their chart ${JSON.stringify(m.marks.slice(0, 5))}`);
  await app.screenshot('tutor-scores-high-contrast');
  await tutorDo(app, () => app.page.locator('#tutor-done').click(), tutorAction('close'));
}

export default async function contrast(t) {
  for (const size of sizes) await session(t, size);
}
