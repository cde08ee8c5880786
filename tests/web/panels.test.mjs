// The panels around the page, measured in the phone and the tablet window: settings with every
// row once and its Done apart, popovers at their bar buttons, the definitions pop-over, the share
// panel with a plain-text mail and a saved page that carries its fonts, encyclopaedia links in a
// tab of their own, the new-document sheet, the bar's symbols and the documents list.
import {readFileSync} from 'node:fs';
import {join} from 'node:path';

import {documentsFolder, openApp, openDrawer, removeFolder, sizes, startServer} from './quillo_app.mjs';

const near = (a, b, tolerance = 1.5) => Math.abs(a - b) <= tolerance;
const centreX = (b) => b.x + b.width / 2;

// The panel hangs under its bar button: a little below it, its arrow under the button's middle,
// inside the window and far from filling it.
async function checkAnchored(t, app, buttonId, what) {
  const where = `${app.size.name} ${what}`;
  const button = await app.page.locator(`#${buttonId}`).boundingBox();
  const panel = await app.page.locator('#panel').boundingBox();
  const arrow = await app.page.locator('#panel-arrow').boundingBox();
  t.check(arrow !== null, `${where}: the popover has its arrow`);
  t.check(
      panel.y >= button.y + button.height && panel.y <= button.y + button.height + 14,
      `${where}: the popover hangs under its button (${JSON.stringify({button, panel})})`);
  if (arrow) {
    t.check(
        near(centreX(arrow), centreX(button)),
        `${where}: the arrow points at the button (${centreX(arrow)} / ${centreX(button)})`);
  }
  t.check(
      panel.x >= 0 && panel.x + panel.width <= app.size.width,
      `${where}: the popover is inside the window`);
  t.check(
      panel.width <= 400 && panel.height < app.size.height * 0.9,
      `${where}: a popover, not the whole window (${panel.width}x${panel.height})`);
}

async function checkFillsWindow(t, app, what) {
  const panel = await app.page.locator('#panel').boundingBox();
  t.check(
      panel.width === app.size.width && panel.height === app.size.height,
      `${app.size.name} ${what}: the whole window (${panel.width}x${panel.height})`);
  t.check(await app.page.locator('#panel-arrow').isHidden(), `${app.size.name} ${what}: no arrow`);
}

// Pages of the web are stood in for: this machine reaches none, and the tests need only the tab.
async function standInForTheWeb(app) {
  await app.page.context().route(
      /^https?:\/\/[^/]*(wikipedia\.org|example\.org)\//,
      (route) => route.fulfill({status: 200, contentType: 'text/plain', body: 'stand-in'}));
}

async function tabOpenedBy(app, doIt) {
  const [popup] = await Promise.all([app.page.context().waitForEvent('page'), doIt()]);
  await popup.waitForLoadState();
  const url = popup.url();
  await popup.close();
  return url;
}

// Done where there is one (a phone), else a tap beside the popover.
async function closePanel(app) {
  const done = app.page.locator('#panel button.done');
  if (await done.count()) {
    await done.click();
  } else {
    await app.page.mouse.click(5, app.size.height - 5);
  }
}

// A phone's sheet: the width of the window, at its bottom.
async function checkSheet(t, app, what) {
  const panel = await app.page.locator('#panel').boundingBox();
  t.check(
      near(panel.y + panel.height, app.size.height) && panel.width === app.size.width &&
          panel.height < app.size.height / 2,
      `${app.size.name} ${what}: a sheet at the bottom, ${JSON.stringify(panel)}`);
}

async function openSettings(app) {
  await app.perform('/api/nav', () => app.page.locator('#nav-settings').click());
  return app.page.locator('#panel');
}

