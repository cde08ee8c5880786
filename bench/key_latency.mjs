// Times 200 keys typed on the computer's keyboard in headless Chromium: from the key to the
// input line drawn again, and from the key to the page loaded beyond the hand-over delay (each
// key waits for its page). Prints median and p99 of both and the mean size of a key's answer.
// Targets: line p99 under 16 ms, page p99 under 60 ms beyond the delay.
//
// usage: node bench/key_latency.mjs [BUILD_DIR] [KEYS]
// BUILD_DIR holds the built quillo (default build); Chromium is /usr/bin/chromium or
// QUILLO_CHROMIUM; playwright-core comes from tests/web/node_modules (scripts/setup).
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {startServer} from './serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const build = resolve(process.argv[2] ?? join(root, 'build'));
const count = Number(process.argv[3] ?? 200);
const quillo = join(build, 'quillo');

// A school problem typed again and again; Escape clears the line between two.
const problem = [...'2x^2+3x-5=0', 'Escape'];

function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

const {chromium} = await import(join(root, 'tests/web/node_modules/playwright-core/index.mjs'));
const dataDir = mkdtempSync(join(tmpdir(), 'quillo-key-bench-'));
const server = await startServer(quillo, dataDir);
const browser = await chromium.launch({
  executablePath: process.env.QUILLO_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--headless', '--disable-gpu', '--force-device-scale-factor=1'],
});
try {
  for (const size of [{name: 'phone', width: 390, height: 844}, {name: 'desktop', width: 1024, height: 768}]) {
    const page = await browser.newPage({viewport: {width: size.width, height: size.height}});
    page.setDefaultTimeout(60000);
    await Promise.all([
      page.waitForResponse((r) => new URL(r.url()).pathname === '/api/start'),
      page.goto(server.url),
    ]);
    await page.waitForFunction(() => document.querySelector('#keyboard .key'));
    // In the page: the time of each key, of the line drawn after it and of the page loaded.
    await page.evaluate(() => {
      window.benchKeys = [];
      const marks = window.benchKeys;
      window.addEventListener('keydown', () => marks.push({key: performance.now()}), true);
      new MutationObserver(() => {
        const m = marks[marks.length - 1];
        if (m && m.line === undefined) m.line = performance.now();
      }).observe(document.getElementById('line-content'), {childList: true});
      document.getElementById('page').addEventListener('load', () => {
        const m = marks[marks.length - 1];
        if (m && m.page === undefined) m.page = performance.now();
      });
    });
    const bytes = [];
    page.on('response', async (r) => {
      if (new URL(r.url()).pathname === '/api/key') bytes.push((await r.request().sizes()).responseBodySize);
    });
    // The hand-over delay on a machine of more than one core.
    const delay = 0.15;
    for (let i = 0; i < count; ++i) {
      const key = problem[i % problem.length];
      await page.keyboard.press(key);
      // Each key waits for its line and its page before the next one.
      await page.waitForFunction((n) => {
        const m = window.benchKeys[n];
        return m && m.line !== undefined && m.page !== undefined;
      }, i);
    }
    const marks = await page.evaluate(() => window.benchKeys);
    const line = marks.map((m) => m.line - m.key).sort((a, b) => a - b);
    const afterDelay = marks.map((m) => m.page - m.key - delay * 1000).sort((a, b) => a - b);
    const mean = bytes.reduce((s, b) => s + b, 0) / Math.max(bytes.length, 1);
    console.log(`${size.name}: key → line median ${quantile(line, 0.5).toFixed(1)} ms, p99 ` +
                `${quantile(line, 0.99).toFixed(1)} ms; key → page beyond the ${delay * 1000} ms delay ` +
                `median ${quantile(afterDelay, 0.5).toFixed(1)} ms, p99 ` +
                `${quantile(afterDelay, 0.99).toFixed(1)} ms; ${marks.length} keys, ` +
                `answer ${(mean / 1024).toFixed(1)} KiB on average`);
    await page.close();
  }
} finally {
  await browser.close();
  await server.stop();
  rmSync(dataDir, {recursive: true, force: true});
}
