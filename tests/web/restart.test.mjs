// A tab left open while Quillo is restarted on the same port: a key typed there and a reload
// of the tab are told in words how to open Quillo again, never a bare status code.
import {documentsFolder, landscapePhone, openApp, removeFolder, sizes, startServer}
  from './quillo_app.mjs';

export default async function restart(t) {
  for (const size of [sizes[0], landscapePhone, {...sizes[1], name: 'desktop'}]) {
    const where = size.name;
    const folder = documentsFolder(`restart-${where}`);
    const first = await startServer(t, folder);
    const port = Number(new URL(first.url).port);
    const app = await openApp(t, first, size, {touch: !size.tablet});
    let second = null;
    try {
      await app.type('x+1');
      await first.stop();
      second = await startServer(t, folder, {port});

      // A key of the old tab.
      await app.page.keyboard.press('2');
      const panel = app.page.locator('#panel');
      await panel.waitFor({state: 'visible'});
      const text = (await panel.textContent()).replace(/\s+/g, ' ');
      t.check(text.includes('Quillo was restarted'), `${where}: the notice says ${text}`);
      t.check(text.includes('quillo serve'), `${where}: the notice says how to open it again`);
      t.check(!/\b403\b|api\//.test(text), `${where}: no status code or path in the notice: ${text}`);
      await app.screenshot('restarted-notice');
      // The polls do not pile up notices.
      await app.page.waitForTimeout(1200);
      t.check(await app.page.locator('#panel .buttons button').count() === 1,
              `${where}: one notice with one button`);

      // Reloaded, the tab shows a page of the same words.
      const response = await app.page.reload();
      t.check(response.status() === 403, `${where}: the status stays ${response.status()}`);
      t.check(await app.page.locator('h1').textContent() === 'Quillo was restarted',
              `${where}: the page's heading is ${await app.page.locator('h1').textContent()}`);
      t.check(await app.page.locator('html').getAttribute('lang') === 'en', `${where}: the page has its language`);
      await app.screenshot('restarted-page');
    } finally {
      // The refusals are what this test is about.
      app.errors.splice(0, app.errors.length, ...app.errors.filter((e) => !/^403 /.test(e)));
      await app.close();
      if (second) await second.stop([/^quillo: 403 /]);
      removeFolder(folder);
    }
  }
}
