// Keyboard-only use in the phone, landscape-phone and desktop windows: typing a term with
// function names, pressing on-screen keys with Tab, the arrows and Enter, applying a rule from a
// focused link, working a link with Space, and every panel, the drawer, the graph and the tutor
// opened from the bar keep the focus inside until Escape gives it back to the button that opened
// them.
import {documentsFolder, keyboardSettled, landscapePhone, openApp, removeFolder, sizes,
  startServer} from './quillo_app.mjs';

const windows = [
  {...sizes[0], touch: true},
  {...landscapePhone, touch: true},
  {...sizes[1], name: 'desktop', touch: false},
];

// Where the focus is: the element, and inside a frame the link that has it.
async function focused(app) {
  return app.page.evaluate(() => {
    const a = document.activeElement;
    const f = {
      id: a ? a.id : '',
      tag: a ? a.tagName : '',
      code: a && a.dataset ? a.dataset.code || null : null,
      row: Boolean(a && a.classList && a.classList.contains('row')),
      inPanel: Boolean(a && a.closest && a.closest('#panel')),
      inDrawer: Boolean(a && a.closest && a.closest('#documents')),
      inGraph: Boolean(a && a.closest && a.closest('#graph')),
      inTutor: Boolean(a && a.closest && a.closest('#tutor')),
      href: null,
    };
    if (a && a.tagName === 'IFRAME' && a.contentDocument) {
      const inner = a.contentDocument.activeElement;
      f.href = inner && inner.getAttribute ?
          inner.getAttribute('href') || inner.getAttributeNS('http://www.w3.org/1999/xlink', 'href') :
          null;
    }
    return f;
  });
}

// Tab (or Shift-Tab) until the focus is where `wanted` says; null when it never gets there.
async function tabTo(app, wanted, {back = false, limit = 90} = {}) {
  for (let i = 0; i < limit; ++i) {
    await app.page.keyboard.press(back ? 'Shift+Tab' : 'Tab');
    const f = await focused(app);
    if (wanted(f)) return f;
  }
  return null;
}

// Opened by Enter on its bar button, the screen keeps the focus through 25 Tabs and closes on
// Escape, giving the focus back to the button.
async function panelByKeyboard(t, app, id, path, inside, name) {
  const where = `${app.size.name}: ${name}`;
  const reached = await tabTo(app, (f) => f.id === id);
  t.check(reached !== null, `${where}: Tab reaches #${id}`);
  if (!reached) return;
  await app.perform(path, () => app.page.keyboard.press('Enter'));
  await app.page.waitForFunction(() => !document.getElementById('panel').hidden ||
      !document.getElementById('documents').hidden || !document.getElementById('graph').hidden ||
      !document.getElementById('tutor').hidden);
  // The focus moves in once the screen is drawn.
  await app.page.waitForTimeout(50);
  let f = await focused(app);
  t.check(inside(f), `${where}: the focus moved in, ${JSON.stringify(f)}`);
  await app.screenshot(`${name}-open`);
  for (let i = 0; i < 25; ++i) {
    await app.page.keyboard.press(i % 5 === 4 ? 'Shift+Tab' : 'Tab');
    f = await focused(app);
    if (!inside(f)) {
      t.check(false, `${where}: Tab ${i + 1} left the screen for ${JSON.stringify(f)}`);
      break;
    }
  }
  await app.page.keyboard.press('Escape');
  await app.page.waitForFunction(() => document.getElementById('panel').hidden &&
      document.getElementById('documents').hidden && document.getElementById('graph').hidden &&
      document.getElementById('tutor').hidden);
  f = await focused(app);
  t.check(f.id === id, `${where}: Escape gives the focus back to #${id}, not ${JSON.stringify(f)}`);
}

