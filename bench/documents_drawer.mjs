// Times the documents drawer in headless Chromium: from a tap on the bar's documents button to
// the rows in sight drawn, with many stored documents (10 000 unless told). Prints the median
// and the slowest of the runs and the size of the drawer's answer. Target: under 200 ms.
//
// usage: node bench/documents_drawer.mjs [BUILD_DIR] [DOCUMENTS]
// BUILD_DIR holds the built quillo (default build); Chromium is /usr/bin/chromium or
// QUILLO_CHROMIUM; playwright-core comes from tests/web/node_modules (scripts/setup).
import {execFile} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {promisify} from 'node:util';
import {startServer} from './serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const build = resolve(process.argv[2] ?? join(root, 'build'));
const count = Number(process.argv[3] ?? 10000);
const quillo = join(build, 'quillo');
const runs = 7;

// The shapes of the C++ benchmark's documents: terms, equations, fractions and systems.
function documentText(i) {
  switch (i % 4) {
    case 0: return `3*x^2+${i}*x-7`;
    case 1: return `(x+${i})^2=4*x`;
    case 2: return `${i}/(x+1)+1/2`;
    default: return `x+y=${i}_x-y=1`;
  }
}

// The stored forms, written by quillo itself, a few processes at a time; kept in the build
// folder for the next run.
async function documentsFile() {
  const kept = join(build, `bench-documents-${count}.xml`);
  if (existsSync(kept)) return readFileSync(kept, 'utf8');
  const run = promisify(execFile);
  const models = new Array(count);
  let next = 0;
  await Promise.all(Array.from({length: 16}, async () => {
    while (next < count) {
      const i = next++;
      models[i] = (await run(quillo, ['model', documentText(i)])).stdout.trim();
    }
  }));
  writeFileSync(kept, models.join('\n'));
  return models.join('\n');
}

const {chromium} = await import(join(root, 'tests/web/node_modules/playwright-core/index.mjs'));
const dataDir = mkdtempSync(join(tmpdir(), 'quillo-drawer-bench-'));
const started = Date.now();
writeFileSync(join(dataDir, 'MODELS.xml'), await documentsFile());
console.log(`${count} documents ready in ${((Date.now() - started) / 1000).toFixed(1)} s`);
const server = await startServer(quillo, dataDir);
const browser = await chromium.launch({
  executablePath: process.env.QUILLO_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--headless', '--disable-gpu', '--force-device-scale-factor=1'],
});
try {
  for (const size of [{name: 'phone', width: 390, height: 844}, {name: 'tablet', width: 1024, height: 768}]) {
    const page = await browser.newPage({viewport: {width: size.width, height: size.height}});
    page.setDefaultTimeout(120000);
    await Promise.all([
      page.waitForResponse((r) => new URL(r.url()).pathname === '/api/start'),
      page.goto(server.url),
    ]);
    const times = [];
    let bytes = 0;
    for (let run = 0; run < runs; ++run) {
      const [answer, ms] = await Promise.all([
        page.waitForResponse((r) => new URL(r.url()).pathname === '/api/nav'),
        // In the page: the tap, then every frame until each row in sight shows its formula.
        page.evaluate(() => new Promise((done) => {
          const start = performance.now();
          document.getElementById('nav-documents').click();
          const drawn = () => {
            const drawer = document.getElementById('documents');
            if (drawer.hidden) return false;
            const bottom = drawer.getBoundingClientRect().bottom;
            const rows = [...drawer.querySelectorAll('.row')].filter(
                (r) => r.getBoundingClientRect().top < bottom);
            return rows.length > 0 && rows.every((r) => r.querySelector('svg'));
          };
          // Drawn in this frame: done once it has been painted, at the next one.
          const look = () => {
            if (!drawn()) return requestAnimationFrame(look);
            requestAnimationFrame(() => done(performance.now() - start));
          };
          look();
        })),
      ]);
      // Big bodies leave the inspector cache; their size stays known.
      bytes = (await answer.request().sizes()).responseBodySize;
      times.push(ms);
      await page.mouse.click(size.width - 5, size.height / 2);
      await page.waitForFunction(() => document.getElementById('documents').hidden);
    }
    times.sort((a, b) => a - b);
    console.log(`${size.name}: drawer drawn in ${times[runs >> 1].toFixed(0)} ms (median of ${runs}, ` +
                `slowest ${times[runs - 1].toFixed(0)} ms), answer ${(bytes / 1e6).toFixed(2)} MB`);
    await page.close();
  }
} finally {
  await browser.close();
  await server.stop();
  rmSync(dataDir, {recursive: true, force: true});
}
