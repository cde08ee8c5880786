// The documents drawer in both window sizes: adding documents (from the drawer and from the bar),
// switching between them, and moving and deleting them in edit mode; a long list comes a window
// of rows at a time as it is scrolled.
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';

import {closeDrawer, documentRows, documentsFolder, openApp, openDrawer, removeFolder, sizes, startServer,} from './quillo_app.mjs';

// A click on a drawer's button, waiting for the list's answer.
// "+" is the drawn symbol of the bar's family; the other buttons by their text.
async function drawerButton(app, name, nth = 0) {
  const button = name === '+' ? app.page.locator('#documents > button.icon-button') :
                                app.page.locator('#documents button', {hasText: name});
  return app.perform('/api/documents', () => button.nth(nth).click());
}

async function session(t, size) {
  const where = size.name;
  const folder = documentsFolder(`documents-${where}`);
  const server = await startServer(t, folder);
  const app = await openApp(t, server, size);
  const drawer = app.page.locator('#documents');
  try {
    await app.type('x+1');
    let rows = await openDrawer(app);
    t.check(rows.length === 1 && rows[0] === 'x+1', `${where}: first list ${rows}`);
    await app.screenshot('drawer-one');

    // The drawer's "+" starts an empty document and slides the drawer away.
    let answer = await drawerButton(app, '+');
    t.check(await drawer.isHidden(), `${where}: adding closes the drawer`);
    t.check(
        answer.page !== undefined && (await app.hrefs('P__')).length === 0,
        `${where}: the new document is empty`);
    t.check(await app.lineTerm() === '▯', `${where}: the field is empty`);
    await app.type('2+3');
    await app.follow('P__CALCULATE');
    await app.screenshot('added-from-drawer');

    // The bar's "+" on a solved document asks first; its first choice is an empty document.
    await app.perform('/api/nav', () => app.page.locator('#nav-add').click());
    const choices = app.page.locator('#panel .buttons button');
    t.check(
        await choices.count() === 3,
        `${where}: the add sheet has ${await choices.count()} choices`);
    await app.screenshot('add-sheet');
    await app.perform('/api/nav', () => choices.nth(0).click());
    t.check(
        (await app.hrefs('SX__')).length === 0, `${where}: the bar's add starts a new document`);
    await app.type('3*y');

    rows = await openDrawer(app);
    t.check(
        JSON.stringify(rows) === JSON.stringify(['3y', '2+3', 'x+1']),
        `${where}: newest first, ${rows}`);
    await app.screenshot('drawer-three');

    // Switching: a row makes its document current and closes the drawer.
    await app.perform('/api/documents', () => drawer.locator('.row').nth(2).click());
    t.check(await drawer.isHidden(), `${where}: choosing a document closes the drawer`);
    t.check(await app.firstMember() === 'x+1', `${where}: switched to ${await app.firstMember()}`);
    t.check(
        await app.lineTerm() === 'x+1',
        `${where}: the field shows the switched document`);
    await app.screenshot('switched');

    // The chosen document is the newest now.
    rows = await openDrawer(app);
    t.check(
        JSON.stringify(rows) === JSON.stringify(['x+1', '3y', '2+3']),
        `${where}: the chosen document comes first, ${rows}`);

    // Edit mode: every row can be deleted, every row but the first moved up.
    answer = await drawerButton(app, 'Edit');
    t.check(answer.documents?.editing === true, `${where}: Edit starts edit mode`);
    const rowsShown = drawer.locator('.row');
    t.check(
        await rowsShown.nth(0).locator('button').count() === 1 &&
            await rowsShown.nth(2).locator('button').count() === 2,
        `${where}: edit mode shows delete and move buttons`);
    // They are in sight: the drawer is wide enough for formula and buttons.
    const drawerBox = await drawer.boundingBox();
    for (const control of await drawer.locator('.row button').all()) {
      const box = await control.boundingBox();
      t.check(
          box.x >= drawerBox.x && box.x + box.width <= drawerBox.x + drawerBox.width,
          `${where}: row button at ${JSON.stringify(box)} is outside the drawer ${
              JSON.stringify(drawerBox)}`);
    }
    t.check(
        Math.round(drawerBox.width) === (size.tablet ? 550 : 280),
        `${where}: the drawer is ${drawerBox.width} wide`);
    await app.screenshot('edit-mode');

    await app.perform(
        '/api/documents', () => rowsShown.nth(2).locator('button', {hasText: '▲'}).click());
    rows = await documentRows(app);
    t.check(
        JSON.stringify(rows) === JSON.stringify(['x+1', '2+3', '3y']), `${where}: moved, ${rows}`);
    await app.screenshot('moved');

    await app.perform(
        '/api/documents', () => rowsShown.nth(2).locator('button', {hasText: 'Delete'}).click());
    rows = await documentRows(app);
    t.check(JSON.stringify(rows) === JSON.stringify(['x+1', '2+3']), `${where}: deleted, ${rows}`);
    await app.screenshot('deleted');

    // Deleting the current document leaves another one current.
    await app.perform(
        '/api/documents', () => rowsShown.nth(0).locator('button', {hasText: 'Delete'}).click());
    rows = await documentRows(app);
    t.check(JSON.stringify(rows) === JSON.stringify(['2+3']), `${where}: deleted current, ${rows}`);
    answer = await drawerButton(app, 'Done');
    t.check(answer.documents?.editing === false, `${where}: Done ends edit mode`);
    await closeDrawer(app);
    t.check(await drawer.isHidden(), `${where}: a tap beside the drawer closes it`);
    t.check(
        (await app.firstMember()).startsWith('2+3'),
        `${where}: current is ${await app.firstMember()}`);
    await app.screenshot('closed');
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

// The text of the document i of a long list: every third one a fraction, taller than a row.
const longText = (i) => (i % 3 === 1 ? `1/(x+${i + 1})` : `x+${i + 1}`);

// The stored form of the documents 0 (the oldest) to count - 1, as the documents file holds it.
function documentsFile(t, count) {
  const models = [];
  for (let i = 0; i < count; ++i) {
    const model = t.run(['model', longText(i)]);
    if (model.status !== 0) throw new Error(`quillo model ${longText(i)}: ${model.stderr}`);
    models.push(model.stdout.trim());
  }
  return models.join('\n');
}

const isRowsCall = (request) => new URL(request.url()).pathname === '/api/documents' &&
    request.postDataJSON().action === 'rows';

// The drawer's own request for rows, and its answer.
const rowsAsked = (app) => app.page.waitForRequest(isRowsCall);
const rowsAnswer = (app) => app.page.waitForResponse((r) => isRowsCall(r.request()));

// The formula of a row once it is drawn.
async function rowFormula(app, row) {
  const svg = app.page.locator(`#documents .row[data-row="${row}"] svg`).first();
  return (await svg.textContent()).replace(/\s+/g, '');
}

// The first row in sight, partly or whole, and where its top is in the window.
async function firstInSight(app) {
  return app.page.evaluate(() => {
    const drawer = document.getElementById('documents');
    const top = drawer.getBoundingClientRect().top;
    const row = [...drawer.querySelectorAll('.row')].find(
        (r) => r.getBoundingClientRect().bottom > top);
    return {row: Number(row.dataset.row), top: row.getBoundingClientRect().top};
  });
}

async function longList(t, size, file, count) {
  const where = `${size.name}, ${count} documents`;
  const folder = documentsFolder(`documents-long-${size.name}`);
  writeFileSync(join(folder, 'MODELS.xml'), file);
  const server = await startServer(t, folder);
  const app = await openApp(t, server, size);
  const drawer = app.page.locator('#documents');
  try {
    const answer = await app.perform('/api/nav', () => app.page.locator('#nav-documents').click());
    const list = answer.documents;
    t.check(
        list.total === count && list.first === 0 && list.rows.length < count,
        `${where}: the drawer's answer has ${list.rows.length} rows from ${list.first} of ${
            list.total}`);
    t.check(
        list.rows.some((row) => row.height > list.rowHeight),
        `${where}: some rows are taller than a row not drawn yet`);
    t.check(await rowFormula(app, 0) === `x+${count}`, `${where}: the newest comes first`);
    // Every row has its place, drawn or not; far below the sight none is in the drawer yet.
    const height = await drawer.evaluate((d) => d.scrollHeight);
    t.check(height >= count * list.rowHeight, `${where}: the list is ${height} high`);
    t.check(
        await drawer.locator('.row').count() < count &&
            await drawer.locator(`.row[data-row="${count - 1}"]`).count() === 0,
        `${where}: only the rows around the sight are in the drawer`);
    await app.screenshot('long-list-top');

    // Scrolled to the end, the rows there are asked for and drawn; those at the top go.
    const rows = rowsAnswer(app);
    await drawer.evaluate((d) => {
      d.scrollTop = d.scrollHeight;
    });
    const more = await (await rows).json();
    t.check(
        more.documents?.rowsOnly === true && more.documents.first + more.documents.rows.length ===
            count,
        `${where}: the rows asked for end at ${more.documents?.first} + ${
            more.documents?.rows.length}`);
    t.check(await rowFormula(app, count - 1) === 'x+1', `${where}: the oldest is at the end`);
    t.check(
        await drawer.locator('.row[data-row="0"]').count() === 0,
        `${where}: the top rows left the drawer`);
    await app.screenshot('long-list-end');

    // Scrolled up into rows not drawn yet, the rows in sight stay in place when the taller
    // rows above them come. Their answer waits until the test has seen where they are.
    let release;
    const held = new Promise((resolve) => {
      release = resolve;
    });
    await app.page.route('**/api/documents', async (route) => {
      if (isRowsCall(route.request())) await held;
      await route.continue();
    });
    const asked = rowsAsked(app);
    await drawer.evaluate((d) => {
      d.scrollTop -= 2 * d.clientHeight;
    });
    await asked;
    const waiting = await firstInSight(app);
    const answered = rowsAnswer(app);
    release();
    await answered;
    await rowFormula(app, waiting.row);
    const drawn = await firstInSight(app);
    t.check(
        drawn.row === waiting.row && Math.abs(drawn.top - waiting.top) < 1,
        `${where}: row ${waiting.row} in sight at ${waiting.top} moved to row ${drawn.row} at ${
            drawn.top}`);
    await app.page.unroute('**/api/documents');
    await app.screenshot('long-list-scrolled-up');

    // A row is chosen as any other.
    const chosen = await rowFormula(app, waiting.row);
    await app.perform(
        '/api/documents', () => drawer.locator(`.row[data-row="${waiting.row}"]`).click(),
        (request) => request.postDataJSON().action === 'select');
    t.check(await drawer.isHidden(), `${where}: choosing a document closes the drawer`);
    t.check(
        await app.firstMember() === chosen,
        `${where}: switched to ${await app.firstMember()}, not ${chosen}`);
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

export default async function documents(t) {
  for (const size of sizes) await session(t, size);
  const count = 150;
  const file = documentsFile(t, count);
  for (const size of sizes) await longList(t, size, file, count);
}
