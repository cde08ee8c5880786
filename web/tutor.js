// The tutor screen in the browser: it shows the page, the mode switcher, the theme and level
// buttons with their lists, the confirmations and the test-complete view the server sends, and
// reports every press. Which mode, topic or answer follows is decided by the server.
'use strict';

const tutor = {
  state: null,
  pageVersion: 0,
  finishedVersion: 0,
};

// Making an exercise can take the engine a moment: those calls show the busy state, which
// the live region announces.
const tutorBusyLinks = new Set(['TTRN', 'TTTN', 'TTTW']);
function tutorCall(body) {
  const busy = body.action === 'modus' || body.action === 'select' ||
      body.action === 'link' && tutorBusyLinks.has(body.code);
  return act('/api/tutor', body, busy ? $('spinner-text').dataset.calculating : undefined);
}

// An answer's tutor parts: the state (null closes the screen) and the pages to load.
function showTutorAnswer(a) {
  if (a.tutor !== undefined) showTutor(a.tutor);
  if (a.tutorPage !== undefined) loadTutorFrame($('tutor-page'), '/tutor-page', a.tutorPage, 'pageVersion');
  if (a.tutorFinished !== undefined) {
    loadTutorFrame($('tutor-finished'), '/tutor-finished', a.tutorFinished, 'finishedVersion');
  }
}

function loadTutorFrame(frame, path, version, field) {
  // Answers may cross on their way; an older page never replaces a newer one.
  if (Number(version) < Number(tutor[field])) return;
  tutor[field] = version;
  frame.src = `${path}?v=${encodeURIComponent(version)}`;
}

function showTutor(state) {
  const screen = $('tutor');
  if (!state) {
    const wasOpen = tutor.state !== null;
    tutor.state = null;
    screen.hidden = true;
    // The focus goes back to what opened the tutor, the bar's entry.
    if (wasOpen) releaseFocus(screen);
    return;
  }
  const first = tutor.state === null;
  tutor.state = state;
  screen.hidden = false;
  screen.classList.toggle('tablet', state.tablet);
  $('tutor-title').textContent = state.title;
  $('tutor-done').textContent = state.close;
  $('tutor-help').setAttribute('aria-label', state.help);
  $('tutor-help').title = state.help;
  state.segments.forEach((label, index) => {
    const tab = $('tutor-modes').children[index];
    tab.textContent = label;
    tab.setAttribute('aria-selected', String(index === state.modus));
  });
  for (const [id, label, name] of [['tutor-theme', state.theme, state.themesLabel],
                                   ['tutor-level', state.level, state.levelsLabel]]) {
    const b = $(id);
    b.textContent = label;
    b.setAttribute('aria-label', `${name}: ${label}`);
    b.hidden = !state.topicButtons;
  }
  const tool = $('tutor-tool');
  tool.hidden = !state.tool;
  if (state.tool) {
    tool.textContent = state.tool.label;
    tool.dataset.code = state.tool.code;
  }
  showTutorList(state.list);
  showTutorConfirm(state.confirm);
  showTutorComplete(state.complete);
  // The verdict of an answer is heard, as it is seen on the page; notices announce themselves.
  if (state.spoken) announce(state.spoken);
  if (state.notice) showNotice({ title: state.title, message: state.notice.message, buttons: [state.notice.button] });
  if (first) {
    // Tab stays on the tutor screen while it is open; it handles Escape itself.
    trapFocus(screen);
    $('tutor-modes').children[state.modus].focus();
  }
}

// The theme or level list: a popover under its button on a tablet, a screen of its own on a phone.
function showTutorList(list) {
  const box = $('tutor-list');
  if (!list) {
    box.hidden = true;
    box.replaceChildren();
    return;
  }
  box.replaceChildren();
  box.className = list.popover ? 'popover' : 'pushed';
  box.setAttribute('aria-label', list.title);
  const anchor = $(list.kind === 'themes' ? 'tutor-theme' : 'tutor-level');
  if (list.popover) {
    const a = anchor.getBoundingClientRect();
    const s = $('tutor').getBoundingClientRect();
    Object.assign(box.style, { left: `${Math.max(0, Math.min(a.left - s.left, s.width - list.width))}px`,
                               top: `${a.bottom - s.top + 4}px`, width: `${list.width}px` });
  } else {
    box.removeAttribute('style');
    const head = element('div', null, { class: 'list-head' });
    head.append(button(list.back, () => tutorCall({ action: 'closeList' })), element('h3', list.title));
    box.append(head);
  }
  list.rows.forEach((row, index) => {
    const b = element('button', null, { role: 'menuitemradio', 'aria-checked': String(row.checked),
                                        'data-row': String(index) });
    b.style.height = `${list.rowHeight}px`;
    b.append(element('span', row.checked ? '\u2713' : '', { class: 'check', 'aria-hidden': 'true' }),
             element('span', row.text, { class: 'name' }),
             element('span', row.summary.text, { class: 'summary' }));
    if (row.summary.color) b.lastChild.style.color = row.summary.color;
    b.addEventListener('click', () => tutorCall({ action: 'select', list: list.kind, row: index }));
    box.append(b);
  });
  box.hidden = false;
  const checked = box.querySelector('[aria-checked="true"]');
  (checked || box.querySelector('button')).focus();
}

