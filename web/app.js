// The browser side of the main screen: it reports every link and every input
// to the server and shows what the server answers. The screens' logic lives on
// the server; nothing here decides about documents.
'use strict';

const XLINK = 'http://www.w3.org/1999/xlink';
const $ = (id) => document.getElementById(id);

// The launch code (or the token) let this page in and set the cookie; it must not stay in
// the address bar, the history or a bookmark.
(() => {
  const address = new URL(location.href);
  if (!address.searchParams.has('launch') && !address.searchParams.has('token')) return;
  address.searchParams.delete('launch');
  address.searchParams.delete('token');
  history.replaceState(history.state, '', address.pathname + address.search + address.hash);
})();

// The fault notice in the user's language, once the texts are known.
let faultText = null;
let definitionFrameTitle = '';

// Every window has its own layout on the server; this names the window in every call.
const windowId = (() => {
  const bytes = new Uint8Array(12);
  crypto.getRandomValues(bytes);
  return [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
})();

// Said when the server does not answer at all; the texts come while it still does.
let notRunningNotice = null;
// The server of this tab was restarted (or stopped): said once, and nothing more is asked.
let serverGone = false;

class CallFailed extends Error {
  constructor(message, notice) {
    super(message);
    this.notice = notice;
  }
}

function callBody(body) {
  return JSON.stringify({ ...(body || {}), window: windowId });
}

// What the server answered: its JSON, or a CallFailed that says why in words.
function answerOf(path, status, text) {
  if (status >= 200 && status < 300) return JSON.parse(text);
  // A new start has a new token: the server says so in words, never by a status alone.
  if (status === 403) {
    let refusal = null;
    try {
      refusal = JSON.parse(text);
    } catch (e) {
      refusal = null;
    }
    if (refusal && refusal.error === 'restarted') {
      serverGone = true;
      throw new CallFailed(refusal.notice.message, refusal.notice);
    }
  }
  throw new CallFailed(status === 500 && faultText ? faultText : `${path}: ${status}`);
}

async function call(path, body) {
  if (serverGone) throw new CallFailed('', null);
  let response;
  let text;
  try {
    response = await fetch(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: callBody(body),
      credentials: 'same-origin',
    });
    text = await response.text();
  } catch (e) {
    throw new CallFailed(String(e.message), notRunningNotice);
  }
  return answerOf(path, response.status, text);
}

// The same call answered before the handler returns. After a key the browser runs answers of
// asynchronous calls only once it has drawn the next frame, so a typed key would show a frame
// late; the key's own work on the server takes well under a millisecond. Only for calls that
// wait for nothing else (see the keyboard).
function callNow(path, body) {
  if (serverGone) throw new CallFailed('', null);
  const request = new XMLHttpRequest();
  try {
    request.open('POST', path, false);
    request.setRequestHeader('Content-Type', 'application/json');
    request.send(callBody(body));
  } catch (e) {
    throw new CallFailed(String(e.message), notRunningNotice);
  }
  return answerOf(path, request.status, request.responseText);
}

// The notice of a failed call; none when the tab has said already that its server is gone.
function showFailure(e) {
  if (e instanceof CallFailed && e.notice) {
    if (!$('panel').hidden && $('panel').dataset.notice === 'gone') return;
    showNotice({ title: e.notice.title, message: e.notice.message, buttons: ['OK'] });
    $('panel').dataset.notice = 'gone';
    return;
  }
  if (serverGone) return;
  showNotice({ title: 'Quillo', message: String(e.message), buttons: ['OK'] });
}

// Runs an action, with the busy indicator when the server says the work takes
// a while (it says so in the answer of a quick first call).
async function act(path, body, spinnerText) {
  let timer = null;
  if (spinnerText) timer = setTimeout(() => showSpinner(spinnerText), 150);
  try {
    apply(await call(path, body));
    if (path === '/api/settings') {
      reloadTheme();
      await loadTexts();
    }
  } catch (e) {
    showFailure(e);
  } finally {
    if (timer) clearTimeout(timer);
    hideSpinner();
  }
}

function showSpinner(text) {
  $('spinner-text').textContent = text;
  $('spinner').hidden = false;
  announce(text);
}
function hideSpinner() { $('spinner').hidden = true; }

// --- The page ----------------------------------------------------------------

