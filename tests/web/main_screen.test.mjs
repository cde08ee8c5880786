// The main screen in both window sizes, as a user works through one problem: typing it, applying
// a recommendation, folding and deleting a step, editing a member, changing the unknown and
// reading a definition with the viewer's history.
import {documentsFolder, openApp, removeFolder, sizes, startServer} from './quillo_app.mjs';

async function inputShown(app) { return app.page.locator('#input-area').isVisible(); }

// The viewer's page: its heading, and the state of the back and forward buttons.
async function viewer(app) {
  const panel = app.page.locator('#panel');
  const buttons = panel.locator('.buttons button');
  const frame = app.page.frameLocator('#panel iframe.definition');
  return {
    shown: await panel.isVisible(),
    title: (await frame.locator('._h1').first().textContent()).trim(),
    back: await buttons.nth(0).isEnabled(),
    forward: await buttons.nth(1).isEnabled(),
  };
}

// The viewer's page is a fresh frame with every answer; this waits until it has loaded.
async function waitForDefinition(app, answer) {
  await app.page.waitForFunction((v) => {
    const frame = document.querySelector('#panel iframe.definition');
    const doc = frame && frame.contentDocument;
    return frame.src.endsWith(`/definition?v=${v}`) && doc && doc.URL === frame.src &&
        doc.readyState === 'complete' && doc.querySelector('._h1');
  }, String(answer.definitions.page));
}

