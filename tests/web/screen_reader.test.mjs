// What a screen reader gets, read from Chromium's accessibility tree in a phone, a landscape
// phone and a desktop window: formulas on the page, in the documents list and over the graph
// are images named in words; the input line is a focusable field holding the term in words
// and saying where its cursor stands; buttons and keys have names; busy states are announced;
// and the language of the page and of its frames follows the settings.
import {documentsFolder, openApp, removeFolder, sizes, startServer} from './quillo_app.mjs';
import {chooseFromList, follow, openTutor, storedExercises, tutorAction, tutorDo} from './tutor_app.mjs';

const windows = [
  {...sizes[0], touch: true},
  {name: 'landscape', width: 844, height: 390, tablet: false, touch: true},
  {...sizes[1], touch: false},
];

// The input line's field as the accessibility tree holds it (an ARIA text field's value and
// description are not part of Playwright's snapshot).
async function lineField(app) {
  const cdp = await app.page.context().newCDPSession(app.page);
  try {
    const {nodes} = await cdp.send('Accessibility.getFullAXTree');
    const field = nodes.find((n) => !n.ignored && n.role?.value === 'textbox');
    return field ? {name: field.name?.value, value: field.value?.value ?? '',
                    description: field.description?.value ?? ''} : null;
  } finally {
    await cdp.detach();
  }
}

// The links of the page frame as Chromium exposes them, each with the names of the images
// inside it. (Playwright's snapshot leaves out SVG links, which have only an xlink:href.)
async function pageLinks(app) {
  const cdp = await app.page.context().newCDPSession(app.page);
  try {
    const {frameTree} = await cdp.send('Page.getFrameTree');
    const find = (tree) => /\/page\?v=/.test(tree.frame.url)
        ? tree.frame.id : (tree.childFrames || []).map(find).find(Boolean);
    const {nodes} = await cdp.send('Accessibility.getFullAXTree', {frameId: find(frameTree)});
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const images = (n) => (n.childIds || []).flatMap((id) => {
      const child = byId.get(id);
      if (!child) return [];
      return child.role?.value === 'image' ? [child.name?.value] : images(child);
    });
    return nodes.filter((n) => !n.ignored && n.role?.value === 'link')
        .map((n) => ({name: n.name?.value, images: images(n)}));
  } finally {
    await cdp.detach();
  }
}

// Formula pictures that no screen reader could name: in the page frame, or in the window
// under `selector`.
async function unnamedFormulas(app, selector = null) {
  return app.page.evaluate((within) => {
    const root = within ? document.querySelector(within)
                        : document.getElementById('page').contentDocument;
    const named = (e) => e && e.getAttribute('role') === 'img' && e.getAttribute('aria-label');
    // Symbols hidden from assistive technology are decoration of a named button.
    return [...root.querySelectorAll('svg:not([aria-hidden=true])')]
        .filter((svg) => !named(svg) && !named(svg.querySelector('g[role=img]')))
        .map((svg) => svg.outerHTML.slice(0, 200));
  }, selector);
}

async function waitForLine(app, predicate, what) {
  for (let i = 0; i < 100; ++i) {
    const field = await lineField(app);
    if (field && predicate(field)) return field;
    await app.page.waitForTimeout(50);
  }
  const field = await lineField(app);
  app.t.check(false, `${app.size.name}: ${what}: ${JSON.stringify(field)}`);
  return field;
}

