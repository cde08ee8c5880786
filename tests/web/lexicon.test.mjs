// The lexicon from a solution page in both window sizes: every definition link of a worked
// problem opens a page with its own title and text, and a link inside a definition leads on.
import {documentsFolder, openApp, removeFolder, sizes, startServer} from './quillo_app.mjs';

// The viewer's frame, once it shows the page of the answer.
async function shownDefinition(app, answer) {
  await app.page.waitForFunction((v) => {
    const frame = document.querySelector('#panel iframe.definition');
    const doc = frame && frame.contentDocument;
    return frame.src.endsWith(`/definition?v=${v}`) && doc && doc.URL === frame.src &&
        doc.readyState === 'complete' && doc.querySelector('._h1');
  }, String(answer.definitions.page));
  const frame = app.page.frameLocator('#panel iframe.definition');
  return {
    frame,
    title: (await frame.locator('._h1').first().textContent()).trim(),
    text: (await frame.locator('body').textContent()).replace(/\s+/g, ' ').trim(),
    links: await frame.locator('a._inlineLink')
               .evaluateAll(
                   (as) => as.map((a) => ({href: a.getAttribute('href'), text: a.textContent}))),
  };
}

async function closeViewer(app, size) {
  if (size.tablet) {
    await app.page.mouse.click(10, size.height - 10);
  } else {
    await app.page.locator('#panel button', {hasText: 'Done'}).click();
  }
  await app.page.locator('#panel').waitFor({state: 'hidden'});
}

// Works the problem with the recommendation and opens every definition its page links to.
async function definitionsOf(t, app, problem, rule, expected) {
  const where = `${app.size.name} ${problem}`;
  // A worked problem hides the input line; editing its member brings the line back.
  if ((await app.hrefs('SX__')).length > 0) await app.follow('TS__0');
  await app.type(problem);
  await app.follow(`P__${rule}`);
  const hrefs = [...new Set(await app.hrefs('D__'))];
  for (const href of expected) {
    t.check(hrefs.includes(href), `${where}: the steps link ${href}, they link ${hrefs}`);
  }
  const titles = new Map();
  for (const href of hrefs) {
    const shown = await shownDefinition(app, await app.follow(href));
    const key = href.slice('D__'.length);
    // A key without an entry would show itself.
    t.check(
        shown.title !== '' && !shown.title.includes(key),
        `${where}: ${href} opens a page titled "${shown.title}"`);
    t.check(
        shown.text.length > shown.title.length + 40,
        `${where}: ${href} explains something: "${shown.text}"`);
    t.check(
        !shown.links.some((l) => l.href === href), `${where}: the page of ${href} links to itself`);
    titles.set(href, shown);
    await closeViewer(app, app.size);
  }
  return titles;
}

async function session(t, size) {
  const folder = documentsFolder(`lexicon-${size.name}`);
  const server = await startServer(t, folder);
  const app = await openApp(t, server, size);
  try {
    const fractions = await definitionsOf(
        t, app, '1/2+1/3', 'NORMALIZE', ['D__DEF_NORMAL_FORM', 'D__DEF_SUM', 'D__DEF_FRACTION']);
    t.check(
        fractions.get('D__DEF_NORMAL_FORM')?.title === 'Standard form',
        `${size.name}: the page of "Normalise" is "${fractions.get('D__DEF_NORMAL_FORM')?.title}"`);
    await app.screenshot('fractions');

    const equation =
        await definitionsOf(t, app, '2*x+1=7', 'SOLVE_EQ', ['D__DEF_EQUATION', 'D__DEF_CHECK']);
    t.check(
        equation.get('D__DEF_CHECK')?.title === 'Check',
        `${size.name}: the check's page "${equation.get('D__DEF_CHECK')?.title}"`);

    // A link inside a definition opens the next one in the same viewer.
    let answer = await app.follow('D__DEF_EQUATION');
    const first = await shownDefinition(app, answer);
    const onward = first.links.find((l) => l.href === 'D__DEF_SOLUTION');
    if (t.check(onward, `${size.name}: the equation's page links ${JSON.stringify(first.links)}`)) {
      answer = await app.perform(
          '/api/definitions', () => first.frame.locator('a[href="D__DEF_SOLUTION"]').click());
      const next = await shownDefinition(app, answer);
      t.check(next.title === 'Solution', `${size.name}: followed to "${next.title}"`);
      await app.screenshot('definition-followed');
    }
    await closeViewer(app, size);
  } finally {
    await app.close();
    await server.stop();
    removeFolder(folder);
  }
}

export default async function lexicon(t) {
  for (const size of sizes) await session(t, size);
}