async function session(t, size) {
  const where = size.name;
  const folder = documentsFolder(`main-${where}`);
  const server = await startServer(t, folder);
  const app = await openApp(t, server, size);
  try {
    t.check(await inputShown(app), `${where}: an empty document shows the input field`);
    await app.screenshot('start');

    // Typing: the page follows the field and offers its recommendations.
    await app.type('1+2*3');
    t.check(
        await app.firstMember() === '1+2∙3=7',
        `${where}: typed member reads ${await app.firstMember()}`);
    const offered = await app.hrefs('P__');
    t.check(offered.includes('P__CALCULATE'), `${where}: recommendations ${offered}`);
    await app.screenshot('typed');

    // Applying a recommendation adds a step and puts the keyboard away.
    let answer = await app.follow('P__CALCULATE');
    t.check(answer.spinner !== undefined, `${where}: a recommendation announces the busy text`);
    const deletable = await app.hrefs('SX__');
    t.check(deletable.length === 1, `${where}: one deletable step after applying, ${deletable}`);
    t.check(!(await inputShown(app)), `${where}: a document with steps hides the input field`);
    t.check(await app.page.locator('#spinner').isHidden(), `${where}: the busy indicator is gone`);
    await app.screenshot('applied');

    // Folding turns the step's arrow and keeps the page where it was.
    const fold = (await app.links()).find((l) => l.href.startsWith('SF__'));
    if (t.check(fold, `${where}: the applied step has a fold arrow`)) {
      answer = await app.follow(fold.href);
      const after = (await app.links()).find((l) => l.href === fold.href);
      t.check(
          after && after.text !== fold.text,
          `${where}: fold arrow ${fold.text} became ${after && after.text}`);
      t.check(answer.scrollTo !== -1, `${where}: folding does not jump to the end`);
      await app.screenshot('folded');
    }

    // Deleting the step brings back the recommendations and the input field.
    await app.follow(deletable[0]);
    t.check((await app.hrefs('SX__')).length === 0, `${where}: the step is gone`);
    t.check(
        (await app.hrefs('P__')).includes('P__CALCULATE'),
        `${where}: recommendations are back after deleting`);
    t.check(await inputShown(app), `${where}: the input field is back after deleting`);
    await app.screenshot('deleted');

    // Editing a member of a solved document drops its steps and fills the field.
    await app.follow('P__CALCULATE');
    answer = await app.follow('TS__0');
    t.check(answer.keyboardVisible === true, `${where}: editing a member shows the keyboard`);
    t.check((await app.hrefs('SX__')).length === 0, `${where}: editing drops the steps`);
    t.check(
        await app.lineTerm() === '1+2*3',
        `${where}: the field holds "${await app.lineTerm()}"`);
    await app.type('3*x+5*x');
    t.check(
        await app.firstMember() === '3x+5x',
        `${where}: edited member reads ${await app.firstMember()}`);
    await app.screenshot('edited');

    // A definition link in a step's text opens the viewer; its own links move through the
    // history, and back returns to the first page.
    await app.follow('P__NORMALIZE');
    const definitionLinks = await app.hrefs('D__');
    if (t.check(
            definitionLinks.includes('D__DEF_TERM'),
            `${where}: the step's text links its definitions, ${definitionLinks}`)) {
      answer = await app.follow('D__DEF_TERM');
      await waitForDefinition(app, answer);
      let shown = await viewer(app);
      t.check(shown.shown && shown.title === 'Term', `${where}: viewer shows ${shown.title}`);
      t.check(!shown.back && !shown.forward, `${where}: a first definition has no history`);
      await app.screenshot('definition');

      const frame = app.page.frameLocator('#panel iframe.definition');
      answer = await app.perform(
          '/api/definitions', () => frame.locator('a[href="D__DEF_VARIABLE"]').click());
      await waitForDefinition(app, answer);
      shown = await viewer(app);
      t.check(shown.title === 'Variable', `${where}: followed definition is ${shown.title}`);
      t.check(shown.back && !shown.forward, `${where}: after a link only back is possible`);
      await app.screenshot('definition-followed');

      answer = await app.perform(
          '/api/definitions', () => app.page.locator('#panel .buttons button').nth(0).click());
      await waitForDefinition(app, answer);
      shown = await viewer(app);
      t.check(shown.title === 'Term', `${where}: back shows ${shown.title}`);
      t.check(!shown.back && shown.forward, `${where}: after back only forward is possible`);
      await app.screenshot('definition-back');

      // The phone's viewer fills the screen and has Done; the tablet's closes by a tap beside it.
      const done = app.page.locator('#panel button', {hasText: 'Done'});
      t.check(
          (await done.count() === 1) !== size.tablet,
          `${where}: the viewer has ${await done.count()} Done buttons`);
      if (size.tablet) {
        await app.page.mouse.click(10, size.height - 10);
      } else {
        await done.click();
      }
      t.check(await app.page.locator('#panel').isHidden(), `${where}: the viewer closes`);
    }

    // The unknown's chooser. No problem the engine solves yet offers the "change unknown"
    // button, so the test puts one on the page the way the page writes it.
    await app.page.evaluate(() => {
      const doc = document.getElementById('page').contentDocument;
      const a = doc.createElementNS('http://www.w3.org/1999/xhtml', 'a');
      a.setAttribute('id', 'cu1');
      a.setAttribute('class', '_button');
      a.setAttribute('href', 'CU__x_y__cu1');
      a.textContent = 'Change unknown';
      doc.body.append(a);
    });
    answer = await app.follow('CU__x_y__cu1');
    const chooser = app.page.locator('#panel');
    t.check(await chooser.isVisible(), `${where}: the chooser opens`);
    const names = await chooser.locator('button').allTextContents();
    t.check(names[0] === 'x' && names[1] === 'y', `${where}: chooser offers ${names}`);
    const popover = await chooser.evaluate((e) => e.classList.contains('popover'));
    t.check(popover === size.tablet, `${where}: chooser is ${popover ? '' : 'not '}a popover`);
    // Every name can be reached without scrolling the chooser.
    const panelBox = await chooser.boundingBox();
    for (const name of ['x', 'y']) {
      const box = await chooser.locator('button', {hasText: name}).boundingBox();
      t.check(
          box.y >= panelBox.y && box.y + box.height <= panelBox.y + panelBox.height + 1 &&
              box.x + box.width <= panelBox.x + panelBox.width + 1,
          `${where}: name ${name} at ${JSON.stringify(box)} lies outside the chooser ${
              JSON.stringify(panelBox)}`);
    }
    if (size.tablet) {
      t.check(
          await chooser.getAttribute('aria-label') === answer.chooser?.title,
          `${where}: the popover is named ${await chooser.getAttribute('aria-label')}`);
      // The popover hangs right below its button on the page.
      const anchorBox = await app.frame().locator('#cu1').boundingBox();
      t.check(
          Math.abs(panelBox.y - (anchorBox.y + anchorBox.height)) <= 2 &&
              Math.abs(panelBox.x - anchorBox.x) <= 2,
          `${where}: the popover at ${JSON.stringify(panelBox)} is not below its button ${
              JSON.stringify(anchorBox)}`);
    } else {
      t.check(
          await chooser.locator('h2').textContent() === answer.chooser?.title,
          `${where}: chooser title ${await chooser.locator('h2').textContent()}`);
      t.check(names.includes('Done'), `${where}: the phone's chooser has a Done button`);
    }
    await app.screenshot('chooser');
    answer =
        await app.perform('/api/unknown', () => chooser.locator('button', {hasText: 'y'}).click());
    t.check(
        answer.page !== undefined && answer.hidePopovers,
        `${where}: picking a name redraws the page, ${JSON.stringify(answer)}`);
    t.check(await chooser.isHidden(), `${where}: picking a name closes the chooser`);
    await app.screenshot('unknown-picked');
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

export default async function mainScreen(t) {
  for (const size of sizes) await session(t, size);
}
