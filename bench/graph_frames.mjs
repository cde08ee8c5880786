// Times the graph view's frames in headless Chromium: the graph of a degree-4 polynomial is
// dragged for two seconds, then zoomed in three times with the wheel (each zoom ends in one
// request for the new scale). Per window size it prints two measures of the frames: the work of
// a frame (from its animation callback until the main thread is free again after style, layout
// and paint, taken with a message posted from the callback), and the intervals between frames
// (which the display's 60 Hz holds at 16.7 ms or more; a longer one is a dropped frame).
// Target: 95 % of the frames' work under 16 ms.
//
// usage: node bench/graph_frames.mjs [BUILD_DIR]
// BUILD_DIR holds the built quillo (default build); Chromium is /usr/bin/chromium or
// QUILLO_CHROMIUM; playwright-core comes from tests/web/node_modules (scripts/setup).
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {startServer} from './serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const build = resolve(process.argv[2] ?? join(root, 'build'));
const quillo = join(build, 'quillo');

const {chromium} = await import(join(root, 'tests/web/node_modules/playwright-core/index.mjs'));
const dataDir = mkdtempSync(join(tmpdir(), 'quillo-graph-bench-'));
writeFileSync(join(dataDir, 'MODELS.xml'),
              execFileSync(quillo, ['model', 'x^4-2*x^3-7*x^2+8*x+12'], {encoding: 'utf8'}));
const server = await startServer(quillo, dataDir);
const browser = await chromium.launch({
  executablePath: process.env.QUILLO_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--headless', '--disable-gpu', '--force-device-scale-factor=1'],
});
const isGraph = (action) => (r) => new URL(r.url()).pathname === '/api/graph' &&
    r.request().postDataJSON().action === action;
try {
  for (const size of [{name: 'phone', width: 390, height: 844}, {name: 'tablet', width: 1024, height: 768}]) {
    const page = await browser.newPage({viewport: {width: size.width, height: size.height}});
    page.setDefaultTimeout(30000);
    await Promise.all([
      page.waitForResponse((r) => new URL(r.url()).pathname === '/api/start'),
      page.goto(server.url),
    ]);
    await Promise.all([page.waitForResponse(isGraph('open')), page.locator('#nav-graph').click()]);
    const view = await page.locator('#graph-view').boundingBox();
    const cx = view.x + view.width / 2, cy = view.y + view.height / 2;
    await page.waitForTimeout(500);
    // Every frame from here on, in the page.
    await page.evaluate(() => {
      window.frameIntervals = [];
      window.frameWork = [];
      let last = performance.now();
      const channel = new MessageChannel();
      let began = 0;
      channel.port1.onmessage = () => window.frameWork.push(performance.now() - began);
      const tick = (now) => {
        window.frameIntervals.push(now - last);
        last = now;
        began = performance.now();
        // Delivered after this frame's rendering work is done.
        setTimeout(() => channel.port2.postMessage(0), 0);
        if (!window.stopFrames) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    // Two seconds of dragging in a circle.
    await page.mouse.move(cx, cy);
    await page.mouse.down();
    const start = Date.now();
    let moves = 0;
    while (Date.now() - start < 2000) {
      const a = (Date.now() - start) / 2000 * 2 * Math.PI;
      await page.mouse.move(cx + 120 * Math.sin(a), cy + 120 * (1 - Math.cos(a)) / 2);
      ++moves;
    }
    await Promise.all([page.waitForResponse(isGraph('pan')), page.mouse.up()]);
    // Three wheel zooms, each answered with a new scale.
    for (let i = 0; i < 3; ++i) {
      await Promise.all([page.waitForResponse(isGraph('zoom')), (async () => {
        for (let k = 0; k < 5; ++k) {
          await page.mouse.wheel(0, -80);
          await page.waitForTimeout(16);
        }
      })()]);
      await page.waitForTimeout(300);
    }
    const {intervals, work} = await page.evaluate(() => {
      window.stopFrames = true;
      return {intervals: window.frameIntervals.slice(1), work: window.frameWork.slice(1)};
    });
    const describe = (values) => {
      values.sort((a, b) => a - b);
      const at = (q) => values[Math.min(values.length - 1, Math.floor(q * values.length))];
      return `median ${at(0.5).toFixed(1)} ms, 95th percentile ${at(0.95).toFixed(1)} ms, ` +
          `slowest ${values[values.length - 1].toFixed(1)} ms`;
    };
    const under = work.filter((f) => f < 16).length / work.length;
    const dropped = intervals.filter((f) => f > 1.5 * 1000 / 60).length;
    console.log(`${size.name}: ${work.length} frames, ${moves} pointer moves`);
    console.log(`  work:      ${describe(work)}; ${(under * 100).toFixed(1)} % under 16 ms`);
    console.log(`  intervals: ${describe(intervals)}; ${dropped} dropped`);
    await page.close();
  }
} finally {
  await browser.close();
  await server.stop();
  rmSync(dataDir, {recursive: true, force: true});
}
