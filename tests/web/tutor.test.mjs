// The tutor in both window sizes: one exercise of each theme answered right and one answered
// wrong with its solution in the solver, a short test to its end with its score, a test left
// half-way (asked first), the scores with their chart, the scores again after a restart, and an
// exercise opened from the documents list's exercises segment.
import {readFileSync} from 'node:fs';
import {join} from 'node:path';

import {documentRows, documentsFolder, openApp, openDrawer, removeFolder, sizes, startServer} from './quillo_app.mjs';
import {chooseFromList, follow, openTutor, storedExercises, tutorAction, tutorDo, tutorFrame, tutorLinks,
        tutorText} from './tutor_app.mjs';

const kThemes = ['SIMPLIFY', 'BINOM', 'FRACTIONS', 'LIN_EQ', 'QUAD_EQ', 'POLY_DIV', 'DERIVATION'];

// The colour and text of each answer's letter button.
async function choiceMarks(app) {
  return app.page.evaluate(() => {
    const doc = document.getElementById('tutor-page').contentDocument;
    return [...doc.querySelectorAll('._fixButton')].map(
        (b) => ({text: b.textContent.trim(), color: getComputedStyle(b).color}));
  });
}

const green = 'rgb(56, 192, 56)';
const red = 'rgb(255, 72, 38)';

async function trainTheme(t, app, folder, theme) {
  const where = `${app.size.name} ${kThemes[theme]}`;
  await chooseFromList(app, '#tutor-theme', theme);
  t.check(await app.page.locator('#tutor-list').isHidden(), `${where}: the list closes`);
  const topic = `${kThemes[theme]}__EASY`;
  const before = storedExercises(folder, topic).length;
  await follow(app, 'TTRN');
  const stored = storedExercises(folder, topic);
  t.check(stored.length === before + 1, `${where}: the exercise is stored at once`);
  const links = await tutorLinks(app);
  const answers = ['TTA__0', 'TTA__1', 'TTA__2', 'TTA__3'];
  t.check(answers.every((code) => links.includes(code)), `${where}: four answers ${links}`);
  if (theme === 0) await app.screenshot('training-question');
  // Answers are links the keyboard reaches.
  const letter = tutorFrame(app).locator('a._fixButton').first();
  await letter.focus();
  t.check(await letter.evaluate((a) => a.ownerDocument.activeElement === a),
          `${where}: an answer takes the focus`);

  const right = stored[0].right;
  await follow(app, `TTA__${right}`);
  let marks = await choiceMarks(app);
  t.check(marks[right] && marks[right].text === '\u2714' && marks[right].color === green,
          `${where}: the right answer is marked ${JSON.stringify(marks)}`);
  t.check((await tutorText(app)).includes('Right!'), `${where}: the page says right`);
  t.check((await tutorLinks(app)).filter((h) => h.startsWith('TTA')).length === 0,
          `${where}: an answered exercise takes no more answers`);
  if (theme === 0) await app.screenshot('training-right');

  await follow(app, 'TTRN');
  const next = storedExercises(folder, topic)[0];
  const wrong = (next.right + 1) % 4;
  await follow(app, `TTA__${wrong}`);
  marks = await choiceMarks(app);
  t.check(marks[wrong] && marks[wrong].text === '\u2718' && marks[wrong].color === red &&
              marks[next.right].color === green,
          `${where}: the wrong answer and the right one are marked ${JSON.stringify(marks)}`);
  t.check((await tutorLinks(app)).includes('TTRS'), `${where}: the solution is offered`);
  if (theme === 3) await app.screenshot('training-wrong');

  // The solution opens in the solver as a new document, worked out step by step.
  const answer = await follow(app, 'TTRS');
  t.check(answer.tutor === null && await app.page.locator('#tutor').isHidden(),
          `${where}: the tutor closes for the solution`);
  t.check((await app.hrefs('SX__')).length > 0, `${where}: the solution shows its steps`);
  if (theme === 3 || theme === 6) await app.screenshot(`solution-${kThemes[theme]}`);
  await openTutor(app);
}

