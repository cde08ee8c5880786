// Drives the web application for the browser tests: starts `quillo serve` on a free port with its
// own documents folder, opens it in a window of a given size and waits for the server's answers.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

// The two layouts: the tablet's starts at a window width of 768.
export const sizes = [
  {name: 'phone', width: 390, height: 844, tablet: false},
  {name: 'tablet', width: 1024, height: 768, tablet: true},
];
// A phone turned sideways: wide but short, with a touch screen.
export const landscapePhone = {name: 'landscape-phone', width: 844, height: 390, tablet: false};

// A fresh documents folder; the test removes it with removeFolder when it ends.
export function documentsFolder(prefix) {
  return mkdtempSync(join(tmpdir(), `quillo-web-${prefix}-`));
}

export function removeFolder(path) { rmSync(path, {recursive: true, force: true}); }

// Starts the server and waits for its address line; fails the test when it does not come.
// `env` adds variables; stderr lines matching `expectedErrors` are not counted as faults.
export async function startServer(t, dataDir, {env = {}, expectedErrors = null, port = 0} = {}) {
  const child = spawn(t.quillo, ['serve', '--no-browser', '--port', String(port)], {
    env: {...process.env, QUILLO_DATA_DIR: dataDir, ...env},
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stdout = '';
  let stderr = '';
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  // Should the test die half-way, the server goes with it instead of living on.
  const orphan = () => child.kill('SIGKILL');
  process.on('exit', orphan);
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => {
    process.off('exit', orphan);
    resolve({code, signal});
  }));
  const url = await new Promise((resolve, reject) => {
    const timer =
        setTimeout(() => reject(new Error(`no address from quillo serve: ${stderr}`)), 30000);
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      const match =
          /^Quillo is running at (http:\/\/127\.0\.0\.1:(\d+)\/\?token=\w+)$/m.exec(stdout);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    exited.then(({code, signal}) => {
      clearTimeout(timer);
      reject(new Error(
          `quillo serve ended (${code ?? signal}) before it printed its address: ${stderr}`));
    });
  });
  return {
    url,
    pid: child.pid,
    stderr: () => stderr,
    // SIGTERM must end the server on its own, with exit code 0 and no more than its stop line
    // on stderr (sanitizer reports and logged failures land there), besides the lines a test
    // expects (`expected`: regular expressions).
    async stop(expected = []) {
      child.kill('SIGTERM');
      let timer;
      const outcome = await Promise.race([
        exited,
        new Promise((resolve) => {
          timer = setTimeout(() => resolve(null), 20000);
        }),
      ]);
      clearTimeout(timer);
      if (!outcome) {
        child.kill('SIGKILL');
        await exited;
        t.check(false, 'quillo serve did not end within 20 s of SIGTERM');
        return;
      }
      t.check(
          outcome.code === 0,
          `quillo serve ended with ${outcome.code ?? outcome.signal} after SIGTERM: ${stderr}`);
      // The server logs refused requests and its stop; anything else is a fault report.
      const unexpected = stderr.split('\n').filter(
          (line) => line && line !== 'quillo: stopped' &&
              !(expectedErrors && expectedErrors.test(line)) && !expected.some((e) => e.test(line)));
      t.check(unexpected.length === 0, `quillo serve wrote to stderr: ${unexpected.join('\n')}`);
      t.check(stderr.endsWith('quillo: stopped\n'), `quillo serve did not log its stop: ${stderr}`);
    },
  };
}

