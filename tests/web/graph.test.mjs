// The graph view in both window sizes: the markers of x³ − x where the controller puts them,
// a tap on a root and its call-out, wheel zoom with new grid labels, panning, the reset
// button, a trigonometric curve drawn again after zooming, the stretch button, the keyboard,
// help, and "Done".
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';

import {documentsFolder, openApp, openDrawer, removeFolder, sizes, startServer} from './quillo_app.mjs';

const graphCall = (action) => (request) => request.postDataJSON().action === action;

// Waits until every tile of the current scale in view has loaded and the placeholder is gone.
async function tilesLoaded(app) {
  await app.page.waitForFunction(() => {
    const layer = document.querySelector('#graph-view .tiles:not(.placeholder)');
    if (!layer || layer.pending !== 0 || layer.tiles.size === 0) return false;
    return !document.querySelector('#graph-view .tiles.placeholder');
  });
}

async function graphAction(app, action, doIt) {
  const answer = await app.perform('/api/graph', doIt, graphCall(action));
  if (answer.graph) await tilesLoaded(app);
  return answer.graph;
}

// A world point in the view's coordinates, by the controller's own mapping.
function inView(g, x, y) {
  return {x: (x - g.world.left) * g.world.zoomX - g.offset.x,
          y: (g.world.top - y) * g.world.zoomY - g.offset.y};
}

// The colours the loaded tiles show at points of the view, read from a canvas.
async function colorsAt(app, points) {
  return app.page.evaluate((pts) => {
    const view = document.getElementById('graph-view');
    const layer = view.querySelector('.tiles:not(.placeholder)');
    const canvas = document.createElement('canvas');
    canvas.width = view.clientWidth;
    canvas.height = view.clientHeight;
    const ctx = canvas.getContext('2d');
    const m = new DOMMatrix(getComputedStyle(layer).transform);
    for (const img of layer.querySelectorAll('img.tile')) {
      ctx.drawImage(img, parseFloat(img.style.left) + m.e, parseFloat(img.style.top) + m.f);
    }
    return pts.map((p) => [...ctx.getImageData(Math.round(p.x), Math.round(p.y), 1, 1).data]);
  }, points);
}

const isRed = ([r, g, b]) => r > 200 && g < 90 && b < 90;
const isWhite = ([r, g, b]) => r > 230 && g > 230 && b > 230;

// The labels of the tiles in view.
async function tileLabels(app) {
  return app.page.evaluate(async () => {
    const layer = document.querySelector('#graph-view .tiles:not(.placeholder)');
    const texts = [];
    for (const img of layer.querySelectorAll('img.tile')) {
      const svg = await (await fetch(img.src, {credentials: 'same-origin'})).text();
      for (const m of svg.matchAll(/<text[^>]*>([^<]*)<\/text>/g)) texts.push(m[1]);
    }
    return [...new Set(texts)].sort();
  });
}