let pendingScroll = null;

let pageVersion = 0;
// While the frame loads a page, a newer one loads the frame too: content put into the old
// document would be thrown away when the loading one arrives.
let frameLoading = false;

function loadPage(version, scrollTo) {
  // Answers may cross on their way; an older page never replaces a newer one.
  if (Number(version) < Number(pageVersion)) return;
  pageVersion = version;
  pendingScroll = scrollTo === undefined ? keepScroll() : scrollTo;
  const frame = $('page');
  frame.dataset.asked = String(version);
  replacePage(version).then((replaced) => {
    if (!replaced && String(pageVersion) === String(version)) {
      frameLoading = true;
      frame.src = `/page?v=${encodeURIComponent(version)}`;
    }
  });
}


// A page shown already takes the next version's content in place: loading the frame anew
// would unload the old document and parse a new one, which costs more than the page itself.
// False when the frame must load the page itself.
async function replacePage(version) {
  const frame = $('page');
  const doc = frame.contentDocument;
  if (frameLoading || !doc || !frame.dataset.shown || doc.readyState !== 'complete') return false;
  let text;
  try {
    const response = await fetch(`/page?v=${encodeURIComponent(version)}`, { credentials: 'same-origin' });
    if (!response.ok) return false;
    text = await response.text();
  } catch (e) {
    return false;
  }
  if (String(pageVersion) !== String(version)) return true;  // a newer one is on its way
  if (frameLoading || frame.contentDocument !== doc) return false;
  const fresh = new DOMParser().parseFromString(text, 'application/xhtml+xml');
  if (!fresh.documentElement || fresh.querySelector('parsererror')) return false;
  const root = doc.documentElement;
  const sameHead = fresh.head && doc.head && fresh.head.outerHTML === doc.head.outerHTML &&
      [...fresh.documentElement.attributes].every((a) => root.getAttribute(a.name) === a.value) &&
      fresh.documentElement.attributes.length === root.attributes.length;
  // The same head keeps its style sheets and fonts; only the body changes.
  if (sameHead && fresh.body && doc.body) doc.body.replaceWith(doc.importNode(fresh.body, true));
  else doc.replaceChild(doc.importNode(fresh.documentElement, true), root);
  frame.contentWindow.history.replaceState(null, '', `/page?v=${encodeURIComponent(version)}`);
  pageShown(version);
  return true;
}

// The frame shows the given version: scrolled as asked, and said so for whoever waits for it.
function pageShown(version) {
  const doc = $('page').contentDocument;
  const win = $('page').contentWindow;
  if (pendingScroll === -1) win.scrollTo(0, doc.documentElement.scrollHeight);
  else if (pendingScroll !== null) win.scrollTo(0, pendingScroll);
  pendingScroll = null;
  $('page').dataset.shown = String(version);
}

function keepScroll() {
  const win = $('page').contentWindow;
  return win ? Math.round(win.scrollY) : 0;
}

function linkTarget(anchor) {
  return anchor.getAttribute('href') || anchor.getAttributeNS(XLINK, 'href') || '';
}

// Every link of the page comes here before anything is loaded.
function onPageClick(event) {
  const anchor = event.target.closest ? event.target.closest('a') : null;
  if (!anchor) return;
  event.preventDefault();
  const href = linkTarget(anchor);
  const code = href.split('/').pop();
  const scrollY = keepScroll();
  const anchorBox = anchor.getBoundingClientRect();
  act('/api/link', { code, scrollY, anchor: { x: anchorBox.left, y: anchorBox.top } },
      code.startsWith('P__') ? $('spinner-text').dataset.calculating : null);
}

$('page').addEventListener('load', () => {
  frameLoading = false;
  const doc = $('page').contentDocument;
  if (!doc) return;
  doc.addEventListener('click', onPageClick, true);
  activateLinksWithSpace(doc);
  doc.addEventListener('keydown', onKeyDown);
  doc.addEventListener('wheel', (e) => {
    if (!e.ctrlKey) return;
    e.preventDefault();
    act('/api/zoom', { delta: e.deltaY < 0 ? 1 : -1 });
  }, { passive: false });
  const loaded = new URL(doc.URL).searchParams.get('v');
  if (loaded !== null) pageShown(loaded);
});