function showTutorConfirm(confirm) {
  const box = $('tutor-confirm');
  if (!confirm) {
    box.hidden = true;
    return;
  }
  const dialog = element('div', null, { class: 'dialog' });
  dialog.append(element('h3', confirm.title, { id: 'tutor-confirm-title' }), element('p', confirm.message));
  const buttons = element('div', null, { class: 'buttons' });
  confirm.buttons.forEach((text, index) => {
    buttons.append(button(text, () => tutorCall({ action: 'alert', tag: confirm.tag, index })));
  });
  dialog.append(buttons);
  box.replaceChildren(dialog);
  box.hidden = false;
  // The button that keeps things as they are has the focus.
  buttons.lastChild.focus();
}

function showTutorComplete(complete) {
  const box = $('tutor-complete');
  if (!complete) {
    box.hidden = true;
    return;
  }
  box.className = complete.popover ? 'popover' : 'modal';
  if (complete.popover) {
    Object.assign(box.style, { width: `min(${complete.width}px, 96vw)`, height: `min(${complete.height}px, 96vh)` });
  } else {
    box.removeAttribute('style');
  }
  $('tutor-complete-title').textContent = complete.title;
  const done = $('tutor-complete-done');
  done.textContent = complete.done;
  done.hidden = complete.popover;
  box.hidden = false;
  (complete.popover ? box : done).focus();
}

// Links of the tutor's pages go to the server; nothing is loaded.
function onTutorPageClick(event) {
  const anchor = event.target.closest ? event.target.closest('a') : null;
  if (!anchor) return;
  event.preventDefault();
  tutorCall({ action: 'link', code: linkTarget(anchor).split('/').pop() });
}

// Escape closes what is on top: the confirmation, the list, the finished test, else the tutor
// (which asks first during a test).
function onTutorKey(event) {
  if (!tutor.state || event.key !== 'Escape') return;
  if (!$('panel').hidden) {
    event.preventDefault();
    closeAll();
    return;
  }
  event.preventDefault();
  event.stopPropagation();
  const s = tutor.state;
  if (s.confirm) tutorCall({ action: 'alert', tag: s.confirm.tag, index: 1 });
  else if (s.list) tutorCall({ action: 'closeList' });
  else if (s.complete) tutorCall({ action: 'closeComplete' });
  else tutorCall({ action: 'close' });
}

{
  $('nav-tutor').addEventListener('click', () => act('/api/nav', { action: 'tutor' }));
  $('tutor-done').addEventListener('click', () => tutorCall({ action: 'close' }));
  $('tutor-help').addEventListener('click', () => tutorCall({ action: 'help' }));
  [...$('tutor-modes').children].forEach((tab, segment) => {
    tab.addEventListener('click', () => tutorCall({ action: 'modus', segment }));
  });
  $('tutor-theme').addEventListener('click', () => tutorCall({ action: 'themes' }));
  $('tutor-level').addEventListener('click', () => tutorCall({ action: 'levels' }));
  $('tutor-tool').addEventListener('click', () => tutorCall({ action: 'link', code: $('tutor-tool').dataset.code }));
  $('tutor-complete-done').addEventListener('click', () => tutorCall({ action: 'closeComplete' }));
  // A tap beside a popover closes it.
  $('tutor').addEventListener('pointerdown', (event) => {
    const s = tutor.state;
    if (!s) return;
    if (s.list && s.list.popover && !$('tutor-list').contains(event.target) &&
        event.target !== $('tutor-theme') && event.target !== $('tutor-level')) {
      tutorCall({ action: 'closeList' });
    } else if (s.complete && s.complete.popover && !$('tutor-complete').contains(event.target)) {
      tutorCall({ action: 'closeComplete' });
    }
  });
  document.addEventListener('keydown', onTutorKey, true);
  for (const frame of [$('tutor-page'), $('tutor-finished')]) {
    frame.addEventListener('load', () => {
      const doc = frame.contentDocument;
      if (!doc) return;
      doc.addEventListener('click', onTutorPageClick, true);
      doc.addEventListener('keydown', onTutorKey, true);
      activateLinksWithSpace(doc);
    });
  }
}
