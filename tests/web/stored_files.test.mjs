// The banner about the stored files in both window sizes: a damaged documents file is named
// with what was kept and where the original is, a save that fails (a full disk, a data folder
// that cannot be written) shows until the documents are written again.
import {existsSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';

import {documentsFolder, openApp, removeFolder, sizes, startServer} from './quillo_app.mjs';

// Logged by the file layer and by serve's start check.
const kExpectedErrors = /^(IO: |quillo: cannot write to the data directory )/;

async function bannerLines(app) {
  return app.page.evaluate(
      () => [...document.querySelectorAll('#banner .line')].map(
          (line) => ({
            id: line.dataset.id,
            kind: line.classList.contains('error') ? 'error' : 'warning',
            text: line.querySelector('span').textContent,
            button: line.querySelector('button')?.textContent ?? null,
          })));
}

async function bannerShown(app) { return app.page.locator('#banner').isVisible(); }

// The banner may come with the next poll; it comes within a second.
async function waitForBanner(app, shown, timeout) {
  await app.page.waitForFunction(
      (want) => !document.getElementById('banner').hidden === want, shown, {timeout});
}

function storedDocuments(folder) {
  const file = join(folder, 'MODELS.xml');
  return existsSync(file) ? readFileSync(file, 'utf8') : '';
}

async function damagedFile(t, size) {
  const where = size.name;
  const folder = documentsFolder(`stored-damaged-${where}`);
  const entries = ['1+2', '3*x'].map((term) => t.run(['model', term]).stdout.trimEnd());
  const damaged = `${entries.join('\n')}\n<model>\n\t<term>7+`;
  writeFileSync(join(folder, 'MODELS.xml'), damaged);
  const server = await startServer(t, folder, {expectedErrors: kExpectedErrors});
  const app = await openApp(t, server, size);
  try {
    t.check(await bannerShown(app), `${where}: a damaged file shows the banner`);
    const lines = await bannerLines(app);
    const line = lines[0] ?? {text: ''};
    const aside = /kept as (\S+MODELS\.damaged-\d{8}-\d{6}\.xml)\./.exec(line.text)?.[1];
    t.check(
        lines.length === 1 && line.kind === 'warning' && line.button === 'OK' &&
            line.text.includes('Documents kept: 2.') && aside,
        `${where}: banner ${JSON.stringify(lines)}`);
    if (aside) {
      t.check(readFileSync(aside, 'utf8') === damaged, `${where}: the original is kept`);
    }
    await app.screenshot('damaged');

    await app.perform('/api/banner', () => app.page.locator('#banner button').click());
    t.check(!(await bannerShown(app)), `${where}: OK closes the line`);
    await app.screenshot('damaged-closed');
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

async function diskFull(t, size) {
  const where = size.name;
  const folder = documentsFolder(`stored-full-${where}`);
  const faults = join(t.out, `faults-${where}`);
  rmSync(faults, {force: true});
  const server = await startServer(
      t, folder, {env: {QUILLO_TEST_FAULTS: faults}, expectedErrors: kExpectedErrors});
  const app = await openApp(t, server, size);
  try {
    t.check(!(await bannerShown(app)), `${where}: no banner while saving works`);
    writeFileSync(faults, 'write ENOSPC\n');
    // The edit is saved two seconds after the hand-over; that save fails.
    const handedOver = Date.now();
    await app.type('2+3');
    await waitForBanner(app, true, 3500);
    const lines = await bannerLines(app);
    t.check(
        lines.length === 1 && lines[0].kind === 'error' && lines[0].button === null &&
            lines[0].text.startsWith('Your changes could not be saved: the disk is full.'),
        `${where}: banner ${JSON.stringify(lines)} after ${Date.now() - handedOver} ms`);
    t.check(!storedDocuments(folder).includes('2+3'), `${where}: nothing was written`);
    await app.screenshot('disk-full');
    // It stays while the disk is full.
    await app.page.waitForTimeout(1500);
    t.check(await bannerShown(app), `${where}: the banner stays while nothing is saved`);

    rmSync(faults);
    await waitForBanner(app, false, 15000);
    t.check(storedDocuments(folder).includes('2+3__'), `${where}: saved on a retry`);
    await app.screenshot('disk-full-saved');
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

async function readOnlyFolder(t, size) {
  const where = size.name;
  const folder = documentsFolder(`stored-read-only-${where}`);
  const faults = join(t.out, `faults-read-only-${where}`);
  // With a document there, the start writes nothing: the banner names the folder.
  writeFileSync(join(folder, 'MODELS.xml'), `${t.run(['model', '1+2']).stdout}\n`);
  writeFileSync(faults, 'open EROFS\n');
  const server = await startServer(
      t, folder, {env: {QUILLO_TEST_FAULTS: faults}, expectedErrors: kExpectedErrors});
  const app = await openApp(t, server, size);
  try {
    t.check(
        server.stderr().includes(`quillo: cannot write to the data directory ${folder}: `),
        `${where}: serve reports the folder at the start: ${server.stderr()}`);
    await waitForBanner(app, true, 1500);
    const lines = await bannerLines(app);
    const named = `The data folder ${folder} cannot be written.`;
    t.check(
        lines.length === 1 && lines[0].kind === 'error' && lines[0].text.startsWith(named),
        `${where}: banner ${JSON.stringify(lines)}`);
    await app.screenshot('read-only');
    // An edit while it cannot be written is kept unsaved, and saved once it can be.
    await app.type('4*x');
    await app.page.waitForFunction(
        () => document.querySelector('#banner .line')?.dataset.id === 'unsaved', null,
        {timeout: 3500});
    await app.screenshot('read-only-unsaved');
    rmSync(faults);
    await waitForBanner(app, false, 15000);
    t.check(storedDocuments(folder).includes('4*x__'), `${where}: saved once it can be`);
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

export default async function storedFiles(t) {
  for (const size of sizes) {
    await damagedFile(t, size);
    await diskFull(t, size);
    await readOnlyFolder(t, size);
  }
}