// --- Applying the server's answer --------------------------------------------

function apply(a) {
  if (a.drawer === 'none' || a.hidePopovers) closeAll();
  if (a.page !== undefined) loadPage(a.page, a.scrollTo);
  if (a.keyboardVisible !== undefined) $('input-area').hidden = !a.keyboardVisible;
  if (a.inputLine) applyLine(a.inputLine);
  if (a.keyboard) applyKeys(a.keyboard);
  // The list comes with every answer of the drawer; only "documents" reveals it, and after
  // "none" (a document was chosen or added) it stays closed.
  if (a.documents) showDocuments(a.documents, a.drawer === 'documents');
  if (a.drawer === 'addModel') showAddPanel();
  if (a.choiceSheet) showChoice(a.choiceSheet);
  if (a.chooser) showChooser(a.chooser);
  if (a.definitions) showDefinitions(a.definitions);
  if (a.settings) showSettings(a.settings);
  if (a.share) showShare(a.share);
  if (a.notice) showNotice(a.notice);
  if (a.banner) showBanner(a.banner);
  if (a.openUrl) window.open(a.openUrl, '_blank', 'noopener');
  if (a.graphEnabled !== undefined) $('nav-graph').disabled = !a.graphEnabled;
  if (a.graph !== undefined) showGraph(a.graph);
  showTutorAnswer(a);
  // A document was chosen or added from a drawer or a sheet: typing goes on in its line.
  if ((a.drawer === 'none' || a.hidePopovers) && a.keyboardVisible && !$('input-area').hidden) {
    $('line-field').focus({ preventScroll: true });
  }
}

function closeAll() {
  for (const id of ['documents', 'add-panel', 'overlay', 'panel', 'panel-arrow']) $(id).hidden = true;
  $('panel').className = 'panel';
  releaseHidden();
}

// Where the focus was among the screen's controls, so that the screen drawn again keeps it.
function focusPlace(element) {
  return focusablesIn(element).indexOf(document.activeElement);
}

// Once the caller has filled the screen: the focus goes in, or back to where it was.
function holdFocus(element, place) {
  queueMicrotask(() => {
    if (element.hidden) return;
    trapFocus(element, closeAll);
    const again = place >= 0 ? focusablesIn(element)[place] : null;
    if (again) again.focus({ preventScroll: true });
  });
}

// The colours of the theme chosen in the settings.
function reloadTheme() {
  $('theme').href = `/theme.css?v=${Date.now()}`;
}

// `place`: null for the whole window (a box in the middle of a wide one), "sheet" for a sheet
// at the bottom, a placement of popover.js ({style, arrow}), or the style of a plain box.
function openPanel(place) {
  const panel = $('panel');
  holdFocus(panel, panel.hidden ? -1 : focusPlace(panel));
  delete panel.dataset.notice;
  panel.replaceChildren();
  panel.removeAttribute('aria-label');
  panel.removeAttribute('style');
  panel.className = 'panel';
  if (place === 'sheet') {
    panel.classList.add('sheet');
  } else if (place && place.style) {
    panel.classList.add('popover');
    Object.assign(panel.style, place.style);
  } else if (place) {
    panel.classList.add('popover');
    Object.assign(panel.style, place);
  }
  const arrow = $('panel-arrow');
  arrow.hidden = !(place && place.arrow !== undefined && place.arrow !== null);
  if (!arrow.hidden) {
    arrow.style.left = `${parseFloat(place.style.left) + place.arrow - 9}px`;
    arrow.style.top = `${parseFloat(place.style.top) - 8}px`;
  }
  $('overlay').hidden = false;
  panel.hidden = false;
  return panel;
}

// A panel's bar: its title in the middle, the closing button at the right, apart from the
// panel's own buttons.
function panelBar(title, doneText, onDone) {
  const bar = element('header', null, { class: 'panel-bar' });
  bar.append(element('h2', title));
  if (doneText) {
    const done = button(doneText, onDone);
    done.classList.add('done');
    bar.append(done);
  }
  return bar;
}

function element(tag, text, attributes) {
  const e = document.createElement(tag);
  if (text !== undefined && text !== null) e.textContent = text;
  for (const [k, v] of Object.entries(attributes || {})) e.setAttribute(k, v);
  return e;
}

