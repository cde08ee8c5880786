// The maths keyboard and the input line in both window sizes: the on-screen keys and the
// computer's keyboard type the same problem, a finger slides over the phone's keys, a touch
// that starts on a disabled key does nothing, the ln key opens lg when held, and a tap on the
// line moves the cursor.
import {documentsFolder, keyboardSettled, openApp, removeFolder, sizes, startServer}
  from './quillo_app.mjs';

const key = (app, code) => app.page.locator(`#keyboard .key[data-code="${code}"]:not([hidden])`).first();

// The keys of a text, as the layout's codes.
function codes(text) {
  const ops = {'+': 100, '-': 101, '*': 102, '/': 103, '^': 104, '(': 120, ')': 121, '=': 122};
  return [...text].map((c) => (c >= '0' && c <= '9' ? 400 + Number(c)
                               : c >= 'a' && c <= 'z' ? 300 + c.charCodeAt(0) - 97 : ops[c]));
}

// Until every call of the keyboard is answered and no hand-over waits any more.
async function settled(app) {
  await keyboardSettled(app);
  await app.page.waitForFunction(() => {
    const frame = document.getElementById('page');
    return frame.contentDocument && frame.contentDocument.readyState === 'complete' &&
        frame.dataset.shown === frame.dataset.asked;
  });
}

async function center(app, code) {
  const box = await key(app, code).boundingBox();
  return {x: box.x + box.width / 2, y: box.y + box.height / 2};
}

async function clearLine(app) {
  await app.page.keyboard.press('Escape');
  await settled(app);
}

async function lineState(app) {
  const line = app.page.locator('#line');
  return {term: await line.getAttribute('data-term'), cursor: await line.getAttribute('data-cursor')};
}

async function session(t, size) {
  const where = size.name;
  const folder = documentsFolder(`keyboard-${where}`);
  const server = await startServer(t, folder);
  const app = await openApp(t, server, size, {touch: !size.tablet});
  try {
    t.check(await key(app, 407).isVisible(), `${where}: the keyboard shows its digits`);
    await app.screenshot('start');

    // The problem typed on the screen's keys.
    const problem = '2x^2+3x=5';
    for (const code of codes(problem)) {
      if (size.tablet) {
        await key(app, code).click();
      } else {
        await key(app, code).tap();
      }
    }
    await settled(app);
    const byScreen = {line: await lineState(app), page: await app.pageText()};
    t.check(byScreen.line.term === '2*x^2+3*x=5', `${where}: on-screen keys typed ${byScreen.line.term}`);
    t.check(
        (await app.firstMember()) === '2x2+3x=5',
        `${where}: the page shows ${await app.firstMember()}`);
    await app.screenshot('typed-on-screen');

    // The same problem on the computer's keyboard gives the same page.
    await app.type(problem);
    await settled(app);
    const byKeys = {line: await lineState(app), page: await app.pageText()};
    t.check(
        JSON.stringify(byKeys) === JSON.stringify(byScreen),
        `${where}: the computer's keyboard gives ${JSON.stringify(byKeys)}, the screen's keys ${
            JSON.stringify(byScreen)}`);

    // Each new page took the place of the one before in the same frame: it reads as the page
    // loaded anew, and the browser's Back does not step through the versions typed.
    const shown = await app.page.evaluate(() => ({
      history: history.length,
      version: document.getElementById('page').dataset.shown,
    }));
    await app.page.evaluate((v) => {
      const frame = document.getElementById('page');
      frame.contentDocument.body.dataset.seenByTest = 'yes';
      frame.src = `/page?v=${v}`;
    }, shown.version);
    await app.page.waitForFunction((v) => {
      const doc = document.getElementById('page').contentDocument;
      return doc && doc.readyState === 'complete' && doc.URL.endsWith(`/page?v=${v}`) &&
          !doc.body.dataset.seenByTest;
    }, shown.version);
    t.check((await app.pageText()) === byKeys.page,
            `${where}: the page loaded anew reads ${await app.pageText()}, in place ${byKeys.page}`);
    t.check(shown.history <= 2, `${where}: the pages typed left ${shown.history} history entries`);

    // A page that has to load the frame (its in-place fetch failed) is slow to come, and a newer
    // page is asked for meanwhile: the newer one is what the frame shows in the end.
    await clearLine(app);
    let stage = 'first fetch';
    let onHeld;
    const held = new Promise((resolve) => { onHeld = resolve; });
    await app.page.route('**/page?v=*', async (route) => {
      const kind = route.request().resourceType();
      if (stage === 'first fetch' && kind === 'fetch') {
        stage = 'loading';
        await route.abort();
        return;
      }
      if (stage === 'loading' && kind === 'document') {
        stage = 'held';
        onHeld();
        await new Promise((resolve) => setTimeout(resolve, 800));
      }
      await route.continue();
    });
    await app.page.keyboard.press('7');
    await app.page.keyboard.press('Enter');
    await held;
    await app.page.keyboard.press('8');
    await app.page.keyboard.press('Enter');
    await keyboardSettled(app);
    await app.page.waitForTimeout(1500);
    const raced = await app.page.evaluate(() => {
      const frame = document.getElementById('page');
      return {asked: frame.dataset.asked, shown: frame.dataset.shown,
              url: frame.contentDocument.URL};
    });
    await app.page.unrouteAll({behavior: 'wait'});
    t.check(raced.shown === raced.asked && raced.url.endsWith(`/page?v=${raced.asked}`),
            `${where}: after a slow page the frame shows ${JSON.stringify(raced)}`);
    t.check((await lineState(app)).term === '78', `${where}: the line after the slow page`);

    // A key disabled at the cursor does nothing from the computer's keyboard either: ")" on an
    // empty line.
    await clearLine(app);
    t.check(
        (await key(app, 121).getAttribute('aria-disabled')) === 'true',
        `${where}: ")" is disabled on an empty line`);
    await app.page.keyboard.press(')');
    await settled(app);
    t.check((await lineState(app)).term === '▯', `${where}: ")" typed nothing`);

    // A tap on the line puts the cursor in the nearest gap.
    await app.type('x+1');
    const line = await app.page.locator('#line').boundingBox();
    await app.page.mouse.click(line.x + 2, line.y + line.height / 2);
    await settled(app);
    t.check((await lineState(app)).cursor === '0', `${where}: a tap at the start, cursor ${
                                                        (await lineState(app)).cursor}`);
    await app.page.keyboard.press('2');
    await settled(app);
    t.check((await lineState(app)).term === '2*x+1', `${where}: typed at the tapped gap, ${
                                                          (await lineState(app)).term}`);
    // Held on the line, the cursor follows the finger under a magnifier.
    const svg = await app.page.locator('#line svg').boundingBox();
    await app.page.mouse.move(line.x + 2, line.y + line.height / 2);
    await app.page.mouse.down();
    await app.page.locator('#loupe').waitFor({state: 'visible'});
    await app.page.mouse.move(svg.x + svg.width - 2, line.y + line.height / 2, {steps: 5});
    await settled(app);
    t.check((await lineState(app)).cursor === '5', `${where}: held at the end, cursor ${
                                                        (await lineState(app)).cursor}`);
    await app.screenshot('magnifier');
    await app.page.mouse.up();
    t.check(await app.page.locator('#loupe').isHidden(), `${where}: the magnifier goes on release`);

    // Holding the ln key opens ln and lg; lifting on lg types it.
    await clearLine(app);
    const ln = await center(app, 209);
    if (size.tablet) {
      await app.page.mouse.move(ln.x, ln.y);
      await app.page.mouse.down();
    } else {
      await touch(app, 'touchStart', ln);
    }
    await key(app, 211).waitFor({state: 'visible'});
    await app.screenshot('ln-held');
    const lg = await center(app, 211);
    if (size.tablet) {
      await app.page.mouse.move(lg.x, lg.y, {steps: 3});
      await app.page.mouse.up();
    } else {
      await touch(app, 'touchMove', lg);
      await touch(app, 'touchEnd', lg);
    }
    await settled(app);
    t.check((await lineState(app)).term === '#lg(▯)', `${where}: lg from the held ln key, ${
                                                           (await lineState(app)).term}`);

    // The letters panel: its switch shows all letters over the digits.
    await clearLine(app);
    await key(app, 600).click();
    await settled(app);
    t.check(await key(app, 310).isVisible(), `${where}: the letters panel shows k`);
    await app.screenshot('letters');
    await key(app, 310).click();
    await key(app, 600).click();
    await settled(app);
    t.check((await lineState(app)).term === 'k', `${where}: typed ${(await lineState(app)).term}`);
    t.check(await key(app, 407).isVisible(), `${where}: the digits are back`);

    if (size.tablet) {
      // A press that starts on a disabled key does nothing, wherever the mouse is released.
      await clearLine(app);
      const close = await center(app, 121);
      const seven = await center(app, 407);
      await app.page.mouse.move(close.x, close.y);
      await app.page.mouse.down();
      await app.page.mouse.move(seven.x, seven.y, {steps: 3});
      await app.page.mouse.up();
      await settled(app);
      t.check((await lineState(app)).term === '▯', `tablet: a press from a disabled key typed ${
                                                       (await lineState(app)).term}`);
    } else {
      await slideOver(t, app);
    }
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

async function touch(app, type, point) {
  const cdp = app.cdp || (app.cdp = await app.page.context().newCDPSession(app.page));
  await cdp.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: type === 'touchEnd' ? [] : [{x: point.x, y: point.y, id: 1}],
  });
}

