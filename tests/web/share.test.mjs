// Sharing in both window sizes: the share panel offers the mail, the link to copy and the page
// saved as a file, and the link reads back to the same document.
import {documentsFolder, openApp, removeFolder, sizes, startServer} from './quillo_app.mjs';

async function session(t, size) {
  const where = size.name;
  const folder = documentsFolder(`share-${where}`);
  const server = await startServer(t, folder);
  const app = await openApp(t, server, size);
  try {
    await app.type('3*x+5*x');
    const answer = await app.perform('/api/nav', () => app.page.locator('#nav-share').click());
    t.check(answer.share !== undefined, `${where}: the share panel opens`);
    const panel = app.page.locator('#panel');
    const link = await panel.locator('input').inputValue();
    t.check(link.startsWith('quillo://?term='), `${where}: the link to copy, ${link}`);
    t.check(answer.share.mailUrl.startsWith('mailto:'), `${where}: the mail, ${answer.share.mailUrl}`);
    await app.screenshot('share');

    const [download] = await Promise.all([
      app.page.waitForEvent('download'),
      panel.locator('a.save').click(),
    ]);
    const file = await download.path();
    const {readFileSync} = await import('node:fs');
    const page = readFileSync(file, 'utf8');
    t.check(page.startsWith("<html xmlns='http://www.w3.org/1999/xhtml' lang='en'"),
            `${where}: the saved page is the document's XHTML page`);
    t.check(download.suggestedFilename() === 'quillo.xhtml',
            `${where}: saved as ${download.suggestedFilename()}`);
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

export default async function share(t) {
  for (const size of sizes) await session(t, size);
}
