// Runs one browser test file in its own headless Chromium and maps the outcome to an exit code:
// 0 passed, 1 failed, 77 skipped (CTest's SKIP_RETURN_CODE).
//
// usage: node run.mjs TEST_FILE.mjs
// environment: QUILLO_BINARY (built quillo), QUILLO_RESOURCES (built resources folder),
// QUILLO_WEB_OUT (folder for screenshots and scratch files), QUILLO_CHROMIUM (optional browser).
import {spawnSync} from 'node:child_process';
import {accessSync, constants, mkdirSync, rmSync, writeFileSync} from 'node:fs';
import {delimiter, dirname, join, resolve} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const SKIP = 77;

class Skip extends Error {}

// On CI machines (and as root, which is how CI runs) missing tooling is a fault of the set-up,
// not something to skip past.
const strict = Boolean(process.env.CI) || process.getuid?.() === 0;

function missingTooling(message) {
  if (strict) {
    console.error(`FAILED: ${message} (required on CI; run scripts/setup)`);
    process.exit(1);
  }
  console.log(`SKIPPED: ${message}`);
  process.exit(SKIP);
}

function executable(path) {
  try {
    accessSync(path, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

function findChromium() {
  const chosen = process.env.QUILLO_CHROMIUM;
  if (chosen) return executable(chosen) ? resolve(chosen) : null;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(dir, name);
      if (dir && executable(candidate)) return resolve(candidate);
    }
  }
  return null;
}

function requireEnv(name) {
  const value = process.env[name];
  if (!value) {
    console.error(`FAILED: environment variable ${name} is not set (the tests run through CTest)`);
    process.exit(1);
  }
  return value;
}

// What a test sees: the browser page, paths, and helpers for checks and skips.
function makeContext(browser, page, testName) {
  const out = join(resolve(requireEnv('QUILLO_WEB_OUT')), testName);
  rmSync(out, {recursive: true, force: true});
  mkdirSync(out, {recursive: true});
  const failures = [];
  return {
    browser,
    page,
    out,
    quillo: resolve(requireEnv('QUILLO_BINARY')),
    resources: resolve(requireEnv('QUILLO_RESOURCES')),
    failures,
    fileUrl: (path) => pathToFileURL(path).href,
    skip(message) { throw new Skip(message); },
    check(condition, message) {
      if (!condition) failures.push(message);
      return condition;
    },
    // Runs the built quillo; returns { status, stdout, stderr }.
    run(args) {
      const result = spawnSync(this.quillo, args, {encoding: 'utf8', timeout: 60000});
      return {status: result.status, stdout: result.stdout ?? '', stderr: result.stderr ?? ''};
    },
    write(name, text) {
      const path = join(out, name);
      writeFileSync(path, text);
      return path;
    },
  };
}

async function main() {
  const testFile = process.argv[2];
  if (!testFile) {
    console.error('usage: node run.mjs TEST_FILE.mjs');
    process.exit(2);
  }
  const testName = testFile.replace(/^.*\//, '').replace(/\.test\.mjs$|\.mjs$/, '');

  let chromium;
  try {
    ({chromium} = await import(join(here, 'node_modules', 'playwright-core', 'index.mjs')));
  } catch {
    missingTooling(`playwright-core is not installed in ${join(here, 'node_modules')}`);
  }
  const executablePath = findChromium();
  if (!executablePath) missingTooling('no chromium on PATH (nor QUILLO_CHROMIUM)');

  const test = (await import(pathToFileURL(resolve(here, testFile)).href)).default;

  // Fixed window, scale and hinting keep text measurements and screenshots the same run to run.
  const browser = await chromium.launch({
    executablePath,
    headless: true,
    args: [
      '--headless',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--font-render-hinting=none',
      '--force-device-scale-factor=1',
    ],
  });
  let outcome = 0;
  try {
    const context = await browser.newContext({
      viewport: {width: 1000, height: 800},
      deviceScaleFactor: 1,
      offline: true,
      locale: 'en-US',
      timezoneId: 'UTC',
    });
    const page = await context.newPage();
    const pageErrors = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    const ctx = makeContext(browser, page, testName);
    try {
      await test(ctx);
      for (const message of pageErrors) ctx.failures.push(`script error in page: ${message}`);
      if (ctx.failures.length) {
        for (const message of ctx.failures) console.error(`FAILED: ${message}`);
        console.error(`${testName}: ${ctx.failures.length} failed check(s); output in ${ctx.out}`);
        outcome = 1;
      } else {
        console.log(`${testName}: passed; output in ${ctx.out}`);
      }
    } catch (error) {
      if (!(error instanceof Skip)) throw error;
      console.log(`SKIPPED: ${error.message}`);
      outcome = SKIP;
    }
  } finally {
    await browser.close();
  }
  process.exit(outcome);
}

main().catch((error) => {
  console.error(`FAILED: ${error?.stack ?? error}`);
  process.exit(1);
});