// A finger sliding over the phone's keys presses only the key it is lifted from.
async function slideOver(t, app) {
  await clearLine(app);
  const seven = await center(app, 407);
  const eight = await center(app, 408);
  await touch(app, 'touchStart', seven);
  for (let i = 1; i <= 4; ++i) {
    await touch(app, 'touchMove', {x: seven.x + (eight.x - seven.x) * i / 4, y: seven.y});
  }
  await app.page.waitForFunction(
      () => document.querySelector('#keyboard .key[data-code="408"]').classList.contains('highlighted'));
  const bubble = await key(app, 408).boundingBox();
  t.check(bubble.height > 100, `phone: the key under the finger is enlarged, ${bubble.height} high`);
  await app.screenshot('slide-over');
  await touch(app, 'touchEnd', eight);
  await settled(app);
  t.check((await lineState(app)).term === '8', `phone: sliding from 7 to 8 typed ${
                                                   (await lineState(app)).term}`);

  // A touch that starts on a disabled key presses nothing, wherever it ends.
  await clearLine(app);
  const close = await center(app, 121);
  await touch(app, 'touchStart', close);
  await touch(app, 'touchMove', seven);
  await touch(app, 'touchEnd', seven);
  await settled(app);
  t.check((await lineState(app)).term === '▯', `phone: a touch from a disabled key typed ${
                                                   (await lineState(app)).term}`);
  // Lifted outside every key: nothing.
  await touch(app, 'touchStart', seven);
  await touch(app, 'touchMove', {x: seven.x, y: seven.y - 200});
  await touch(app, 'touchEnd', {x: seven.x, y: seven.y - 200});
  await settled(app);
  t.check((await lineState(app)).term === '▯', `phone: a touch lifted off the keys typed ${
                                                   (await lineState(app)).term}`);
}

export default async function keyboardTest(t) {
  for (const size of sizes) await session(t, size);
}