function button(text, onClick) {
  const b = element('button', text);
  const name = symbolName(text);
  if (name) b.setAttribute('aria-label', name);
  b.addEventListener('click', onClick);
  return b;
}

// Formula blocks drawn by the server (XHTML with inline SVG), as elements of this page.
function inlineFormula(markup) {
  const doc = new DOMParser().parseFromString(
      `<div xmlns="http://www.w3.org/1999/xhtml" class="formula">${markup}</div>`,
      'application/xhtml+xml');
  return document.importNode(doc.documentElement, true);
}

// --- The documents drawer ------------------------------------------------------
// The server draws only the rows around what is in sight. Every row keeps its place (one not
// drawn yet takes the height of the shortest row), and the rows that scroll into sight are
// asked for; rows far out of sight are taken out again.

const docs = {
  list: null,          // the list shown: header, length, version
  rows: new Map(),     // drawn rows by their place in the list
  heights: [],
  elements: new Map(),  // rows in the drawer now
  box: null,
  before: null,         // the space of the rows above and below those in the drawer
  after: null,
  firstInSight: 0,
  scrollTop: 0,
  asking: false,
  askAgain: false,
  frame: 0,
};

function showDocuments(list, reveal) {
  // Answers may cross; rows of another list than the one shown are stale.
  if (docs.list && list.version < docs.list.version) return;
  if (list.rowsOnly) {
    if (!docs.list || list.version !== docs.list.version) return;
    renderRows(addRows(list));
    return;
  }
  const drawer = $('documents');
  const place = drawer.hidden ? -1 : focusPlace(drawer);
  // The server sizes the list for the layout (wider on a tablet); a narrow window still fits.
  drawer.style.width = `min(${list.width}px, 85vw)`;
  docs.list = list;
  docs.rows = new Map();
  docs.heights = new Array(list.total).fill(list.rowHeight);
  docs.elements = new Map();
  addRows(list);
  const segments = element('div', null, { class: 'segments', role: 'tablist' });
  list.segments.forEach((title, segment) => {
    const tab = button(title, () => act('/api/documents', { action: 'segment', segment }));
    tab.setAttribute('role', 'tab');
    tab.setAttribute('aria-selected', String(segment === list.segment));
    segments.append(tab);
  });
  const tools = element('div', null, { class: 'buttons' });
  if (list.editable) tools.append(button(list.editButton, () => act('/api/documents', { action: 'edit' })));
  if (list.helpVisible) tools.append(button('?', () => act('/api/documents', { action: 'help' })));
  if (list.exercises) tools.append(...exercisesBar(list.exercises));
  docs.before = element('div', null, { class: 'rows-space' });
  docs.after = element('div', null, { class: 'rows-space' });
  docs.after.style.height = `${docs.heights.reduce((sum, h) => sum + h, 0)}px`;
  docs.box = element('div', null, { class: 'rows' });
  docs.box.append(docs.before, docs.after);
  drawer.replaceChildren(element('h2', list.title), segments, tools, docs.box);
  if (list.segment === 0) drawer.append(addButton(() => act('/api/documents', { action: 'add' })));
  if (reveal) {
    $('overlay').hidden = false;
    drawer.hidden = false;
  }
  if (!drawer.hidden) holdFocus(drawer, place);
  // A list drawn again stays where the reader was.
  drawer.scrollTop = docs.scrollTop;
  renderRows();
}

// The tutor's theme and level above the exercises; each opens its chooser in the drawer (a
// popover of its own width on a tablet, the drawer's whole height on a phone).
function exercisesBar(bar) {
  const open = (kind, names, current, anchor) => {
    const drawer = $('documents');
    const chooser = element('div', null, { class: bar.popover ? 'topic-chooser popover' : 'topic-chooser',
                                           role: 'menu' });
    if (bar.popover) {
      chooser.style.width = `${bar.width}px`;
      chooser.style.top = `${anchor.offsetTop + anchor.offsetHeight + 4}px`;
      chooser.style.maxHeight = `${drawer.clientHeight - 44}px`;
    }
    names.forEach((name, row) => {
      const b = button(`${row === current ? '\u2713 ' : ''}${name}`, () => {
        chooser.remove();
        act('/api/documents', { action: 'topic', list: kind, row });
      });
      b.setAttribute('role', 'menuitemradio');
      b.setAttribute('aria-checked', String(row === current));
      b.style.height = `${bar.rowHeight}px`;
      chooser.append(b);
    });
    drawer.append(chooser);
    chooser.querySelector('[aria-checked="true"]').focus();
  };
  const theme = button(bar.theme, () => open('themes', bar.themes, bar.themeIndex, theme));
  const level = button(bar.level, () => open('levels', bar.levels, bar.levelIndex, level));
  theme.classList.add('topic');
  level.classList.add('topic');
  return [theme, level];
}

