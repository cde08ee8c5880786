// The browser is started on the launch page, a file only the user can read: it comes in with a
// one-time code, gets the cookie, and the code leaves the address bar; the same code later gets
// 403. Every answer carries the content security policy, and a failed call shows the localised
// fault notice.
import {statSync} from 'node:fs';
import {join} from 'node:path';

import {documentsFolder, removeFolder, startServer} from './quillo_app.mjs';

// Where `quillo serve` keeps its runtime files.
function runtimeDir() {
  const xdg = process.env.XDG_RUNTIME_DIR;
  return xdg && xdg.startsWith('/') ? join(xdg, 'quillo') : `/tmp/quillo-${process.getuid()}`;
}

export default async function launch(t) {
  const folder = documentsFolder('launch');
  const server = await startServer(t, folder);
  const origin = new URL(server.url).origin;
  const launchPage = join(runtimeDir(), `server-${new URL(server.url).port}-${server.pid}.html`);
  const context = await t.browser.newContext({locale: 'en-US'});
  context.setDefaultTimeout(15000);
  try {
    const mode = statSync(launchPage).mode & 0o777;
    t.check(mode === 0o600, `the launch page has mode ${mode.toString(8)}`);

    const page = await context.newPage();
    const violations = [];
    page.on('console', (message) => {
      // The page's own onload attribute is refused by design; nothing else may be.
      if (/Content Security Policy/.test(message.text()) &&
          !/inline event handler/.test(message.text())) {
        violations.push(message.text());
      }
    });
    const policies = [];
    page.on('response', (response) => {
      if (response.url().startsWith(origin)) {
        policies.push([response.url(), response.headers()['content-security-policy'] ?? '']);
      }
    });
    const [entry] = await Promise.all([
      page.waitForResponse((r) => new URL(r.url()).searchParams.has('launch')),
      page.waitForResponse((r) => new URL(r.url()).pathname === '/api/start'),
      page.goto(t.fileUrl(launchPage)),
    ]);
    t.check(entry.status() === 200, `the launch code got ${entry.status()}`);
    await page.waitForURL(`${origin}/`).catch(() => {});
    t.check(page.url() === `${origin}/`, `the address bar shows ${page.url()}`);
    // The main screen works: its page has come.
    await page.waitForFunction(() => {
      const doc = document.getElementById('page').contentDocument;
      return doc && /\/page\?v=/.test(doc.URL) && doc.readyState === 'complete';
    });
    await page.screenshot({path: join(t.out, 'launched.png')});

    // A reload needs no code: the cookie is there.
    const [reloaded] = await Promise.all([
      page.waitForResponse((r) => new URL(r.url()).pathname === '/api/start'),
      page.reload(),
    ]);
    t.check(reloaded.status() === 200, `after a reload /api/start got ${reloaded.status()}`);

    for (const [url, policy] of policies) {
      t.check(/default-src 'self'/.test(policy) && /frame-ancestors 'self'/.test(policy),
              `no content security policy on ${url}: "${policy}"`);
    }
    t.check(policies.length > 5, `only ${policies.length} answers seen`);

    // A failed call: the fault notice from the texts, not the bare status.
    await page.route('**/api/nav', (route) => route.fulfill({status: 500, body: '500'}));
    await page.locator('#nav-settings').click();
    const notice = page.locator('#panel p');
    await notice.waitFor();
    const text = await notice.textContent();
    t.check(text === 'That did not work: Quillo ran into a fault. Please try again.',
            `the fault notice reads "${text}"`);
    await page.screenshot({path: join(t.out, 'fault.png')});
    t.check(violations.length === 0, `policy violations: ${violations.join('\n')}`);

    // The same code again, in a browser without the cookie.
    const stranger = await t.browser.newContext();
    const again = await (await stranger.newPage()).goto(entry.url());
    t.check(again.status() === 403, `the used launch code got ${again.status()}`);
    await stranger.close();
  } finally {
    await context.close();
    await server.stop([/^quillo: 403 GET \/(favicon\.ico)?$/]);
    removeFolder(folder);
  }
}