async function session(t, size) {
  const where = size.name;
  const folder = documentsFolder(`keyboard-only-${where}`);
  const server = await startServer(t, folder);
  const app = await openApp(t, server, size, {touch: size.touch});
  try {
    // The line takes the focus, and function names typed there become functions.
    t.check((await tabTo(app, (f) => f.id === 'line-field')) !== null, `${where}: Tab reaches the line`);
    for (const [typed, term] of [['2sinx', '2*#si(x)'], ['sqrt9', '#sq(9)'], ['r4+lg1', '#sq(4+#lg(1))'],
                                 ['ln1+cos0-tan0', '#ln(1+#co(0-#ta(0)))']]) {
      await app.page.keyboard.press('Escape');
      await app.page.keyboard.type(typed, {delay: 10});
      await keyboardSettled(app);
      t.check(await app.lineTerm() === term, `${where}: "${typed}" typed ${await app.lineTerm()}, not ${term}`);
    }
    await app.screenshot('functions-typed');
    await app.page.keyboard.press('Escape');
    await app.page.keyboard.type('x+1=3', {delay: 10});
    // Enter on the line hands the row over at once.
    await app.perform('/api/handover', () => app.page.keyboard.press('Enter'),
                      (request) => request.postDataJSON().now === true);
    t.check(await app.firstMember() === 'x+1=3', `${where}: the page shows ${await app.firstMember()}`);

    // From the line Tab goes on to the keys; the arrows move between them and Enter presses one.
    const key = await tabTo(app, (f) => f.code !== null);
    t.check(key !== null && key.code === '407', `${where}: Tab after the line is on the key 7, ${JSON.stringify(key)}`);
    await app.page.keyboard.press('ArrowRight');
    t.check((await focused(app)).code === '408', `${where}: → goes to the key 8`);
    await app.page.keyboard.press('Enter');
    await keyboardSettled(app);
    t.check(await app.lineTerm() === 'x+1=38', `${where}: Enter on the key 8 typed ${await app.lineTerm()}`);
    await app.page.keyboard.press(' ');
    await keyboardSettled(app);
    t.check(await app.lineTerm() === 'x+1=388', `${where}: Space on the key 8 typed ${await app.lineTerm()}`);
    await app.screenshot('key-focused');
    // Typing still goes to the line while a key has the focus; Enter there is the key's.
    await app.page.keyboard.press('Backspace');
    await app.page.keyboard.press('Backspace');
    await keyboardSettled(app);
    t.check(await app.lineTerm() === 'x+1=3', `${where}: Backspace left ${await app.lineTerm()}`);

    // A recommendation link of the page, reached with Tab and worked with Enter.
    const solve = await tabTo(app, (f) => f.href === 'P__SOLVE_EQ');
    t.check(solve !== null, `${where}: Tab reaches the link P__SOLVE_EQ`);
    if (solve) {
      await app.perform('/api/link', () => app.page.keyboard.press('Enter'),
                        (request) => request.postDataJSON().code === 'P__SOLVE_EQ');
      t.check((await app.hrefs('SX__')).length > 0, `${where}: Enter on the link solved the equation`);
      await app.screenshot('solved-by-keyboard');
    }
    // Space works a link as Enter does.
    const fold = await tabTo(app, (f) => f.href !== null && f.href.startsWith('SF__'));
    t.check(fold !== null, `${where}: Tab reaches a fold link`);
    if (fold) {
      await app.perform('/api/link', () => app.page.keyboard.press(' '),
                        (request) => request.postDataJSON().code === fold.href);
    }

    // Every screen of the bar.
    await panelByKeyboard(t, app, 'nav-settings', '/api/nav', (f) => f.inPanel, 'settings');
    await panelByKeyboard(t, app, 'nav-help', '/api/nav', (f) => f.inPanel, 'help');
    await panelByKeyboard(t, app, 'nav-share', '/api/nav', (f) => f.inPanel, 'share');
    await panelByKeyboard(t, app, 'nav-documents', '/api/nav', (f) => f.inDrawer, 'documents');
    await panelByKeyboard(t, app, 'nav-graph', '/api/graph', (f) => f.inGraph, 'graph');
    await panelByKeyboard(t, app, 'nav-tutor', '/api/nav', (f) => f.inTutor, 'tutor');

    // A document row is chosen with Enter: the drawer closes on the chosen document.
    await tabTo(app, (f) => f.id === 'nav-documents');
    await app.perform('/api/nav', () => app.page.keyboard.press('Enter'));
    const row = await tabTo(app, (f) => f.row, {limit: 10});
    t.check(row !== null, `${where}: Tab reaches a document row`);
    if (row) {
      await app.perform('/api/documents', () => app.page.keyboard.press('Enter'));
      t.check(await app.page.locator('#documents').isHidden(), `${where}: the chosen row closed the drawer`);
    }
    await app.screenshot('row-chosen');
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

export default async function keyboardOnly(t) {
  for (const size of windows) await session(t, size);
}