// Returns how much taller the rows above those in sight have become.
function addRows(list) {
  let shift = 0;
  list.rows.forEach((row, k) => {
    const i = list.first + k;
    if (i >= docs.heights.length) return;
    // A row above those in sight that turns out taller keeps the rows in sight in place.
    if (i < docs.firstInSight) shift += row.height - docs.heights[i];
    docs.rows.set(i, row);
    docs.heights[i] = row.height;
    const old = docs.elements.get(i);
    if (old) {
      const fresh = rowElement(i);
      const focused = old === document.activeElement;
      old.replaceWith(fresh);
      docs.elements.set(i, fresh);
      if (focused) fresh.focus({ preventScroll: true });
    }
  });
  return shift;
}

function rowElement(i) {
  const list = docs.list;
  const row = docs.rows.get(i);
  const line = element('div', null, { class: row ? 'row' : 'row pending', 'data-row': String(i) });
  line.style.height = `${docs.heights[i]}px`;
  line.addEventListener('click', () => act('/api/documents', { action: 'select', row: i }));
  // A row is chosen from the computer's keyboard as a button is.
  line.tabIndex = 0;
  if (!list.editing) line.setAttribute('role', 'button');
  line.addEventListener('keydown', (event) => {
    if (event.target !== line || (event.key !== 'Enter' && event.key !== ' ')) return;
    event.preventDefault();
    act('/api/documents', { action: 'select', row: i });
  });
  if (!row) return line;
  // The formula takes what the row's buttons leave, at the place the server gives it (a short
  // one centred in its row); one too wide for that ends in an ellipsis.
  const formula = inlineFormula(row.formula);
  const box = element('div', null, { class: 'formula-box' });
  box.style.paddingLeft = `${row.left}px`;
  box.style.paddingTop = `${row.top}px`;
  box.append(formula);
  line.append(box);
  requestAnimationFrame(() => {
    box.classList.toggle('cut', formula.scrollWidth > box.clientWidth - row.left);
  });
  if (list.editing) {
    line.append(button(list.deleteButton, (e) => {
      e.stopPropagation();
      act('/api/documents', { action: 'delete', row: i });
    }));
    if (i > 0) {
      line.append(button('\u25B2', (e) => {
        e.stopPropagation();
        act('/api/documents', { action: 'move', row: i, to: i - 1 });
      }));
    }
  }
  return line;
}

// Puts the rows from a screen above to a screen below what is in sight into the drawer, and
// asks for those not drawn yet. Rows above the sight that grew by `shift` move it down as much,
// so that what the reader sees stays in place.
function renderRows(shift = 0) {
  const list = docs.list;
  const drawer = $('documents');
  // A closed drawer is drawn when it opens, with the list of that answer.
  if (!list || !docs.box || drawer.hidden) return;
  const view = drawer.clientHeight;
  const top = drawer.scrollTop + shift - docs.box.offsetTop;
  let start = 0;
  let y = 0;
  while (start < list.total && y + docs.heights[start] <= top - view) y += docs.heights[start++];
  const above = y;
  let inSight = start;
  for (let sight = y; inSight < list.total && sight + docs.heights[inSight] <= top; ++inSight) {
    sight += docs.heights[inSight];
  }
  docs.firstInSight = inSight;
  let end = start;
  while (end < list.total && y < top + 2 * view) y += docs.heights[end++];
  let below = 0;
  for (let i = end; i < list.total; ++i) below += docs.heights[i];
  for (const [i, e] of docs.elements) {
    if (i < start || i >= end) {
      e.remove();
      docs.elements.delete(i);
    }
  }
  // In list order, each row after the one before it (or after the space above).
  let previous = docs.before;
  for (let i = start; i < end; ++i) {
    let e = docs.elements.get(i);
    if (!e) {
      e = rowElement(i);
      docs.elements.set(i, e);
      previous.after(e);
    }
    previous = e;
  }
  docs.before.style.height = `${above}px`;
  docs.after.style.height = `${below}px`;
  if (shift) drawer.scrollTop += shift;
  docs.scrollTop = drawer.scrollTop;
  askRows(start, end);
}