async function session(t, size, file) {
  const where = size.name;
  const folder = documentsFolder(`graph-${where}`);
  writeFileSync(join(folder, 'MODELS.xml'), file);
  const server = await startServer(t, folder);
  const app = await openApp(t, server, size);
  const page = app.page;
  try {
    t.check(!(await page.locator('#nav-graph').isDisabled()), `${where}: x³ − x can be drawn`);
    let g = await graphAction(app, 'open', () => page.locator('#nav-graph').click());
    t.check(g && await page.locator('#graph').isVisible(), `${where}: the graph opens`);
    t.check(await page.locator('#graph-title').textContent() === 'Graph', `${where}: title`);
    t.check(
        await page.locator('#graph-view').getAttribute('aria-label') === 'Graph',
        `${where}: accessible name`);
    const summary = await page.locator('#graph-summary').textContent();
    t.check(
        summary.startsWith('Polynomial function; Root at x = -1; Maximum at (-0.58, 0.38)'),
        `${where}: summary ${summary}`);
    await app.screenshot('opened');

    // Three roots and two extrema, each a red ring around a white centre where it belongs.
    const roots = g.points.filter((p) => p.types & 128);
    const extrema = g.points.filter((p) => p.types & (256 | 512));
    t.check(roots.length === 3 && extrema.length === 2,
            `${where}: ${roots.length} roots, ${extrema.length} extrema`);
    for (const p of [...roots, ...extrema]) {
      const v = inView(g, p.x, p.y);
      const [centre, ring] = await colorsAt(app, [v, {x: v.x, y: v.y - 4.5}]);
      t.check(isWhite(centre) && isRed(ring),
              `${where}: marker at (${p.x}, ${p.y}) shows ${centre} / ${ring}`);
    }
    // The box is centred: on a phone its middle is the view's middle.
    const middle = inView(g, 0, 0);
    const view = await page.locator('#graph-view').boundingBox();
    t.check(Math.abs(middle.x - view.width / 2) < 1 && Math.abs(middle.y - view.height / 2) < 1,
            `${where}: the origin stands at ${middle.x}, ${middle.y} of ${view.width}x${view.height}`);

    // A tap beside the root at 1 opens its call-out.
    const root = inView(g, 1, 0);
    g = await graphAction(
        app, 'tap', () => page.mouse.click(view.x + root.x + 5, view.y + root.y - 5));
    const callout = page.locator('#graph-callout');
    t.check(await callout.isVisible(), `${where}: the call-out shows`);
    const text = await callout.innerText();
    t.check(/x: 1\.00\s+y: 0\.00\s+Root/.test(text), `${where}: call-out ${JSON.stringify(text)}`);
    await app.screenshot('callout');

    // The wheel zooms in about the pointer; the new scale has a finer grid.
    const labelsBefore = await tileLabels(app);
    const stepBefore = g.grid.x;
    await page.mouse.move(view.x + middle.x, view.y + middle.y);
    g = await graphAction(app, 'zoom', async () => {
      for (let i = 0; i < 4; ++i) await page.mouse.wheel(0, -200);
    });
    t.check(g.scale > 2, `${where}: zoomed to ${g.scale}`);
    t.check(g.grid.x < stepBefore, `${where}: grid step ${stepBefore} -> ${g.grid.x}`);
    t.check(!(await callout.isVisible()), `${where}: zooming hides the call-out`);
    const labelsAfter = await tileLabels(app);
    t.check(JSON.stringify(labelsAfter) !== JSON.stringify(labelsBefore) &&
                labelsAfter.some((l) => l.includes('.')),
            `${where}: labels ${labelsBefore} -> ${labelsAfter}`);
    const stillMiddle = inView(g, 0, 0);
    t.check(Math.abs(stillMiddle.x - middle.x) < 2 && Math.abs(stillMiddle.y - middle.y) < 2,
            `${where}: the origin stays under the pointer`);
    t.check(await page.locator('#graph-reset').isEnabled(), `${where}: reset is offered`);
    await app.screenshot('zoomed');

    // A drag moves the drawn tiles and ends in one request.
    const before = {...g.offset};
    let requests = 0;
    const count = (r) => {
      if (new URL(r.url()).pathname === '/api/graph') ++requests;
    };
    page.on('request', count);
    g = await graphAction(app, 'pan', async () => {
      await page.mouse.move(view.x + 200, view.y + 300);
      await page.mouse.down();
      for (let i = 1; i <= 10; ++i) await page.mouse.move(view.x + 200 - 12 * i, view.y + 300 - 6 * i);
      await page.mouse.up();
    });
    page.off('request', count);
    t.check(requests === 1, `${where}: ${requests} requests for one pan`);
    t.check(Math.abs(g.offset.x - before.x - 120) < 1 && Math.abs(g.offset.y - before.y - 60) < 1,
            `${where}: panned from ${JSON.stringify(before)} to ${JSON.stringify(g.offset)}`);
    await app.screenshot('panned');

    g = await graphAction(app, 'reset', () => page.locator('#graph-reset').click());
    t.check(g.scale === 1 && !g.reset.enabled, `${where}: reset to scale ${g.scale}`);

    // The arrow keys step through the special points, each with its call-out.
    await page.locator('#graph-view').focus();
    await graphAction(app, 'point', () => page.keyboard.press('ArrowRight'));
    t.check(/x: -1\.00/.test(await callout.innerText()), `${where}: first point by key`);
    await graphAction(app, 'point', () => page.keyboard.press('ArrowRight'));
    t.check(/Maximum/.test(await callout.innerText()), `${where}: second point by key`);
    await page.locator('#graph-summary').focus();
    t.check(await page.evaluate(() => document.activeElement.id) === 'graph-summary',
            `${where}: the summary is reachable by keyboard`);

    // Help opens above the graph and leaves it open.
    const help = await app.perform('/api/graph', () => page.locator('#graph-help').click(),
                                   graphCall('help'));
    t.check(help.definitions && await page.locator('#panel').isVisible(), `${where}: help shows`);
    await app.screenshot('help');
    // Escape closes the help (a phone's full-screen panel, a tablet's floating one), not the graph.
    await page.keyboard.press('Escape');
    t.check(await page.locator('#panel').isHidden() && await page.locator('#graph').isVisible(),
            `${where}: Escape closes the help and leaves the graph`);

    const closed = await app.perform('/api/graph', () => page.locator('#graph-done').click(),
                                     graphCall('close'));
    t.check(closed.graph === null && await page.locator('#graph').isHidden(), `${where}: Done closes`);
    t.check(await page.evaluate(() => document.activeElement.id) === 'nav-graph',
            `${where}: focus is back on the graph button`);

    // The sine, drawn again for each tile after a zoom.
    await openDrawer(app);
    await app.perform('/api/documents',
                      () => page.locator('#documents .row[data-row="1"]').click());
    g = await graphAction(app, 'open', () => page.locator('#nav-graph').click());
    const curve = async () => app.page.evaluate(async () => {
      const layer = document.querySelector('#graph-view .tiles:not(.placeholder)');
      const paths = [];
      for (const img of layer.querySelectorAll('img.tile')) {
        const svg = await (await fetch(img.src, {credentials: 'same-origin'})).text();
        for (const m of svg.matchAll(/stroke-linejoin="round" stroke="#000000" d="([^"]*)"/g)) {
          paths.push(m[1]);
        }
      }
      return paths.join('');
    });
    const sineBefore = await curve();
    await app.screenshot('sine');
    const centre = inView(g, 0, 0);
    await page.mouse.move(view.x + centre.x, view.y + centre.y);
    g = await graphAction(app, 'zoom', async () => {
      for (let i = 0; i < 6; ++i) await page.mouse.wheel(0, -250);
    });
    const sineAfter = await curve();
    // Sampled per tile: about one point per display point, however far in.
    const segments = (sineAfter.match(/L/g) || []).length;
    t.check(g.scale > 4 && segments > 300, `${where}: ${segments} segments at scale ${g.scale}`);
    t.check(sineAfter !== sineBefore, `${where}: the sine was drawn again`);
    // Still on the sine: sin(0.3) at x = 0.3.
    const [onCurve] = await colorsAt(app, [inView(g, 0.3, Math.sin(0.3))]);
    t.check(onCurve[0] < 80 && onCurve[1] < 80, `${where}: the curve passes sin(0.3): ${onCurve}`);
    await app.screenshot('sine-zoomed');
    await app.perform('/api/graph', () => page.keyboard.press('Escape'), graphCall('close'));
    t.check(await page.locator('#graph').isHidden(), `${where}: Escape closes`);

    // x³ − 12x had its box widened a lot: the stretch button shows the measured aspect.
    await openDrawer(app);
    await app.perform('/api/documents',
                      () => page.locator('#documents .row[data-row="2"]').click());
    g = await graphAction(app, 'open', () => page.locator('#nav-graph').click());
    const stretch = page.locator('#graph-stretch');
    t.check(await stretch.isVisible() && await stretch.textContent() === 'Stretch',
            `${where}: the stretch button is offered`);
    t.check(Math.abs(g.world.zoomX / g.world.zoomY - 1) < 1e-6, `${where}: equal units first`);
    g = await graphAction(app, 'stretch', () => stretch.click());
    t.check(await stretch.textContent() === 'Unstretch', `${where}: the button says what it does next`);
    t.check(g.world.zoomX / g.world.zoomY > 1.5, `${where}: x stretched ${g.world.zoomX / g.world.zoomY}`);
    await app.screenshot('stretched');
    g = await graphAction(app, 'stretch', () => stretch.click());
    t.check(Math.abs(g.world.zoomX / g.world.zoomY - 1) < 1e-6, `${where}: equal units again`);
    await app.perform('/api/graph', () => page.locator('#graph-done').click(), graphCall('close'));
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

// Fingers: a two-finger spread zooms, one finger pans, a short touch taps; a trackpad pinch
// (a wheel with the Ctrl key) zooms as well.
async function touchSession(t, size, file) {
  const where = `${size.name} touch`;
  const folder = documentsFolder(`graph-touch-${size.name}`);
  writeFileSync(join(folder, 'MODELS.xml'), file);
  const server = await startServer(t, folder);
  const app = await openApp(t, server, size, {touch: true});
  const page = app.page;
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], id) => ({x, y, id})),
  });
  try {
    let g = await graphAction(app, 'open', () => page.locator('#nav-graph').tap());
    const view = await page.locator('#graph-view').boundingBox();
    const cx = view.x + view.width / 2, cy = view.y + view.height / 2;
    g = await graphAction(app, 'zoom', async () => {
      await touch('touchStart', [[cx - 20, cy], [cx + 20, cy]]);
      for (let i = 1; i <= 8; ++i) await touch('touchMove', [[cx - 20 - 5 * i, cy], [cx + 20 + 5 * i, cy]]);
      await touch('touchEnd', []);
    });
    t.check(Math.abs(g.scale - 3) < 0.2, `${where}: spread from 40 to 120 points zooms to ${g.scale}`);
    const origin = inView(g, 0, 0);
    t.check(Math.abs(origin.x - view.width / 2) < 2 && Math.abs(origin.y - view.height / 2) < 2,
            `${where}: the spread kept the origin between the fingers`);
    const before = {...g.offset};
    g = await graphAction(app, 'pan', async () => {
      await touch('touchStart', [[cx, cy]]);
      for (let i = 1; i <= 8; ++i) await touch('touchMove', [[cx - 10 * i, cy - 5 * i]]);
      await touch('touchEnd', []);
    });
    t.check(Math.abs(g.offset.x - before.x - 80) < 1 && Math.abs(g.offset.y - before.y - 40) < 1,
            `${where}: a finger pans by ${g.offset.x - before.x}, ${g.offset.y - before.y}`);
    const root = inView(g, 1, 0);
    g = await graphAction(app, 'tap', async () => {
      await touch('touchStart', [[view.x + root.x, view.y + root.y + 6]]);
      await touch('touchEnd', []);
    });
    t.check(g.callout && g.callout.lines[0] === 'x: 1.00   y: 0.00', `${where}: a touch on the root`);
    await app.screenshot('touch');
    const scale = g.scale;
    await page.mouse.move(cx, cy);
    await page.keyboard.down('Control');
    g = await graphAction(app, 'zoom', () => page.mouse.wheel(0, 60));
    await page.keyboard.up('Control');
    t.check(g.scale < scale, `${where}: a trackpad pinch zooms out from ${scale} to ${g.scale}`);
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

export default async function graph(t) {
  const models = ['x^3-12*x', '#si(x)', 'x^3-x'].map((text) => {
    const model = t.run(['model', text]);
    if (model.status !== 0) throw new Error(`quillo model ${text}: ${model.stderr}`);
    return model.stdout.trim();
  });
  const file = models.join('\n');
  for (const size of sizes) await session(t, size, file);
  for (const size of sizes) await touchSession(t, size, file);
}
