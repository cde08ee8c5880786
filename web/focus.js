// Keyboard use of the screens that open above the main screen (drawers, panels, sheets, the
// graph): the focus moves into the one opened last and stays there, Escape closes it, and the
// focus goes back to what opened it. Every such screen opens with trapFocus and closes with
// releaseFocus.
'use strict';

const focusTraps = [];  // { element, opener, openerInside, onEscape }, the top one last

const FOCUSABLE = 'a[href], [href], button:not([disabled]), input:not([disabled]), select, ' +
    'textarea, iframe, [tabindex]:not([tabindex="-1"])';

function focusablesIn(element) {
  return [...element.querySelectorAll(FOCUSABLE)].filter(
      (e) => !e.hidden && !e.closest('[hidden]') && e.getClientRects().length > 0 &&
          e.tabIndex >= 0 && !e.classList.contains('focus-guard'));
}

// Tab out of the screen's last element (or out of a frame inside it) lands on a guard at its
// end, which hands the focus to the first element; the guard at the start to the last.
function addGuards(element) {
  for (const side of ['start', 'end']) {
    if (element.querySelector(`:scope > .focus-guard.${side}`)) continue;
    const guard = document.createElement('span');
    guard.className = `focus-guard ${side}`;
    guard.tabIndex = 0;
    if (side === 'start') element.prepend(guard);
    else element.append(guard);
  }
}

function topTrap() {
  return focusTraps.length ? focusTraps[focusTraps.length - 1] : null;
}

// What has the focus, looking into the page frames: a link of the solution page counts.
function focusedElement() {
  const outer = document.activeElement;
  if (outer && outer.tagName === 'IFRAME') {
    try {
      return { outer, inner: outer.contentDocument && outer.contentDocument.activeElement };
    } catch (e) {
      return { outer, inner: null };
    }
  }
  return { outer, inner: null };
}

function focusFirstIn(element) {
  const first = focusablesIn(element)[0];
  (first || element).focus({ preventScroll: true });
}

// `onEscape` closes the screen; without it the screen handles Escape itself. Opening a screen
// that is open already keeps the element it was opened from.
function trapFocus(element, onEscape) {
  addGuards(element);
  const known = focusTraps.find((t) => t.element === element);
  if (known) {
    known.onEscape = onEscape;
    // Redrawn: the focus stays inside, or comes back in when its element went.
    if (!element.contains(document.activeElement)) focusFirstIn(element);
    return;
  }
  const { outer, inner } = focusedElement();
  focusTraps.push({ element, opener: outer, openerInside: inner, onEscape });
  if (!element.hasAttribute('tabindex')) element.setAttribute('tabindex', '-1');
  focusFirstIn(element);
}

function releaseFocus(element) {
  const index = focusTraps.findIndex((t) => t.element === element);
  if (index < 0) return;
  const [trap] = focusTraps.splice(index, 1);
  if (index !== focusTraps.length) return;  // one below the top: the focus is elsewhere
  const opener = trap.opener;
  const below = topTrap();
  if (opener && opener.isConnected && opener.getClientRects().length > 0 &&
      (!below || below.element.contains(opener))) {
    opener.focus({ preventScroll: true });
    const inner = trap.openerInside;
    if (inner && inner.isConnected && inner.focus) inner.focus({ preventScroll: true });
  } else if (below) {
    focusFirstIn(below.element);
  }
}

// Screens that were hidden without their own close (a new answer replaced them).
function releaseHidden() {
  for (const t of [...focusTraps].reverse()) {
    if (t.element.hidden || !t.element.isConnected) releaseFocus(t.element);
  }
}

// The focus may not leave the top screen, neither by Tab nor by a click beside it.
document.addEventListener('focusin', (event) => {
  const trap = topTrap();
  if (!trap) return;
  const target = event.target;
  if (target.classList && target.classList.contains('focus-guard') &&
      trap.element.contains(target)) {
    const all = focusablesIn(trap.element);
    const next = target.classList.contains('end') ? all[0] : all[all.length - 1];
    (next || trap.element).focus({ preventScroll: true });
    return;
  }
  if (trap.element.contains(target)) return;
  focusFirstIn(trap.element);
});

// Tab from the last element goes to the first, Shift-Tab from the first to the last; Escape
// closes. Taken before anything else sees the key.
function onTrapKey(event) {
  const trap = topTrap();
  if (!trap) return;
  if (event.key === 'Escape' && trap.onEscape) {
    event.preventDefault();
    event.stopPropagation();
    trap.onEscape();
    return;
  }
  if (event.key !== 'Tab') return;
  const all = focusablesIn(trap.element);
  if (!all.length) {
    event.preventDefault();
    return;
  }
  const active = document.activeElement;
  const first = all[0];
  const last = all[all.length - 1];
  if (event.shiftKey && (active === first || active === trap.element)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && active === last) {
    event.preventDefault();
    first.focus();
  }
}
window.addEventListener('keydown', onTrapKey, true);

// A frame inside a screen (a definition) hands Escape to the screen.
function forwardEscape(frameDocument) {
  frameDocument.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    const trap = topTrap();
    if (!trap || !trap.onEscape) return;
    event.preventDefault();
    trap.onEscape();
  });
}

// Space works a focused link as Enter does (the page's links are its buttons).
function activateLinksWithSpace(doc) {
  doc.addEventListener('keydown', (event) => {
    if (event.key !== ' ' || event.ctrlKey || event.metaKey || event.altKey) return;
    const anchor = event.target.closest ? event.target.closest('a') : null;
    if (!anchor) return;
    event.preventDefault();
    event.stopPropagation();
    anchor.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, view: doc.defaultView }));
  });
}
