// Layout per window: a phone turned sideways keeps at least half its height for the page, two
// windows on one server keep each its own layout, and a window resized gets its layout again.
import {documentsFolder, keyboardSettled, landscapePhone, openApp, removeFolder, sizes,
  startServer} from './quillo_app.mjs';

// The page's height and where the keys are, in the window's pixels.
async function measure(app) {
  return app.page.evaluate(() => {
    const page = document.getElementById('page').getBoundingClientRect();
    const keys = document.getElementById('keyboard').getBoundingClientRect();
    const seven = document.querySelector('#keyboard .key[data-code="407"]').getBoundingClientRect();
    return {
      page: {top: page.top, height: page.height, width: page.width, right: page.right},
      keys: {left: keys.left, top: keys.top, bottom: keys.bottom, right: keys.right},
      seven: {width: seven.width, height: seven.height},
      side: document.body.classList.contains('side'),
      drawerWidth: null,
    };
  });
}

async function landscape(t) {
  const folder = documentsFolder('layout-landscape');
  const server = await startServer(t, folder);
  const app = await openApp(t, server, landscapePhone, {touch: true});
  try {
    const m = await measure(app);
    t.check(m.side, 'landscape phone: the keys stand beside the page');
    t.check(m.page.height >= landscapePhone.height / 2,
            `landscape phone: the page is ${m.page.height} high of ${landscapePhone.height}`);
    t.check(m.keys.bottom <= landscapePhone.height && m.keys.right <= landscapePhone.width,
            `landscape phone: the keys fit in the window, ${JSON.stringify(m.keys)}`);
    t.check(m.page.right <= m.keys.left + 1, 'landscape phone: the page and the keys do not overlap');
    t.check(m.seven.height >= 40, `landscape phone: a key is ${m.seven.height} high, big enough for a finger`);
    // The keys still work by touch.
    await app.page.locator('#keyboard .key[data-code="407"]').tap();
    await keyboardSettled(app);
    t.check(await app.lineTerm() === '7', `landscape phone: the tap typed ${await app.lineTerm()}`);
    await app.type('x^2-4=0');
    await app.follow('P__SOLVE_EQ');
    const solved = await measure(app);
    t.check(solved.page.height >= landscapePhone.height / 2,
            `landscape phone: the solved page is ${solved.page.height} high`);
    await app.screenshot('landscape-solved');
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

async function twoWindows(t) {
  const folder = documentsFolder('layout-two');
  const server = await startServer(t, folder);
  const desktop = await openApp(t, server, {...sizes[1], name: 'desktop'});
  const before = await measure(desktop);
  t.check(!before.side, 'desktop: the keys are below the page');
  await desktop.screenshot('alone');
  // A phone opens beside it.
  const phone = await openApp(t, server, sizes[0], {touch: true});
  try {
    const phoneKeys = await measure(phone);
    t.check(phoneKeys.seven.width < before.seven.width,
            `phone: its own smaller keys, ${phoneKeys.seven.width} beside ${before.seven.width}`);
    await phone.screenshot('beside-desktop');
    // What the desktop gets afterwards is still drawn in its own layout.
    await desktop.page.keyboard.press('1');
    await keyboardSettled(desktop);
    const after = await measure(desktop);
    t.check(JSON.stringify(after.seven) === JSON.stringify(before.seven),
            `desktop: its keys stayed ${JSON.stringify(before.seven)}, now ${JSON.stringify(after.seven)}`);
    await desktop.perform('/api/nav', () => desktop.page.locator('#nav-documents').click());
    const drawer = await desktop.page.locator('#documents').boundingBox();
    t.check(drawer.width === 550, `desktop: the tablet's drawer, ${drawer.width} wide`);
    await desktop.screenshot('after-phone');
    await desktop.page.keyboard.press('Escape');

    // Made short, the desktop window gets the keys beside the page; tall again, below it.
    const resized = () => desktop.page.waitForResponse((r) => new URL(r.url()).pathname === '/api/window');
    await Promise.all([resized(), desktop.page.setViewportSize({width: 1280, height: 560})]);
    await desktop.page.waitForFunction(() => document.body.classList.contains('side'));
    const short = await measure(desktop);
    t.check(short.page.height >= 280, `desktop 1280x560: the page is ${short.page.height} high`);
    await desktop.screenshot('short');
    await Promise.all([resized(), desktop.page.setViewportSize({width: 1024, height: 768})]);
    await desktop.page.waitForFunction(() => !document.body.classList.contains('side'));
    t.check(JSON.stringify((await measure(desktop)).seven) === JSON.stringify(before.seven),
            'desktop: tall again, the keys are as before');
  } finally {
    await phone.close();
    await desktop.close();
    await server.stop();
    removeFolder(folder);
  }
}

export default async function windowLayout(t) {
  await landscape(t);
  await twoWindows(t);
}