// One request at a time; when it is answered the drawer looks again.
function askRows(start, end) {
  let first = start;
  while (first < end && docs.rows.has(first)) ++first;
  let last = end;
  while (last > first && docs.rows.has(last - 1)) --last;
  if (first === last) return;
  if (docs.asking) {
    docs.askAgain = true;
    return;
  }
  docs.asking = true;
  act('/api/documents', { action: 'rows', first, count: last - first }).finally(() => {
    docs.asking = false;
    if (docs.askAgain) {
      docs.askAgain = false;
      renderRows();
    }
  });
}

$('documents').addEventListener('scroll', () => {
  const drawer = $('documents');
  if (drawer.hidden) return;
  docs.scrollTop = drawer.scrollTop;
  if (docs.frame) return;
  docs.frame = requestAnimationFrame(() => {
    docs.frame = 0;
    renderRows();
  });
});

// A "+" of the bar's symbol family, named like the bar's add button.
function addButton(onClick) {
  const b = setIcon(button('+', onClick), 'add');
  b.classList.add('icon-button');
  b.setAttribute('aria-label', $('nav-add').getAttribute('aria-label'));
  return b;
}

function showAddPanel() {
  const panel = $('add-panel');
  panel.replaceChildren(addButton(() => act('/api/nav', { action: 'addEmpty' })));
  $('overlay').hidden = false;
  panel.hidden = false;
  holdFocus(panel, -1);
}

function showChoice(sheet) {
  // A tablet shows it at its bar button, a phone as a sheet at the bottom.
  const panel = openPanel(sheet.popover ? popoverAt($('nav-add'), 280) : 'sheet');
  panel.classList.add('choice');
  const buttons = element('div', null, { class: 'buttons' });
  sheet.buttons.forEach((text, index) => buttons.append(button(text, () => {
    closeAll();
    act('/api/nav', { action: 'choice', index });
  })));
  panel.append(buttons);
}

function showChooser(chooser) {
  const anchor = findInPage(chooser.anchorId);
  // The element's box is in the page's coordinates; the popover hangs below it in the window's.
  const frame = $('page').getBoundingClientRect();
  const box = chooser.popover && anchor
      ? { left: `${frame.left + anchor.left}px`, top: `${frame.top + anchor.bottom}px`,
          width: `${chooser.width}px`, height: `${chooser.height}px` }
      : null;
  const panel = openPanel(box);
  panel.classList.add('chooser');
  // The popover is sized for its rows alone; a heading would push them out of sight.
  if (box) panel.setAttribute('aria-label', chooser.title);
  else panel.append(element('h2', chooser.title));
  chooser.names.forEach((name, row) => {
    panel.append(button(name, () => {
      closeAll();
      act('/api/unknown', { row });
    }));
  });
  if (chooser.doneButton) panel.append(button(chooser.doneButton, closeAll));
}

function findInPage(id) {
  const doc = $('page').contentDocument;
  const e = doc && doc.getElementById(id);
  return e ? e.getBoundingClientRect() : null;
}

// Pages of the web open in a tab of the browser, never in the application itself.
function isWebAddress(href) {
  return /^https?:\/\//i.test(href);
}

