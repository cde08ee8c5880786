// The high-contrast theme as the browser draws it, in the phone and the tablet window: every
// text of the bar, the panels, the keys and the page reaches 4.5:1 against what it sits on, and
// every key 3:1 against the keyboard; the product's own colours stay the default. The setting
// is stored: after a restart the theme is still on.
import {documentsFolder, openApp, removeFolder, sizes, startServer} from './quillo_app.mjs';

// Runs in the page: the contrast of every text (HTML and SVG) of the main document or of the
// solution page in its frame ("page"), and of every key.
function measure(which) {
  const doc = which === 'page' ? document.getElementById('page').contentDocument : document;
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
    const under = background(svg ? e.closest('div, body') : e);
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
  return {texts, keys, body: view.getComputedStyle(doc.body).color};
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

export default async function contrast(t) {
  for (const size of sizes) await session(t, size);
}