// One browser window on the application; every step can be photographed. With `touch` the
// window has a touch screen.
export async function openApp(t, server, size, {touch = false} = {}) {
  const context = await t.browser.newContext({
    viewport: {width: size.width, height: size.height},
    hasTouch: touch,
    deviceScaleFactor: 1,
    locale: 'en-US',
    timezoneId: 'UTC',
  });
  // Every answer comes within milliseconds; a wait this long means the step went wrong.
  context.setDefaultTimeout(15000);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // The page's own onload attribute is refused by the content security policy by design;
  // nothing else may be.
  page.on('console', (message) => {
    const text = message.text();
    if (/Content Security Policy/.test(text) && !/inline event handler/.test(text)) {
      errors.push(`refused by the content security policy: ${text}`);
    }
  });
  page.on('response', (response) => {
    if (response.status() >= 400) {
      errors.push(`${response.status()} for ${response.url()}`);
    }
  });
  let shot = 0;
  const app = {
    page,
    size,
    errors,
    async close() {
      for (const message of errors) t.check(false, `${size.name}: ${message}`);
      await context.close();
    },
    async screenshot(name) {
      ++shot;
      await page.screenshot(
          {path: join(t.out, `${size.name}-${String(shot).padStart(2, '0')}-${name}.png`)});
    },
    frame: () => page.frameLocator('#page'),
    // Runs what the user does and waits for the server's answer to the call at `path` (and for
    // the page it announces); returns the answer.
    async perform(path, doIt, accept = () => true) {
      // Marks what the panel and the drawer show now, to tell a redrawn one from the old.
      await page.evaluate(() => {
        for (const e of document.querySelectorAll('#panel > *, #documents > *'))
          e.seenByTest = true;
      });
      const [response] = await Promise.all([
        page.waitForResponse(
            (r) => new URL(r.url()).pathname === path && r.request().method() === 'POST' &&
                accept(r.request())),
        doIt(),
      ]);
      const answer = await response.json();
      if (answer.page !== undefined) await app.waitForPage(answer.page);
      // The browser has the answer about when the test has; these wait until it has been shown.
      const redrawn = {
        panel: ['chooser', 'settings', 'definitions', 'choiceSheet', 'notice', 'share'].some(
            (kind) => answer[kind] !== undefined),
        documents: answer.documents !== undefined,
      };
      await page.waitForFunction((expected) => {
        const fresh = (id) => {
          const first = document.getElementById(id).firstElementChild;
          return first && !first.seenByTest;
        };
        return (!expected.panel || fresh('panel')) && (!expected.documents || fresh('documents'));
      }, redrawn);
      return answer;
    },
    // The page of the given version is loaded and the application listens to its links.
    async waitForPage(version) {
      await page.waitForFunction((v) => {
        const frame = document.getElementById('page');
        const doc = frame.contentDocument;
        return frame.dataset.shown === v && doc && doc.URL.endsWith(`/page?v=${v}`) &&
            doc.readyState === 'complete';
      }, String(version));
    },
    // Clears the input line and types the text on the computer's keyboard; Enter hands the
    // row over at once. Returns the answer of that hand-over.
    async type(text) {
      await page.keyboard.press('Escape');
      await page.keyboard.type(text, {delay: 10});
      return app.perform(
          '/api/handover', () => page.keyboard.press('Enter'),
          (request) => request.postDataJSON().now === true);
    },
    // The text of the term the input line holds ("▯" for an empty line).
    async lineTerm() {
      return page.locator('#line').getAttribute('data-term');
    },
    // Follows a link of the page; formula links are SVG links with xlink:href.
    async follow(href) {
      const index = (await app.links()).findIndex((l) => l.href === href);
      if (index < 0) throw new Error(`${size.name}: the page has no link ${href}`);
      return app.perform('/api/link', () => app.frame().locator('a').nth(index).click());
    },
    // The links of the page, each as {href, text} with the text's white space removed.
    async links() {
      return page.evaluate(() => {
        const doc = document.getElementById('page').contentDocument;
        return [...doc.querySelectorAll('a')].map(
            (a) => ({
              href: a.getAttribute('href') ||
                  a.getAttributeNS('http://www.w3.org/1999/xlink', 'href'),
              text: a.textContent.replace(/\s+/g, ''),
            }));
      });
    },
    async hrefs(prefix) {
      return (await app.links()).map((l) => l.href).filter((h) => h.startsWith(prefix));
    },
    // The page's formula of member 0 (its "TS__0" link), without white space.
    async firstMember() {
      return (await app.links()).find((l) => l.href === 'TS__0')?.text ?? null;
    },
    async pageText() {
      return page.evaluate(
          () => document.getElementById('page').contentDocument.body.textContent.replace(
              /\s+/g, ' '));
    },
  };
  await app.perform('/api/start', () => page.goto(server.url));
  return app;
}

// The drawer's rows as the formulas they show (a system by its first member), top to bottom.
export async function documentRows(app) {
  return app.page.evaluate(
      () => [...document.querySelectorAll('#documents .row')]
                .map((row) => row.querySelector('svg'))
                .filter((svg) => svg)
                .map((svg) => svg.textContent.replace(/\s+/g, '')));
}

export async function openDrawer(app) {
  await app.perform('/api/nav', () => app.page.locator('#nav-documents').click());
  return documentRows(app);
}

// A tap beside the drawer closes it.
export async function closeDrawer(app) {
  await app.page.mouse.click(app.size.width - 5, app.size.height / 2);
}

// Until every call of the keyboard is answered and no hand-over waits any more.
export async function keyboardSettled(app) {
  await app.page.evaluate(async () => {
    for (;;) {
      const queue = keyboard.queue;
      await queue;
      await new Promise((resolve) => setTimeout(resolve, 50));
      if (queue === keyboard.queue && !keyboard.handOverTimer) return;
    }
  });
}