function showDefinitions(view) {
  const panel = openPanel(view.popover
      ? popoverCentred(view.popover.width, view.popover.height) : null);
  panel.classList.add('definitions');
  const tools = element('div', null, { class: 'buttons tools' });
  const back = button('\u25C0', () => act('/api/definitions', { action: 'back' }));
  back.disabled = !view.canGoBack;
  const forward = button('\u25B6', () => act('/api/definitions', { action: 'forward' }));
  forward.disabled = !view.canGoForward;
  tools.append(back, forward, button('\u2302', () => act('/api/definitions', { action: 'home' })));
  if (view.doneButton) {
    const done = button(view.doneButton, closeAll);
    done.classList.add('done');
    tools.append(element('span', null, { class: 'spacer' }), done);
  }
  panel.append(tools);
  const frame = element('iframe', null, { class: 'definition', title: definitionFrameTitle });
  frame.src = `/definition?v=${encodeURIComponent(view.page || '')}`;
  frame.addEventListener('load', () => {
    forwardEscape(frame.contentDocument);
    activateLinksWithSpace(frame.contentDocument);
    frame.contentDocument.addEventListener('click', (event) => {
      const anchor = event.target.closest ? event.target.closest('a') : null;
      if (!anchor) return;
      event.preventDefault();
      const href = linkTarget(anchor);
      if (isWebAddress(href)) {
        window.open(href, '_blank', 'noopener');
        act('/api/definitions', { action: 'visited', url: href });
        return;
      }
      act('/api/definitions', { action: 'open', code: href.split('/').pop() });
    }, true);
  });
  panel.append(frame);
}

// One group per section; a row is shown once: a slider or the flags under their label, a
// switch beside it, a plain row as the button it is.
function showSettings(settings) {
  const panel = openPanel(settings.popover ? popoverAt($('nav-settings'), 340) : null);
  panel.classList.add('settings');
  panel.append(panelBar(settings.title, settings.doneButton, () => {
    closeAll();
    act('/api/settings', { id: 'done' });
  }));
  const groups = new Map();
  const group = (section) => {
    if (!groups.has(section)) {
      const g = element('div', null, { class: 'group' });
      groups.set(section, g);
      panel.append(g);
    }
    return groups.get(section);
  };
  for (const row of settings.rows) {
    if (row.hidden) continue;
    const g = group(row.section);
    if (row.slider) {
      g.append(element('label', row.label + (row.value ? `: ${row.value}` : ''),
                       { for: `setting-${row.id}` }));
      // The server sends the slider as { value, min, max }.
      const slider = element('input', null, { type: 'range', min: String(row.slider.min),
                                              max: String(row.slider.max), step: '1',
                                              id: `setting-${row.id}` });
      slider.value = String(row.slider.value);
      slider.dataset.id = row.id;
      slider.addEventListener('change', () => act('/api/settings', { id: row.id, value: Number(slider.value) }));
      g.append(slider);
    } else if (row.flags && row.flags.length) {
      g.append(element('label', row.label));
      const flags = element('div', null, { class: 'flags buttons' });
      const languages = ['lang_us', 'lang_de', 'lang_fr', 'lang_es'];
      // The flags are picture names; each language is shown by its own name.
      const names = { lang_us: 'English', lang_de: 'Deutsch', lang_fr: 'Français', lang_es: 'Español' };
      row.flags.forEach((flag, index) => {
        const b = button(names[flag] || flag,
                         () => act('/api/settings', { id: languages[index] || row.id, value: index }));
        const chosen = !((row.flagOpacity || [])[index] < 1);
        if (!chosen) b.classList.add('dim');
        b.setAttribute('aria-pressed', String(chosen));
        flags.append(b);
      });
      g.append(flags);
    } else if (row.toggle !== undefined) {
      const line = element('label', null, { class: 'switch' });
      const box = element('input', null, { type: 'checkbox', role: 'switch' });
      box.checked = row.toggle;
      box.dataset.id = row.id;
      box.addEventListener('change', () => act('/api/settings', { id: row.id, value: box.checked ? 1 : 0 }));
      line.append(element('span', row.label), box);
      g.append(line);
    } else {
      const b = button(row.label, () => act('/api/settings', { id: row.id }));
      b.classList.add('row-button');
      b.dataset.id = row.id;
      g.append(b);
    }
  }
}

function showShare(share) {
  // A tablet shows it at its bar button, a phone as a sheet at the bottom, as share sheets are.
  const panel = openPanel(share.popover ? popoverAt($('nav-share'), 360) : 'sheet');
  panel.classList.add('share');
  panel.append(panelBar(share.subject, share.doneButton, closeAll));
  panel.append(element('p', share.text));
  // The link comes as an anchor for mails; the field shows its address.
  const address = (/href=["']([^"']*)["']/.exec(share.link) || [null, share.link])[1];
  const link = element('input', null, { type: 'text', readonly: 'readonly' });
  link.value = address;
  panel.append(link);
  const buttons = element('div', null, { class: 'buttons' });
  buttons.append(button(share.mailButton, () => window.open(share.mailUrl, '_blank', 'noopener')));
  // The page as one file with its fonts; it opens in any browser.
  const save = element('a', share.saveButton, { href: `/saved-page?v=${pageVersion}`,
                                               download: 'quillo.xhtml', class: 'save' });
  buttons.append(save);
  buttons.append(button(share.copyButton, () => navigator.clipboard && navigator.clipboard.writeText(address)));
  if (navigator.share) {
    buttons.append(button(share.otherButton,
                          () => navigator.share({ title: share.subject, text: share.text, url: address })));
  }
  panel.append(buttons);
}

