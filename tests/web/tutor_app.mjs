// The tutor screen as the browser tests drive it: presses on its bar and page that wait for the
// server's answer and the pages it names, and the exercises the server stored.
import {readFileSync} from 'node:fs';
import {join} from 'node:path';

export const tutorAction = (action) => (request) => request.postDataJSON().action === action;

// Runs what the user does on the tutor screen and waits for the answer and the pages it names.
export async function tutorDo(app, doIt, accept = () => true, path = '/api/tutor') {
  const [response] = await Promise.all([
    app.page.waitForResponse(
        (r) => new URL(r.url()).pathname === path && r.request().method() === 'POST' &&
            accept(r.request())),
    doIt(),
  ]);
  const answer = await response.json();
  for (const [frame, version] of [
           ['tutor-page', answer.tutorPage], ['tutor-finished', answer.tutorFinished]]) {
    if (version === undefined) continue;
    await app.page.waitForFunction(([id, v]) => {
      const f = document.getElementById(id);
      const doc = f.contentDocument;
      return f.src.endsWith(`?v=${v}`) && doc && doc.URL === f.src && doc.readyState === 'complete';
    }, [frame, String(version)]);
  }
  if (answer.page !== undefined) await app.waitForPage(answer.page);
  return answer;
}

export const tutorFrame = (app) => app.page.frameLocator('#tutor-page');

export async function tutorLinks(app) {
  return app.page.evaluate(() => {
    const doc = document.getElementById('tutor-page').contentDocument;
    return [...doc.querySelectorAll('a')].map(
        (a) => a.getAttribute('href') || a.getAttributeNS('http://www.w3.org/1999/xlink', 'href'));
  });
}

export async function tutorText(app, id = 'tutor-page') {
  return app.page.evaluate(
      (frame) =>
          document.getElementById(frame).contentDocument.body.textContent.replace(/\s+/g, ' '),
      id);
}

// Presses the page's link with that code (the letter button for an answer).
export async function follow(app, code) {
  const links = await tutorLinks(app);
  const index = links.indexOf(code);
  if (index < 0) throw new Error(`${app.size.name}: the tutor page has no link ${code}: ${links}`);
  return tutorDo(app, () => tutorFrame(app).locator('a').nth(index).click(), tutorAction('link'));
}

export async function openTutor(app) {
  return tutorDo(app, () => app.page.locator('#nav-tutor').click(), () => true, '/api/nav');
}

export async function chooseFromList(app, button, row) {
  await tutorDo(
      app, () => app.page.locator(button).click(),
      tutorAction(button === '#tutor-theme' ? 'themes' : 'levels'));
  return tutorDo(
      app, () => app.page.locator(`#tutor-list button[data-row="${row}"]`).click(),
      tutorAction('select'));
}

// The exercises of a topic's store as the server wrote them, newest first.
export function storedExercises(folder, topic) {
  let text = '';
  try {
    text = readFileSync(join(folder, `E__${topic}.xml`), 'utf8');
  } catch {
    return [];
  }
  return [...text.matchAll(/<exercise>([\s\S]*?)<\/exercise>/g)].map((m) => {
    const field = (name) => (new RegExp(`<${name}>([^<]*)</${name}>`).exec(m[1]) || [])[1];
    return {text: field('text'), right: Number(field('right')), given: Number(field('given'))};
  });
}