async function session(t, size) {
  const where = size.name;
  const folder = documentsFolder(`tutor-${where}`);
  let server = await startServer(t, folder);
  let app = await openApp(t, server, size);
  const page = app.page;
  try {
    let answer = await openTutor(app);
    t.check(answer.tutor && answer.tutor.modus === 0, `${where}: the tutor opens in training`);
    t.check(await page.locator('#tutor-modes [aria-selected="true"]').textContent() === 'Training',
            `${where}: the switcher shows training`);
    t.check((await tutorLinks(app)).join() === 'TTRN', `${where}: a fresh tutor offers the next exercise`);
    await app.screenshot('tutor-open');

    await tutorDo(app, () => page.locator('#tutor-theme').click(), tutorAction('themes'));
    const rows = page.locator('#tutor-list button[role="menuitemradio"]');
    t.check(await rows.count() === 7, `${where}: seven themes`);
    t.check(await rows.nth(0).getAttribute('aria-checked') === 'true', `${where}: the current theme is checked`);
    await app.screenshot('theme-list');
    await tutorDo(app, () => rows.nth(0).click(), tutorAction('select'));

    for (let theme = 0; theme < kThemes.length; ++theme) await trainTheme(t, app, folder, theme);

    // A short test: QUAD_EQ at HARD takes five exercises.
    await chooseFromList(app, '#tutor-theme', 4);
    await chooseFromList(app, '#tutor-level', 2);
    answer = await tutorDo(app, () => page.locator('#tutor-modes button').nth(1).click(), tutorAction('modus'));
    t.check(answer.tutor.modus === 1 && (await tutorLinks(app)).join() === 'TTTN',
            `${where}: a new test offers its first exercise`);
    t.check((await tutorText(app)).includes('A test is a series'), `${where}: the test explains itself`);
    for (let i = 0; i < 5; ++i) {
      await follow(app, 'TTTN');
      if (i === 1) await app.screenshot('test-running');
      answer = await follow(app, `TTA__${i % 4}`);
    }
    t.check(answer.tutor.complete !== null, `${where}: the last answer shows the finished test`);
    const complete = page.locator('#tutor-complete');
    t.check(await complete.isVisible(), `${where}: the test-complete view is shown`);
    t.check(await page.locator('#tutor-complete-title').textContent() === 'Test finished',
            `${where}: its title`);
    t.check((await tutorText(app, 'tutor-finished')).includes('Your score is stored'), `${where}: its page`);
    const box = await complete.boundingBox();
    if (size.tablet) {
      t.check(Math.round(box.width) === 480 && Math.round(box.height) === 600,
              `${where}: a popover of 480 by 600, not ${box.width} by ${box.height}`);
      t.check(await page.locator('#tutor-complete-done').isHidden(), `${where}: no DONE on a tablet`);
    } else {
      t.check(box.width === size.width && await page.locator('#tutor-complete-done').isVisible(),
              `${where}: a full screen with DONE on a phone`);
    }
    await app.screenshot('test-complete');
    if (size.tablet) {
      await tutorDo(app, () => page.keyboard.press('Escape'), tutorAction('closeComplete'));
    } else {
      await tutorDo(app, () => page.locator('#tutor-complete-done').click(), tutorAction('closeComplete'));
    }
    t.check(await complete.isHidden(), `${where}: the finished view closes`);
    t.check((await tutorLinks(app)).includes('TTTW'), `${where}: the finished test offers a new one`);
    const testExercises = storedExercises(folder, 'QUAD_EQ__HARD').slice(0, 5);
    const rights = testExercises.filter((e) => e.given === e.right).length;
    const tests = readFileSync(join(folder, 'TESTS.xml'), 'utf8');
    t.check(testExercises.length === 5 && testExercises.every((e) => e.given >= 0),
            `${where}: the test's exercises went into the store`);
    t.check(new RegExp(`<topic>QUAD_EQ__HARD</topic>[\\s\\S]*<score>${rights}(\\.0+)?</score>`).test(tests),
            `${where}: the test is stored with its score ${rights}: ${tests}`);

    // A test left half-way asks first; confirming moves its exercises into the training.
    await follow(app, 'TTTW');
    await follow(app, 'TTTN');
    await follow(app, 'TTA__0');
    await follow(app, 'TTTN');
    answer = await tutorDo(app, () => page.keyboard.press('Escape'), tutorAction('close'));
    t.check(answer.tutor && answer.tutor.confirm && answer.tutor.confirm.tag === 19,
            `${where}: Escape during a test asks first`);
    await tutorDo(app, () => page.locator('#tutor-confirm button').nth(1).click(), tutorAction('alert'));
    t.check(await page.locator('#tutor').isVisible() && await page.locator('#tutor-confirm').isHidden(),
            `${where}: going on keeps the tutor`);
    const storedBefore = storedExercises(folder, 'QUAD_EQ__HARD').length;
    answer = await tutorDo(app, () => page.locator('#tutor-modes button').nth(2).click(), tutorAction('modus'));
    t.check(answer.tutor.confirm && answer.tutor.confirm.tag === 12 && answer.tutor.modus === 1,
            `${where}: the scores ask first during a test`);
    t.check(await page.locator('#tutor-confirm').isVisible(), `${where}: the confirmation is shown`);
    t.check(await page.locator('#tutor-confirm button').nth(1).evaluate((b) => b === document.activeElement),
            `${where}: the confirmation's safe button has the focus`);
    await app.screenshot('leave-test-confirm');
    answer = await tutorDo(app, () => page.locator('#tutor-confirm button').nth(0).click(), tutorAction('alert'));
    t.check(answer.tutor.modus === 2, `${where}: confirming shows the scores`);
    t.check(storedExercises(folder, 'QUAD_EQ__HARD').length === storedBefore + 2,
            `${where}: the cancelled test's exercises are kept`);
    t.check(await page.locator('#tutor-theme').isHidden(), `${where}: no topic buttons on the scores`);
    const chart = async () => app.page.evaluate(() => {
      const doc = document.getElementById('tutor-page').contentDocument;
      return doc.querySelectorAll('svg').length;
    });
    t.check(await chart() > 0 && (await tutorText(app)).includes('Quadratic'),
            `${where}: the scores show the chart and the topic: ${await tutorText(app)}`);
    await app.screenshot('scores');

    // Leaving returns to the solver, the focus to the bar's entry.
    await tutorDo(app, () => page.locator('#tutor-done').click(), tutorAction('close'));
    t.check(await page.locator('#tutor').isHidden(), `${where}: the tutor closes`);
    t.check(await page.locator('#nav-tutor').evaluate((b) => b === document.activeElement),
            `${where}: the focus is back on the tutor entry`);

    // After a restart the scores are there again.
    await app.close();
    await server.stop();
    server = await startServer(t, folder);
    app = await openApp(t, server, size);
    await openTutor(app);
    await tutorDo(app, () => app.page.locator('#tutor-modes button').nth(2).click(), tutorAction('modus'));
    t.check(await chart() > 0 && (await tutorText(app)).includes('Quadratic'),
            `${where}: the scores survive a restart`);
    await app.screenshot('scores-after-restart');
    await tutorDo(app, () => app.page.locator('#tutor-done').click(), tutorAction('close'));

    // The documents list's exercises: the current topic's, newest first; one opens as a document.
    await openDrawer(app);
    await app.perform('/api/documents', () => app.page.locator('#documents [role="tab"]').nth(1).click());
    t.check(await app.page.locator('#documents button.topic').count() === 2,
            `${where}: the exercises show the theme and level buttons`);
    // A fresh run starts at the first topic; the bar's choosers select another.
    let rowsNow = await documentRows(app);
    t.check(rowsNow.length === storedExercises(folder, 'SIMPLIFY__EASY').length,
            `${where}: ${rowsNow.length} rows of the first topic`);
    for (const [nth, row] of [[0, 4], [1, 2]]) {
      await app.page.locator('#documents button.topic').nth(nth).click();
      await app.perform('/api/documents',
                        () => app.page.locator(`#documents .topic-chooser button`).nth(row).click());
    }
    t.check(await app.page.locator('#documents button.topic').nth(0).textContent() === 'Quadratic equations',
            `${where}: the theme button names the chosen theme`);
    rowsNow = await documentRows(app);
    const quad = storedExercises(folder, 'QUAD_EQ__HARD');
    t.check(rowsNow.length === quad.length, `${where}: ${rowsNow.length} rows for ${quad.length} exercises`);
    await app.screenshot('exercises-segment');
    const first = rowsNow[0];
    await app.perform('/api/documents', () => app.page.locator('#documents .row').first().click());
    t.check(await app.page.locator('#documents').isHidden(), `${where}: choosing an exercise closes the drawer`);
    const members = await app.firstMember();
    t.check(members === first, `${where}: the exercise ${first} became the document ${members}`);
    const after = await openDrawer(app);
    t.check(after[0] === first && await app.page.locator('#documents [role="tab"][aria-selected="true"]').textContent()
            !== 'Exercises', `${where}: back to own documents with the new one on top`);
    await app.screenshot('exercise-opened');
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

export default async function tutorScreens(t) {
  for (const size of sizes) await session(t, size);
}