// Every row once, and the rows that would lead nowhere only with their address.
async function settingsRows(t, size, env, withAddresses) {
  const where = `${size.name} ${withAddresses ? 'with' : 'without'} addresses`;
  const folder = documentsFolder(`panels-settings-${size.name}`);
  const server = await startServer(t, folder, {env});
  const app = await openApp(t, server, size);
  try {
    const panel = await openSettings(app);
    const shown = await panel.evaluate(
        (p) => ({
          labels:
              [...p.querySelectorAll('label')].map((l) => l.textContent.replace(/:.*/, '').trim()),
          buttons: [...p.querySelectorAll('button')].map((b) => b.textContent.trim()),
        }));
    const twice = shown.labels.filter((l) => shown.buttons.includes(l));
    t.check(twice.length === 0, `${where}: rows shown twice: ${twice}`);
    const counts = (text) => shown.buttons.filter((b) => b === text).length;
    for (const text of ['Write a review', 'Send feedback']) {
      t.check(
          counts(text) === (withAddresses ? 1 : 0),
          `${where}: "${text}" ${counts(text)} times in ${shown.buttons}`);
    }
    t.check(counts('Terms of use') === 1, `${where}: the terms of use once`);
    // Done is apart from the rows: never touching the last one.
    const done = await panel.locator('button', {hasText: 'Done'}).boundingBox();
    const last = await panel.locator('.row-button').last().boundingBox();
    const gap = Math.max(last.y - (done.y + done.height), done.y - (last.y + last.height));
    t.check(gap >= 8, `${where}: Done keeps ${gap} px from the last row`);
    await app.screenshot(withAddresses ? 'settings-addresses' : 'settings');
    if (size.tablet) {
      await checkAnchored(t, app, 'nav-settings', 'settings');
    } else {
      await checkFillsWindow(t, app, 'settings');
    }
    if (withAddresses) {
      await standInForTheWeb(app);
      const url = await tabOpenedBy(
          app,
          () => app.perform(
              '/api/settings', () => panel.locator('button', {hasText: 'Write a review'}).click()));
      t.check(
          url === 'https://review.example.org/quillo',
          `${where}: the review page opens in a tab, ${url}`);
    }
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

// The viewer: the tablet's 480 x 600 pop-over in the middle, the phone's whole window; disabled
// arrows look disabled; encyclopaedia links open a tab and the viewer keeps its page.
async function definitions(t, app) {
  const where = app.size.name;
  const answer = await app.perform('/api/nav', () => app.page.locator('#nav-help').click());
  t.check(answer.definitions !== undefined, `${where}: help opens the viewer`);
  const panel = app.page.locator('#panel');
  const frame = app.page.frameLocator('#panel iframe.definition');
  await frame.locator('a').first().waitFor();
  if (app.size.tablet) {
    const b = await panel.boundingBox();
    t.check(
        near(b.width, 480) && near(b.height, 600),
        `${where}: the definitions pop-over is 480x600, ${b.width}x${b.height}`);
    t.check(
        near(b.x, (app.size.width - 480) / 2) && near(b.y, (app.size.height - 600) / 2),
        `${where}: in the middle of the window, at ${b.x},${b.y}`);
  } else {
    await checkFillsWindow(t, app, 'definitions');
  }
  const arrows = () =>
      panel.locator('.tools button')
          .evaluateAll((buttons) => buttons.map((b) => ({
                                                  disabled: b.disabled,
                                                  opacity: Number(getComputedStyle(b).opacity),
                                                  color: getComputedStyle(b).color,
                                                })));
  let [back, forward, home] = await arrows();
  t.check(back.disabled && forward.disabled, `${where}: nothing to go back or forward to`);
  t.check(
      back.opacity < 0.7 && back.color !== home.color && forward.color !== home.color,
      `${where}: disabled arrows look disabled ${JSON.stringify([back, home])}`);
  await app.screenshot('help');

  // The first phrase link of the help page leads to a definition with its encyclopaedia link.
  await app.perform('/api/definitions', () => frame.locator('a[href^="D__"]').first().click());
  await frame.locator('a[href^="http"]').waitFor();
  [back, forward, home] = await arrows();
  t.check(
      !back.disabled && back.opacity === 1 && back.color === home.color,
      `${where}: back is offered and looks so ${JSON.stringify(back)}`);
  // The headline is bold in its own face, not smeared from the regular one.
  const bold = await app.page.evaluate(async () => {
    const doc = document.querySelector('#panel iframe.definition').contentDocument;
    await doc.fonts.ready;
    return [...doc.fonts]
        .filter((f) => /Heros/.test(f.family) && f.status === 'loaded')
        .map((f) => f.weight);
  });
  t.check(
      bold.includes('bold') || bold.includes('700'), `${where}: the bold face is loaded, ${bold}`);
  await app.screenshot('definition');

  const wiki = frame.locator('a[href^="http"]').first();
  const href = await wiki.getAttribute('href');
  const before = await app.page.locator('#panel iframe.definition').getAttribute('src');
  await standInForTheWeb(app);
  let visited = null;
  const url = await tabOpenedBy(app, async () => {
    visited = await app.perform('/api/definitions', () => wiki.click());
  });
  t.check(url === href, `${where}: the encyclopaedia opens in a tab, ${url} for ${href}`);
  t.check(visited.openUrl === undefined, `${where}: the server opens nothing a second time`);
  const after = await app.page.locator('#panel iframe.definition').getAttribute('src');
  t.check(
      after === before || after.startsWith('/definition'),
      `${where}: the viewer keeps its page (${before} -> ${after})`);
  await closePanel(app);
}

// The mail is plain text with the bare link; the saved page carries every font it names.
async function share(t, app) {
  const where = app.size.name;
  const answer = await app.perform('/api/nav', () => app.page.locator('#nav-share').click());
  const body = decodeURIComponent(answer.share.mailUrl.split('&body=')[1] ?? '');
  t.check(!/[<>]/.test(body), `${where}: the mail body has no markup: ${body}`);
  t.check(
      /\r\n\r\n/.test(body) && /quillo:\/\/\?term=/.test(body),
      `${where}: message, empty line, the link: ${JSON.stringify(body)}`);
  if (app.size.tablet) {
    await checkAnchored(t, app, 'nav-share', 'share');
  } else {
    await checkSheet(t, app, 'share');
  }
  await app.screenshot('share');
  const [download] = await Promise.all([
    app.page.waitForEvent('download'),
    app.page.locator('#panel a.save').click(),
  ]);
  // Kept with the test output, under the name the browser suggests.
  const file = join(t.out, `${where}-${download.suggestedFilename()}`);
  await download.saveAs(file);
  const saved = readFileSync(file, 'utf8');
  t.check(!saved.includes('url(\'fonts/'), `${where}: the saved page needs no fonts folder`);
  const faces = saved.match(/@font-face/g)?.length ?? 0;
  const embedded =
      saved.match(/src:url\('data:font\/(otf|ttf);base64,[A-Za-z0-9+/=]+'\)/g)?.length ?? 0;
  t.check(
      faces >= 5 && embedded === faces,
      `${where}: ${embedded} of ${faces} faces are in the saved page`);
  t.check(/font-weight:bold;\s*src:url\('data:/.test(saved), `${where}: the bold face is declared`);
  // Opened from the file alone, the page draws in its own faces.
  const viewer = await app.page.context().newPage();
  await viewer.goto(`file://${file}`);
  const loaded = await viewer.evaluate(async () => {
    await document.fonts.ready;
    return [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family);
  });
  t.check(
      loaded.some((f) => /Termes/.test(f)) && loaded.some((f) => /Heros/.test(f)),
      `${where}: the saved page loads its fonts from itself: ${loaded}`);
  await viewer.close();
  await closePanel(app);
}

// The sheet of the add button: at the button on a tablet, at the bottom of a phone, each choice
// on one line.
async function newDocumentSheet(t, app) {
  const where = app.size.name;
  const answer = await app.perform('/api/nav', () => app.page.locator('#nav-add').click());
  t.check(answer.choiceSheet !== undefined, `${where}: the add button offers its choices`);
  const buttons =
      await app.page.locator('#panel button')
          .evaluateAll(
              (all) => all.map((b) => ({
                                 height: b.getBoundingClientRect().height,
                                 cut: b.scrollWidth > b.clientWidth,
                                 lineHeight: parseFloat(getComputedStyle(b).lineHeight) || 20,
                               })));
  for (const b of buttons) {
    t.check(
        !b.cut && b.height < 2 * b.lineHeight + 16,
        `${where}: a choice on one line ${JSON.stringify(b)}`);
  }
  if (app.size.tablet) {
    await checkAnchored(t, app, 'nav-add', 'new document');
  } else {
    await checkSheet(t, app, 'new document');
  }
  await app.screenshot('new-document');
  await app.perform('/api/nav', () => app.page.locator('#panel button').last().click());
}

// One family of symbols: each bar button holds one drawn symbol, all of one size.
async function barSymbols(t, app) {
  const symbols = await app.page.locator('#bar button').evaluateAll((all) => all.map((b) => {
    const svg = b.querySelector('svg');
    const box = svg ? svg.getBoundingClientRect() : null;
    return {id: b.id, text: b.textContent.trim(), width: box?.width, height: box?.height};
  }));
  const first = symbols[0];
  for (const s of symbols) {
    t.check(
        s.width !== undefined && s.text === '' && s.width === first.width &&
            s.height === first.height,
        `${app.size.name}: ${s.id} is a drawn symbol of the family ${JSON.stringify(s)}`);
  }
}

// Rows: a short formula sits in the middle of its row; a long one stops before the row's buttons
// and ends in an ellipsis.
async function documentRows(t, app) {
  const where = app.size.name;
  const long = Array.from({length: 40}, (_, i) => i + 1).join('+');
  for (const text of ['x+1', long, '2*x']) {
    await openDrawer(app);
    await app.perform(
        '/api/documents', () => app.page.locator('#documents > button').last().click());
    await app.type(text);
  }
  await openDrawer(app);
  await app.perform(
      '/api/documents', () => app.page.locator('#documents .buttons button').first().click());
  await app.page.waitForTimeout(50);
  const rows = await app.page.locator('#documents .row').evaluateAll((all) => all.map((row) => {
    const r = row.getBoundingClientRect();
    const svg = row.querySelector('svg').getBoundingClientRect();
    const box = row.querySelector('.formula-box');
    const buttons = [...row.querySelectorAll('button')].map((b) => b.getBoundingClientRect().left);
    return {
      rowMiddle: r.top + r.height / 2,
      formulaMiddle: svg.top + svg.height / 2,
      rowHeight: r.height,
      formulaHeight: svg.height,
      boxRight: box.getBoundingClientRect().right,
      firstButton: Math.min(...buttons),
      cut: box.classList.contains('cut'),
      ellipsis: getComputedStyle(box, '::after').content,
    };
  }));
  t.check(rows.length === 4, `${where}: four rows, ${rows.length}`);
  rows.forEach((row, i) => {
    t.check(
        row.boxRight <= row.firstButton, `${where}: row ${i}: the formula ends before the buttons`);
    if (row.formulaHeight < 44) {
      t.check(
          near(row.formulaMiddle, row.rowMiddle, 2),
          `${where}: row ${i}: the formula in the middle of its row ${JSON.stringify(row)}`);
    }
  });
  const cut = rows.filter((r) => r.cut);
  t.check(
      cut.length === 1 && cut[0].ellipsis.includes('\u2026'),
      `${where}: only the long formula ends in an ellipsis ${JSON.stringify(rows)}`);
  await app.screenshot('documents-editing');
  await app.perform(
      '/api/documents', () => app.page.locator('#documents .buttons button').first().click());
  await app.page.mouse.click(app.size.width - 5, app.size.height / 2);
}

async function session(t, size) {
  const folder = documentsFolder(`panels-${size.name}`);
  const server = await startServer(t, folder);
  const app = await openApp(t, server, size);
  try {
    await barSymbols(t, app);
    await app.type('3*x+5*x');
    await app.follow('P__NORMALIZE');
    await newDocumentSheet(t, app);
    await share(t, app);
    await definitions(t, app);
    await documentRows(t, app);
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

export default async function panels(t) {
  for (const size of sizes) {
    await settingsRows(t, size, {QUILLO_FEEDBACK_ADDRESS: '', QUILLO_REVIEW_ADDRESS: ''}, false);
    await settingsRows(
        t, size, {
          QUILLO_FEEDBACK_ADDRESS: 'team@example.org',
          QUILLO_REVIEW_ADDRESS: 'https://review.example.org/quillo',
        },
        true);
    await session(t, size);
  }
}
