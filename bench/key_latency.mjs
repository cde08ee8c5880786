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

// Where a key's time goes, stage by stage: median and p99 of each over the keys that have it.
function printSplit(marks) {
  const server = (call, name) => {
    const found = call && call.server.find(([n]) => n === name);
    return found ? found[1] : undefined;
  };
  const stages = [
    ['key → call sent', (m) => m.keyCall && m.keyCall.sent - m.key],
    ['call sent → answer headers', (m) => m.keyCall && m.keyCall.headers - m.keyCall.sent],
    ['  of it waiting for the engine', (m) => server(m.keyCall, 'queue')],
    ['  of it the engine at work', (m) => server(m.keyCall, 'work')],
    ['answer headers → body', (m) => m.keyCall && m.keyCall.end - m.keyCall.headers],
    ['answer headers → fetch resolved in the page', (m) => m.keyCall && m.fetched - m.keyCall.headers],
    ['fetch resolved → body parsed', (m) => m.parsed - m.fetched],
    ['answer body → handed to the screen', (m) => m.keyCall && m.apply - m.keyCall.end],
    ['  handed → line parsed and replaced', (m) => m.line - m.applyLine],
    ['  the whole line step', (m) => m.applyLineDone - m.applyLine],
    ['  the keys step', (m) => m.applyKeysDone - m.applyKeys],
    ['  the whole answer step', (m) => m.applyDone - m.apply],
    ['key → hand-over sent (beyond the delay)', (m) => m.handover && m.handover.sent - m.key - 150],
    ['hand-over sent → answer', (m) => m.handover && m.handover.end - m.handover.sent],
    ['  of it the engine at work', (m) => server(m.handover, 'work')],
    ['hand-over answer → frame address set', (m) => m.handover && m.src - m.handover.end],
    ['frame address set → page headers', (m) => m.frame && m.frame.headers - m.src],
    ['  of it the engine at work', (m) => server(m.frame, 'work')],
    ['page headers → body', (m) => m.frame && m.frame.end - m.frame.headers],
    ['KiB of the page', (m) => m.frame && m.frame.size / 1024],
    ['page body → parsed (loaded anew)', (m) => m.frame && m.frame.parsed - m.frame.end],
    ['page parsed → frame loaded', (m) => m.frame && m.frame.parsed && m.page - m.frame.parsed],
    ['page body → content replaced', (m) => m.replaced && m.frame && m.page - m.frame.end],
    ['pages replaced in place (1) or loaded anew (0)', (m) => (m.replaced ? 1 : 0)],
    ['fetches of the frame besides the page', (m) => m.frameFetches],
    ['KiB fetched by the frame besides the page', (m) => m.frameBytes / 1024],
  ];
  for (const [name, of] of stages) {
    const values = marks.map(of).filter((v) => v !== undefined && !Number.isNaN(v)).sort((a, b) => a - b);
    if (values.length === 0) continue;
    console.log(`  ${name}: median ${quantile(values, 0.5).toFixed(1)}, p99 ${quantile(values, 0.99).toFixed(1)}` +
                ` (${values.length} keys)`);
  }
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
      performance.setResourceTimingBufferSize(100000);
      window.addEventListener('keydown', () => marks.push({key: performance.now()}), true);
      new MutationObserver(() => {
        const m = marks[marks.length - 1];
        if (m && m.line === undefined) m.line = performance.now();
      }).observe(document.getElementById('line-content'), {childList: true});
      // The answer handed to the screen, and the line drawn from it.
      const wrap = (name) => {
        const original = window[name];
        window[name] = (...args) => {
          const m = marks[marks.length - 1];
          if (m && m[name] === undefined) m[name] = performance.now();
          const result = original(...args);
          if (m && m[name + 'Done'] === undefined) m[name + 'Done'] = performance.now();
          return result;
        };
      };
      wrap('apply');
      const fetchNow = window.fetch;
      window.fetch = async (path, options) => {
        const m = marks[marks.length - 1];
        const response = await fetchNow(path, options);
        if (path !== '/api/key' || !m || m.fetched !== undefined) return response;
        m.fetched = performance.now();
        const json = response.json.bind(response);
        response.json = async () => {
          const result = await json();
          m.parsed = performance.now();
          return result;
        };
        return response;
      };
      wrap('applyLine');
      wrap('applyKeys');
      const frame = document.getElementById('page');
      new MutationObserver(() => {
        const m = marks[marks.length - 1];
        if (m && m.src === undefined) m.src = performance.now();
      }).observe(frame, {attributes: true, attributeFilter: ['data-asked']});
      // The page is shown when the frame says so: loaded anew or its content replaced.
      new MutationObserver(() => {
        const m = marks[marks.length - 1];
        if (!m || m.page !== undefined) return;
        m.page = performance.now();
        const own = frame.contentWindow.performance;
        const shift = own.timeOrigin - performance.timeOrigin;
        const nav = own.getEntriesByType('navigation')[0];
        // Replaced in place: the page came by a call of this window, after the key.
        const fetched = performance.getEntriesByType('resource').find(
            (e) => new URL(e.name).pathname === '/page' && e.startTime >= m.key);
        const entry = fetched ?? (nav && nav.startTime + shift >= m.key ? nav : null);
        const offset = fetched ? 0 : shift;
        if (entry) {
          m.frameNav = {sent: entry.requestStart + offset, headers: entry.responseStart + offset,
                        end: entry.responseEnd + offset,
                        parsed: fetched ? undefined : entry.domInteractive + offset,
                        size: entry.decodedBodySize,
                        server: (entry.serverTiming || []).map((t) => [t.name, t.duration])};
        }
        m.replaced = Boolean(fetched);
        // What the frame's document fetched besides itself: fonts loaded again show here.
        const loaded = own.getEntriesByType('resource').filter((e) => e.startTime + shift >= m.key);
        m.frameFetches = loaded.length;
        m.frameBytes = loaded.reduce((s, e) => s + e.transferSize, 0);
      }).observe(frame, {attributes: true, attributeFilter: ['data-shown']});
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
    const marks = await page.evaluate(() => {
      // Each key's calls from the browser's own timings: the first of each kind after the key.
      const calls = performance.getEntriesByType('resource');
      const after = (path, t) => calls.find((e) => new URL(e.name).pathname === path && e.startTime >= t);
      const part = (e) => e && {sent: e.startTime, headers: e.responseStart, end: e.responseEnd,
                                server: (e.serverTiming || []).map((s) => [s.name, s.duration])};
      return window.benchKeys.map((m) => {
        const keyCall = after('/api/key', m.key);
        const handover = after('/api/handover', m.key);
        return {...m, keyCall: part(keyCall), handover: part(handover), frame: m.frameNav};
      });
    });
    const line = marks.map((m) => m.line - m.key).sort((a, b) => a - b);
    const afterDelay = marks.map((m) => m.page - m.key - delay * 1000).sort((a, b) => a - b);
    const mean = bytes.reduce((s, b) => s + b, 0) / Math.max(bytes.length, 1);
    console.log(`${size.name}: key → line median ${quantile(line, 0.5).toFixed(1)} ms, p99 ` +
                `${quantile(line, 0.99).toFixed(1)} ms; key → page beyond the ${delay * 1000} ms delay ` +
                `median ${quantile(afterDelay, 0.5).toFixed(1)} ms, p99 ` +
                `${quantile(afterDelay, 0.99).toFixed(1)} ms; ${marks.length} keys, ` +
                `answer ${(mean / 1024).toFixed(1)} KiB on average`);
    printSplit(marks);
    await page.close();
  }
} finally {
  await browser.close();
  await server.stop();
  rmSync(dataDir, {recursive: true, force: true});
}