function showNotice(notice) {
  const panel = openPanel({ left: '25%', right: '25%', top: '25%' });
  panel.append(element('h2', notice.title));
  panel.append(element('p', notice.message));
  announce(`${notice.title}: ${notice.message}`);
  const buttons = element('div', null, { class: 'buttons' });
  (notice.buttons && notice.buttons.length ? notice.buttons : ['OK']).forEach((text, index) => {
    buttons.append(button(text, () => {
      closeAll();
      if (notice.tag) act('/api/notice', { tag: notice.tag, index });
    }));
  });
  panel.append(buttons);
}

// The server's banner, replaced whole; a line with a close button goes when it is pressed.
function showBanner(lines) {
  const banner = $('banner');
  banner.replaceChildren();
  for (const line of lines) {
    const row = element('div', null, { class: `line ${line.kind}`, 'data-id': line.id });
    row.append(element('span', line.text));
    if (line.closeButton) {
      row.append(button(line.closeButton, () => act('/api/banner', { id: line.id })));
    }
    banner.append(row);
  }
  banner.hidden = lines.length === 0;
}

// A save that fails on the server's own time shows within a second. A poll that gets no
// answer (the server is stopping) is tried again at the next one.
const kStatusInterval = 500;
async function pollStatus() {
  try {
    apply(await call('/api/status'));
  } catch (e) {
    // A restart is said at once; a server that does not answer may be stopping, and the next
    // poll asks again.
    if (serverGone) {
      if (e.notice) showFailure(e);
      return;
    }
  }
  setTimeout(pollStatus, kStatusInterval);
}

// --- The bar -------------------------------------------------------------------

for (const b of document.querySelectorAll('#bar button[data-nav]')) {
  // graph.js opens the graph view, tutor.js the tutor.
  if (b.dataset.nav === 'graph' || b.dataset.nav === 'tutor') continue;
  b.addEventListener('click', () => act('/api/nav', { action: b.dataset.nav }));
}
$('overlay').addEventListener('click', closeAll);

window.addEventListener('keydown', (e) => {
  if (!e.ctrlKey || (e.key !== '+' && e.key !== '-' && e.key !== '=')) return;
  e.preventDefault();
  act('/api/zoom', { delta: e.key === '-' ? -1 : 1 });
});

// Texts the browser needs before it asks the server: the busy text and the
// names of the bar's buttons, in the language of the settings.
async function loadTexts() {
  const texts = await (await fetch('/api/texts', { credentials: 'same-origin' })).json();
  $('spinner-text').dataset.calculating = texts.calculating;
  faultText = texts.failed;
  // Screen readers choose their voice by the language of the page.
  if (texts.lang) document.documentElement.lang = texts.lang;
  $('line-field').setAttribute('aria-label', texts.inputLine);
  $('page').title = texts.pageFrame;
  nameSymbols(texts);
  definitionFrameTitle = texts.definitionFrame;
  notRunningNotice = texts.notRunning || null;
  $('keyboard').setAttribute('aria-label', texts.keyboard);
  // The bar's symbols are named in the user's language.
  for (const b of document.querySelectorAll('#bar button[data-nav]')) {
    const label = texts[b.dataset.nav];
    if (label) {
      b.title = label;
      b.setAttribute('aria-label', label);
    }
  }
}

// The keyboard's script runs after this one; the first answer needs it.
window.addEventListener('DOMContentLoaded', () => {
  act('/api/start', { ...windowFacts(), language: navigator.language,
                     lineWidth: $('line').clientWidth }).then(loadTexts).then(() => {
    setTimeout(pollStatus, kStatusInterval);
  });
});