async function session(t, size) {
  const where = size.name;
  const folder = documentsFolder(`speech-${where}`);
  const server = await startServer(t, folder);
  const app = await openApp(t, server, size, {touch: size.touch});
  app.t = t;
  const {page} = app;
  try {
    t.check(await page.evaluate(() => document.documentElement.lang) === 'en',
            `${where}: the window's language`);
    let field = await lineField(app);
    t.check(field && field.name === 'Input line', `${where}: the input line is a text field ${JSON.stringify(field)}`);

    // The line takes the focus and is typed into while it has it.
    await page.locator('#line-field').focus();
    t.check(await page.evaluate(() => document.activeElement.id) === 'line-field',
            `${where}: the input line has the focus`);
    await app.type('2x^2+3x=5');
    field = await waitForLine(
        app, (f) => f.value === '2 x squared plus 3 x equals 5' &&
            f.description === 'cursor at the end, after 5',
        'the line in words, the cursor at its end');
    await app.perform('/api/key', () => page.keyboard.press('ArrowLeft'));
    await waitForLine(app, (f) => f.description === 'cursor after equals',
                      'one step left the cursor stands after "="');
    // The field has the focus: the key is echoed with the token it passed.
    await page.waitForFunction(() => document.getElementById('announce').textContent === 'equals');
    await app.screenshot('typed');
    // The keyboard shows while there are no steps; its keys are buttons with names.
    const keys = await page.locator('#input-area').ariaSnapshot();
    t.check(/group "Maths keyboard"/.test(keys) && /button "Delete"/.test(keys) &&
                /button "7"/.test(keys),
            `${where}: the keyboard and its keys are named:\n${keys}`);

    // The page: its language, the member as a link that holds the named image, the buttons.
    t.check(await app.frame().locator('html').getAttribute('lang') === 'en',
            `${where}: the page's language`);
    let tree = await app.frame().locator('body').ariaSnapshot();
    t.check(/img "2 x squared plus 3 x equals 5"/.test(tree),
            `${where}: the problem is a named picture:\n${tree}`);
    t.check(/link "Solve the equation for x"/.test(tree), `${where}: a recommendation:\n${tree}`);

    // A busy state is announced: the answer is held back until the spinner shows.
    await page.route('**/api/link', async (route) => {
      await new Promise((resolve) => setTimeout(resolve, 600));
      await route.continue();
    });
    await app.perform('/api/link', async () => {
      const index = (await app.links()).findIndex((l) => l.href === 'P__SOLVE_EQ');
      await app.frame().locator('a').nth(index).click();
      await page.waitForFunction(
          () => document.getElementById('announce').textContent === 'Calculating …');
    });
    await page.unroute('**/api/link');
    const announced = await page.locator('#announce').ariaSnapshot();
    t.check(announced.includes('status: Calculating …'),
            `${where}: the busy state in the live region: ${announced}`);
    tree = await app.frame().locator('body').ariaSnapshot();
    t.check(/img "x sub 1 equals 1"/.test(tree) && /img "x sub 2 equals minus 5 halves"/.test(tree),
            `${where}: the solution is read out:\n${tree}`);
    t.check(/link "Fold the step"/.test(tree) && /link "Unfold the step"/.test(tree) &&
                /link "Delete this step and the ones after it"/.test(tree),
            `${where}: the step controls are named:\n${tree}`);
    const unnamed = await unnamedFormulas(app);
    t.check(unnamed.length === 0, `${where}: unnamed formulas on the page: ${unnamed}`);
    await app.screenshot('solved');

    // A definition from the page: its frame is named and speaks the language too.
    const definition = await app.follow('D__DEF_EQUATION');
    await page.waitForFunction(() => {
      const frame = document.querySelector('#panel iframe.definition');
      return frame && frame.contentDocument && frame.contentDocument.readyState === 'complete' &&
          frame.contentDocument.URL === frame.src;
    });
    const definitionFrame = page.locator('#panel iframe.definition');
    t.check(await definitionFrame.getAttribute('title') === 'Explanation',
            `${where}: the definition's frame is named`);
    t.check(await page.frameLocator('#panel iframe.definition').locator('html').getAttribute('lang') ===
                'en',
            `${where}: the definition's language`);
    const viewer = await page.locator('#panel .buttons').ariaSnapshot();
    t.check(/button "Back"/.test(viewer) && /button "Forward"/.test(viewer) &&
                /button "List of explanations"/.test(viewer),
            `${where}: the viewer's symbols are named:\n${viewer}`);
    if (definition.definitions.doneButton) {
      await page.locator('#panel .buttons button').last().click();
    } else {
      await page.locator('#overlay').click({position: {x: 5, y: size.height - 5}});
    }
    await page.locator('#panel').waitFor({state: 'hidden'});

    // The bar's buttons.
    const bar = await page.locator('#bar').ariaSnapshot();
    t.check(/button "My problems"/.test(bar) && /button "Settings"/.test(bar),
            `${where}: the bar's buttons are named:\n${bar}`);

    // The documents list names its formulas.
    await app.perform('/api/nav', () => page.locator('#nav-documents').click());
    const list = await page.locator('#documents').ariaSnapshot();
    t.check(/img "2 x squared plus 3 x equals 5"/.test(list), `${where}: a documents row:\n${list}`);
    t.check(/button "Help"/.test(list) && /button "New"/.test(list),
            `${where}: the list's symbols are named:\n${list}`);
    const unnamedRows = await unnamedFormulas(app, '#documents');
    t.check(unnamedRows.length === 0, `${where}: unnamed formulas in the list: ${unnamedRows}`);
    await app.screenshot('documents');

    // A function over the graph, in a new document.
    await app.perform('/api/documents', () => page.locator('#documents > button').last().click());
    await app.type('x^2-1');
    await app.perform('/api/graph', () => page.locator('#nav-graph').click());
    await page.locator('#graph-formula svg').waitFor();
    const overlay = await page.locator('#graph-formula').ariaSnapshot();
    t.check(/img "x squared minus 1"/.test(overlay), `${where}: the graph's formula:\n${overlay}`);
    await app.screenshot('graph');
    await app.perform('/api/graph', () => page.locator('#graph-done').click());

    await tutorSpeech(t, app, folder);

    // In German every part speaks German.
    await app.perform('/api/nav', () => page.locator('#nav-settings').click());
    await app.perform('/api/settings', () => page.locator('#panel .flags button').nth(1).click());
    await page.waitForFunction(() => document.documentElement.lang === 'de');
    await app.perform('/api/settings', () => page.locator('#panel button.done').click());
    t.check(await app.frame().locator('html').getAttribute('lang') === 'de',
            `${where}: the page's language after the change`);
    t.check(await page.locator('#page').getAttribute('title') === 'Lösungsseite',
            `${where}: the page's frame is named in German`);
    tree = await app.frame().locator('body').ariaSnapshot();
    t.check(/img "x Quadrat minus 1"/.test(tree), `${where}: the formula in German:\n${tree}`);
    await waitForLine(app, (f) => f.name === 'Eingabezeile' && f.value === 'x Quadrat minus 1',
                      'the line in German at once');
    await app.type('1/2+1/3');
    field = await waitForLine(app, (f) => f.name === 'Eingabezeile' &&
                                  f.value === 'ein halb plus ein Drittel' &&
                                  f.description === 'Cursor am Ende, nach 3',
                              'the line in German');
    tree = await app.frame().locator('body').ariaSnapshot();
    t.check(/img "ein halb plus ein Drittel gleich 0.83"/.test(tree), `${where}: the fractions in German:\n${tree}`);
    await app.screenshot('german');

    // The members of a system are links holding their named pictures.
    await app.follow('TS__1');
    await app.type('x=2');
    const links = await pageLinks(app);
    const member = (name) => links.some((l) => l.name === name && l.images.join() === name);
    t.check(member('ein halb plus ein Drittel') && member('x gleich 2'),
            `${where}: the members are links named by their pictures: ${JSON.stringify(links)}`);
    await app.screenshot('system');
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

// The tutor page's tree as Playwright reads it, and the names its formula pictures carry.
async function tutorTree(app) {
  return app.page.frameLocator('#tutor-page').locator('body').ariaSnapshot();
}
async function tutorFormulaNames(app) {
  return app.page.evaluate(() => {
    const doc = document.getElementById('tutor-page').contentDocument;
    return [...doc.querySelectorAll('[aria-hidden=true] [role=img]')].map((e) => e.getAttribute('aria-label'));
  });
}

// The tutor: each answer is one button read "A, x equals 4"; once answered the marks say which
// was right and which was given; the verdict and the making of an exercise are announced; the
// progress of a test, a score row and the scores chart are pictures named by what they show.
async function tutorSpeech(t, app, folder) {
  const where = app.size.name;
  const {page} = app;
  await openTutor(app);
  t.check(await page.frameLocator('#tutor-page').locator('html').getAttribute('lang') === 'en',
          `${where}: the tutor page's language`);
  // Making the exercise is announced while it takes.
  await page.route('**/api/tutor', async (route) => {
    await new Promise((resolve) => setTimeout(resolve, 600));
    await route.continue();
  });
  await follow(app, 'TTRN');
  await page.unroute('**/api/tutor');
  t.check(await page.locator('#announce').textContent() === 'Calculating …',
          `${where}: the busy state of a new exercise is announced`);
  let formulas = await tutorFormulaNames(app);
  let tree = await tutorTree(app);
  const letters = ['A', 'B', 'C', 'D'];
  t.check(formulas.length === 4 && formulas.every((name, i) => name &&
              tree.includes(`link "${letters[i]}, ${name}"`)),
          `${where}: each answer is one link named with its formula ${JSON.stringify(formulas)}:\n${tree}`);
  t.check(!/link "A"/.test(tree), `${where}: no letter is read alone:\n${tree}`);
  // The formula's own link is for the pointer: Tab reaches each answer once.
  const tabbable = await page.evaluate(() => {
    const doc = document.getElementById('tutor-page').contentDocument;
    return [...doc.querySelectorAll('a')].filter((a) => a.tabIndex >= 0)
        .map((a) => a.getAttribute('href') || a.getAttributeNS('http://www.w3.org/1999/xlink', 'href'));
  });
  t.check(tabbable.filter((h) => h.startsWith('TTA')).join() === 'TTA__0,TTA__1,TTA__2,TTA__3',
          `${where}: Tab meets each answer once: ${tabbable}`);

  const [exercise] = storedExercises(folder, 'SIMPLIFY__EASY');
  const wrong = (exercise.right + 1) % 4;
  await follow(app, `TTA__${wrong}`);
  await page.waitForFunction(() => document.getElementById('announce').textContent ===
      'Not quite. The right answer is marked in green.');
  formulas = await tutorFormulaNames(app);
  tree = await tutorTree(app);
  t.check(tree.includes(`img "Right answer, ${formulas[exercise.right]}"`) &&
              tree.includes(`img "Your answer, wrong, ${formulas[wrong]}"`),
          `${where}: the marks say which answer was right and which was given:\n${tree}`);
  await app.screenshot('tutor-answered');

  // A short test: QUAD_EQ at HARD takes five exercises; its progress is named as it goes.
  await chooseFromList(app, '#tutor-theme', 4);
  await chooseFromList(app, '#tutor-level', 2);
  await tutorDo(app, () => page.locator('#tutor-modes button').nth(1).click(), tutorAction('modus'));
  for (let i = 0; i < 5; ++i) {
    await follow(app, 'TTTN');
    await follow(app, `TTA__${i % 4}`);
    if (i === 0) {
      tree = await tutorTree(app);
      t.check(/img "Test Quadratic equations, Hard: 1 of 5 exercises answered, (0|100) % right, \d+ s"/.test(tree),
              `${where}: the progress picture is named:\n${tree}`);
    }
  }
  const finished = await page.frameLocator('#tutor-finished').locator('body').ariaSnapshot();
  t.check(/img "Test Quadratic equations, Hard: 5 of 5 exercises answered, \d+ % right/.test(finished),
          `${where}: the finished test's picture is named:\n${finished}`);
  await tutorDo(app, () => page.keyboard.press('Escape'), tutorAction('closeComplete'));
  await tutorDo(app, () => page.locator('#tutor-modes button').nth(2).click(), tutorAction('modus'));
  tree = await tutorTree(app);
  t.check(/img "Scores of the tests: Quadratic equations, Hard: 1 test, \d+ %"/.test(tree) &&
              /img "Quadratic equations, Hard: \d+ %, \d+ s"/.test(tree),
          `${where}: the scores chart and the score row are named:\n${tree}`);
  await app.screenshot('tutor-scores');
  await tutorDo(app, () => page.locator('#tutor-done').click(), tutorAction('close'));
}

export default async function screenReader(t) {
  for (const size of windows) await session(t, size);
}
