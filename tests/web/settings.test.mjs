// The settings in both window sizes: decimals, language and text size change the page at once,
// and after a restart of the server on the same documents folder every document and every
// setting is there again.
import {closeDrawer, documentsFolder, openApp, openDrawer, removeFolder, sizes, startServer,} from './quillo_app.mjs';

// The font size of the page's formulas, in pixels.
async function formulaSize(app) {
  return app.page.evaluate(() => {
    const doc = document.getElementById('page').contentDocument;
    return parseFloat(getComputedStyle(doc.querySelector('._formula')).fontSize);
  });
}

async function openSettings(app) {
  await app.perform('/api/nav', () => app.page.locator('#nav-settings').click());
  return app.page.locator('#panel');
}

// What the settings panel shows: title, labels, slider positions and the active language.
async function settingsShown(panel) {
  return {
    title: await panel.locator('h2').textContent(),
    labels: await panel.locator('label').allTextContents(),
    decimals: await panel.locator('input[data-id=decimals]').inputValue(),
    fontSize: await panel.locator('input[data-id=fontSize]').inputValue(),
    activeFlags: await panel.locator('.flags button:not(.dim)').count(),
    german:
        await panel.locator('.flags button').nth(1).evaluate((b) => !b.classList.contains('dim')),
  };
}

async function slide(app, panel, id, value) {
  return app.perform(
      '/api/settings', () => panel.locator(`input[data-id=${id}]`).fill(String(value)));
}

async function session(t, size) {
  const where = size.name;
  const folder = documentsFolder(`settings-${where}`);
  let server = await startServer(t, folder);
  let app = await openApp(t, server, size);
  let before;
  try {
    await app.type('1/3');
    await app.follow('P__CALCULATE');
    t.check((await app.pageText()).includes('0 . 3 3 '), `${where}: two decimals at first`);
    const smallSize = await formulaSize(app);

    let panel = await openSettings(app);
    let shown = await settingsShown(panel);
    t.check(
        shown.title === 'Settings' && shown.decimals === '2' && shown.activeFlags === 1,
        `${where}: settings at first ${JSON.stringify(shown)}`);
    const languages = await panel.locator('.flags button').allTextContents();
    t.check(
        JSON.stringify(languages) === JSON.stringify(['English', 'Deutsch', 'Français', 'Español']),
        `${where}: languages offered ${languages}`);
    await app.screenshot('settings');

    await slide(app, panel, 'decimals', 4);
    t.check(
        (await app.pageText()).includes('0 . 3 3 3 3 '),
        `${where}: four decimals on the page, ${await app.pageText()}`);
    t.check(
        (await panel.locator('label').first().textContent()) === 'Decimal places: 4',
        `${where}: the label reads ${await panel.locator('label').first().textContent()}`);
    await app.screenshot('decimals');

    await slide(app, panel, 'fontSize', 4);
    const largeSize = await formulaSize(app);
    t.check(largeSize > smallSize, `${where}: text size ${smallSize} became ${largeSize}`);
    await app.screenshot('text-size');

    await app.perform('/api/settings', () => panel.locator('.flags button').nth(1).click());
    shown = await settingsShown(panel);
    t.check(
        shown.title === 'Einstellungen' && shown.german && shown.activeFlags === 1,
        `${where}: settings in German ${JSON.stringify(shown)}`);
    t.check(
        (await app.pageText()).includes('Ausrechnen'),
        `${where}: the page speaks German, ${await app.pageText()}`);
    await app.screenshot('language');
    await app.perform('/api/settings', () => panel.locator('button', {hasText: 'Fertig'}).click());
    t.check(await panel.isHidden(), `${where}: Done closes the settings`);

    // A second document, so that the restart has a list to bring back.
    await openDrawer(app);
    await app.perform(
        '/api/documents', () => app.page.locator('#documents > button').last().click());
    await app.type('2*x');
    const rowsBefore = await openDrawer(app);
    await closeDrawer(app);
    before = {rows: rowsBefore, settings: await settingsShown(await openSettings(app))};
    t.check(before.rows.length === 2, `${where}: two documents before the restart, ${before.rows}`);
    await app.screenshot('before-restart');
  } finally {
    await app.close();
    await server.stop();
  }

  server = await startServer(t, folder);
  app = await openApp(t, server, size);
  try {
    t.check(
        await app.firstMember() === '2x', `${where}: after the restart ${await app.firstMember()}`);
    const rows = await openDrawer(app);
    t.check(
        JSON.stringify(rows) === JSON.stringify(before.rows),
        `${where}: documents after the restart ${rows}, before ${before.rows}`);
    await app.screenshot('restarted-documents');

    await app.perform('/api/documents', () => app.page.locator('#documents .row').nth(1).click());
    t.check(
        (await app.pageText()).includes('0 . 3 3 3 3 '),
        `${where}: the first document with four decimals, ${await app.pageText()}`);
    const panel = await openSettings(app);
    const shown = await settingsShown(panel);
    t.check(
        JSON.stringify(shown) === JSON.stringify(before.settings),
        `${where}: settings after the restart ${JSON.stringify(shown)}, before ${
            JSON.stringify(before.settings)}`);
    await app.screenshot('restarted-settings');
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

export default async function settings(t) {
  for (const size of sizes) await session(t, size);
}
