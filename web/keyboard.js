// The maths keyboard and the input line in the browser: it draws the keys and
// the line as the server describes them and reports touches, taps and keys of the
// computer's keyboard. Which key is pressed, lit or enabled is decided there.
'use strict';

const keyboard = {
  look: null,        // the server's last description of the keys
  scale: 1,          // browser pixels per keyboard unit
  elements: [],      // one element per key, in the order of look.keys
  queue: Promise.resolve(),
  waiting: 0,        // calls queued and not yet answered
  actedAt: null,     // while an answer of the keyboard is applied: when its action was taken
  handOverTimer: null,
  holdTimer: null,
  releaseTimer: null,
  pointer: null,     // the pointer held on the keys
  linePointer: null, // the pointer held on the line
};

// Calls of the keyboard run one after the other, so that keys arrive in the order typed.
// `body` may be a function, asked when the call's turn comes; `when` may then still drop it.
// The hand-over delay counts from the user's action, not from the answer to it.
function serial(path, body, when) {
  const actedAt = performance.now();
  ++keyboard.waiting;
  keyboard.queue = keyboard.queue.then(async () => {
    try {
      if (when && !when()) return;
      applyAnswer(await call(path, typeof body === 'function' ? body() : body), actedAt);
    } catch (e) {
      showFailure(e);
    } finally {
      --keyboard.waiting;
    }
  });
}

function applyAnswer(answer, actedAt) {
  keyboard.actedAt = actedAt;
  try {
    apply(answer);
  } finally {
    keyboard.actedAt = null;
  }
}

// A key that waits for no earlier call is answered before the browser draws again, so that the
// line shows it in the next frame; behind other calls it keeps its place in the queue.
function keyNow(path, body, when) {
  if (keyboard.waiting > 0) {
    serial(path, body, when);
    return;
  }
  if (when && !when()) return;
  const actedAt = performance.now();
  try {
    applyAnswer(callNow(path, body), actedAt);
  } catch (e) {
    showFailure(e);
  }
}

// A move waits for the call before it; only the newest point of a burst is sent.
function coalesced(slot, path, makeBody) {
  if (slot.waiting) return;
  slot.waiting = true;
  serial(path, () => {
    slot.waiting = false;
    return makeBody();
  });
}

// --- The line -------------------------------------------------------------------

function applyLine(line) {
  const holder = $('line-content');
  const doc = new DOMParser().parseFromString(line.html, 'application/xhtml+xml');
  const svg = doc.querySelector('svg');
  holder.replaceChildren(svg ? document.importNode(svg, true) : document.createTextNode(''));
  holder.style.transform = `translateX(${line.offset}px)`;
  $('line').dataset.term = line.term;
  $('line').dataset.cursor = String(line.cursor);
  speakLine(line);
  keyboard.lineOffset = line.offset;
  if (!$('loupe').hidden) showLoupe();
  clearTimeout(keyboard.handOverTimer);
  keyboard.handOverTimer = null;
  if (line.handOverAfter !== undefined) {
    const waited = keyboard.actedAt === null ? 0 : performance.now() - keyboard.actedAt;
    keyboard.handOverTimer = setTimeout(() => {
      keyboard.handOverTimer = null;
      serial('/api/handover', {});
    }, Math.max(line.handOverAfter * 1000 - waited, 0));
  }
}

// The magnifier over a held finger: the line around it, enlarged.
const LOUPE = { width: 120, zoom: 1.6 };

function showLoupe() {
  const held = keyboard.linePointer;
  const loupe = $('loupe');
  if (!held) {
    loupe.hidden = true;
    return;
  }
  const svg = $('line-content').querySelector('svg');
  loupe.replaceChildren(svg ? svg.cloneNode(true) : document.createTextNode(''));
  const line = $('line').getBoundingClientRect();
  const area = $('input-area').getBoundingClientRect();
  loupe.style.left = `${line.left - area.left + held.x - LOUPE.width / 2}px`;
  loupe.style.top = `${line.top - area.top - 64}px`;
  const x = held.x - (keyboard.lineOffset || 0);
  if (loupe.firstChild.style) {
    loupe.firstChild.style.transform =
        `translateX(${LOUPE.width / 2 - x * LOUPE.zoom}px) scale(${LOUPE.zoom})`;
  }
  loupe.hidden = false;
}

function lineX(event) {
  return event.clientX - $('line').getBoundingClientRect().left;
}

$('line').addEventListener('pointerdown', (event) => {
  event.preventDefault();
  $('line').setPointerCapture(event.pointerId);
  const held = { id: event.pointerId, x: lineX(event), waiting: false };
  keyboard.linePointer = held;
  serial('/api/line', { x: held.x });
  held.loupe = setTimeout(showLoupe, 50);
  // Held near an edge, the line keeps scrolling while the finger stays.
  held.repeat = setInterval(() => {
    const width = $('line').clientWidth;
    if (held.x < 20 || held.x > width - 20) coalesced(held, '/api/line', () => ({ x: held.x, held: true }));
  }, 100);
});
// While the finger or the button is held, the cursor follows it.
$('line').addEventListener('pointermove', (event) => {
  const held = keyboard.linePointer;
  if (!held || held.id !== event.pointerId) return;
  held.x = lineX(event);
  coalesced(held, '/api/line', () => ({ x: held.x, held: true }));
  if (!$('loupe').hidden) showLoupe();
});
for (const type of ['pointerup', 'pointercancel']) {
  $('line').addEventListener(type, () => {
    if (keyboard.linePointer) {
      clearInterval(keyboard.linePointer.repeat);
      clearTimeout(keyboard.linePointer.loupe);
    }
    keyboard.linePointer = null;
    showLoupe();
  });
}

function reportLineWidth() {
  serial('/api/line', { width: $('line').clientWidth });
}
// The window's size and pointer choose its layout on the server.
function windowFacts() {
  // The bar, and the line with its margins above the keys (the same below or beside the page).
  const area = $('input-area');
  let line = 60;
  if (!area.hidden) {
    line = $('keyboard').getBoundingClientRect().top - area.getBoundingClientRect().top +
        parseFloat(getComputedStyle(area).paddingBottom);
  }
  return { width: window.innerWidth, height: window.innerHeight,
           touch: window.matchMedia('(pointer: coarse)').matches,
           chrome: $('bar').offsetHeight + line };
}
let windowTimer = null;
window.addEventListener('resize', () => {
  if (keyboard.look) layoutKeys();
  clearTimeout(windowTimer);
  windowTimer = setTimeout(() => {
    serial('/api/window', () => ({ ...windowFacts(), lineWidth: $('line').clientWidth }));
  }, 100);
});

// --- The keys -------------------------------------------------------------------

function applyKeys(look) {
  // Only the keys that changed: the others stay as they are drawn.
  if (look.partial && keyboard.look && keyboard.elements.length === keyboard.look.keys.length) {
    const keys = keyboard.look.keys;
    keyboard.look = { ...look, keys, partial: false };
    for (const key of look.keys) {
      keys[key.index] = key;
      layoutKey(key.index);
    }
    setTabStop();
    keyTimers(look);
    return;
  }
  keyboard.look = look;
  const pad = $('keyboard');
  if (keyboard.elements.length !== look.keys.length) {
    const focused = pad.contains(document.activeElement) ? document.activeElement.dataset.code : null;
    pad.replaceChildren();
    keyboard.elements = look.keys.map((key) => {
      // Buttons, so that the keys are reached and pressed from the computer's keyboard too.
      const e = element('button', null, { type: 'button', class: 'key', 'data-code': String(key.code),
                                          tabindex: '-1' });
      pad.append(e);
      return e;
    });
    if (focused) {
      const again = keyboard.elements.find((e) => e.dataset.code === focused);
      if (again) again.focus();
    }
  }
  // The keys beside the page in a short, wide window.
  document.body.classList.toggle('side', Boolean(look.side));
  layoutKeys();
  keyTimers(look);
}

function keyTimers(look) {
  clearTimeout(keyboard.holdTimer);
  if (look.holdAfter !== undefined) {
    keyboard.holdTimer = setTimeout(() => serial('/api/touch', { phase: 'hold' }),
                                    look.holdAfter * 1000);
  }
  clearTimeout(keyboard.releaseTimer);
  if (look.releaseAfter !== undefined) {
    keyboard.releaseTimer = setTimeout(() => serial('/api/touch', { phase: 'release' }),
                                       look.releaseAfter * 1000);
  }
}

function layoutKeys() {
  const look = keyboard.look;
  const pad = $('keyboard');
  const room = Math.max(pad.parentElement.clientWidth - 16, 100);
  keyboard.scale = Math.min(room / look.width, look.tablet ? 1 : 2);
  // The server keeps the page at least half the window's height.
  if (look.keysHeight > 0) keyboard.scale = Math.min(keyboard.scale, look.keysHeight / look.height);
  const s = keyboard.scale;
  pad.style.width = `${look.width * s}px`;
  pad.style.height = `${look.height * s}px`;
  look.keys.forEach((key, i) => layoutKey(i));
  setTabStop();
}

function layoutKey(i) {
  const s = keyboard.scale;
  const key = keyboard.look.keys[i];
  const e = keyboard.elements[i];
  e.textContent = key.title;
  e.hidden = key.hidden;
  e.title = key.name || '';
  if (key.name) e.setAttribute('aria-label', key.name);
  else e.removeAttribute('aria-label');
  e.setAttribute('aria-disabled', String(!key.enabled));
  e.classList.toggle('highlighted', key.highlighted);
  e.classList.toggle('sub', key.sub);
  Object.assign(e.style, {
    left: `${key.x * s}px`, top: `${key.y * s}px`,
    width: `${key.width * s}px`, height: `${key.height * s}px`,
    lineHeight: `${Math.min(key.height, 46) * s}px`,
    fontSize: `${key.font * s}px`,
    background: key.background, color: key.color,
    zIndex: key.sub ? '3' : key.front ? '2' : '1',
  });
}

function setTabStop() {
  // One key of the pad is in the Tab order: the one focused last, else the first shown.
  const shown = keyboard.elements.filter((e) => !e.hidden);
  const stop = shown.find((e) => e.dataset.code === keyboard.tabStop) || shown[0];
  for (const e of keyboard.elements) e.tabIndex = e === stop ? 0 : -1;
}

function focusKey(e) {
  keyboard.tabStop = e.dataset.code;
  for (const other of keyboard.elements) other.tabIndex = other === e ? 0 : -1;
  e.focus();
}

// The arrow keys go to the nearest key in their direction.
function moveKeyFocus(from, arrow) {
  const [dx, dy] = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[arrow];
  const middle = (e) => ({ x: e.offsetLeft + e.offsetWidth / 2, y: e.offsetTop + e.offsetHeight / 2 });
  const a = middle(from);
  let best = null;
  let bestScore = Infinity;
  for (const e of keyboard.elements) {
    if (e === from || e.hidden) continue;
    const b = middle(e);
    const along = (b.x - a.x) * dx + (b.y - a.y) * dy;
    if (along <= 1) continue;
    const across = Math.abs((b.x - a.x) * dy) + Math.abs((b.y - a.y) * dx);
    const score = along + 3 * across;
    if (score < bestScore) {
      best = e;
      bestScore = score;
    }
  }
  if (best) focusKey(best);
}

$('keyboard').addEventListener('keydown', (event) => {
  const key = event.target.closest ? event.target.closest('.key') : null;
  if (!key || !event.key.startsWith('Arrow')) return;
  event.preventDefault();
  event.stopPropagation();
  moveKeyFocus(key, event.key);
});
$('keyboard').addEventListener('focusin', (event) => {
  const key = event.target.closest ? event.target.closest('.key') : null;
  if (key) keyboard.tabStop = key.dataset.code;
});
// A finger or the mouse leaves the focus where it was; Enter and Space on a focused key press it.
$('keyboard').addEventListener('mousedown', (event) => event.preventDefault());
$('keyboard').addEventListener('click', (event) => {
  const key = event.target.closest ? event.target.closest('.key') : null;
  if (!key || event.detail !== 0) return;
  const code = Number(key.dataset.code);
  keyNow('/api/key', { code, screen: true }, () => isEnabled(code));
});

function keyboardPoint(event) {
  const box = $('keyboard').getBoundingClientRect();
  return { x: (event.clientX - box.left) / keyboard.scale, y: (event.clientY - box.top) / keyboard.scale };
}

$('keyboard').addEventListener('pointerdown', (event) => {
  if (keyboard.pointer) return;  // one finger at a time
  event.preventDefault();
  $('keyboard').setPointerCapture(event.pointerId);
  clearTimeout(keyboard.releaseTimer);
  const p = keyboardPoint(event);
  keyboard.pointer = { id: event.pointerId, ...p, waiting: false };
  serial('/api/touch', { phase: 'began', ...p });
});
$('keyboard').addEventListener('pointermove', (event) => {
  const held = keyboard.pointer;
  if (!held || held.id !== event.pointerId) return;
  Object.assign(held, keyboardPoint(event));
  coalesced(held, '/api/touch', () => ({ phase: 'moved', x: held.x, y: held.y }));
});
for (const [type, phase] of [['pointerup', 'ended'], ['pointercancel', 'cancelled']]) {
  $('keyboard').addEventListener(type, (event) => {
    const held = keyboard.pointer;
    if (!held || held.id !== event.pointerId) return;
    keyboard.pointer = null;
    clearTimeout(keyboard.holdTimer);
    // The lifted finger types the key: answered at once like a typed one.
    (phase === 'ended' ? keyNow : serial)('/api/touch', { phase, ...keyboardPoint(event) });
  });
}

// --- The computer's keyboard ----------------------------------------------------

const KEY_CODES = {
  '+': 100, '-': 101, '*': 102, '/': 103, '^': 104, '(': 120, ')': 121, '=': 122,
  '.': 420, ',': 420, 'π': 359,
  Backspace: 510, Escape: 511, ArrowLeft: 520, ArrowRight: 521,
};

function codeOfKey(key) {
  if (key.length === 1 && key >= '0' && key <= '9') return 400 + Number(key);
  if (key.length === 1 && key >= 'a' && key <= 'z') return 300 + key.charCodeAt(0) - 97;
  return KEY_CODES[key];
}

// A key that is disabled on screen does nothing here either.
function isEnabled(code) {
  const look = keyboard.look;
  if (!look) return true;
  const key = look.keys.find((k) => k.code === code);
  return !key || key.enabled;
}

// The element that has the focus when it is a control of its own (a button, a link, a key); none
// for the input line and for nothing focused.
function focusedControl(event) {
  const target = event.target;
  if (!target || !target.ownerDocument) return null;
  const doc = target.ownerDocument;
  if (target === doc.body || target === doc.documentElement || target === doc) return null;
  if ($('line').contains(target)) return null;
  return target;
}

function onKeyDown(event) {
  if (event.defaultPrevented) return;
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  if ($('input-area').hidden || !$('panel').hidden || !$('documents').hidden) return;
  if (!$('add-panel').hidden || !$('graph').hidden || !$('tutor').hidden) return;
  const target = event.target;
  if (target && (target.tagName === 'INPUT' || target.tagName === 'TEXTAREA')) return;
  // Enter and Space work the focused control as the browser does; the arrows move in the pad.
  const control = focusedControl(event);
  if (control && (event.key === 'Enter' || event.key === ' ' || event.key.startsWith('Arrow'))) {
    return;
  }
  if (event.key === 'Enter') {
    event.preventDefault();
    clearTimeout(keyboard.handOverTimer);
    serial('/api/handover', { now: true });
    return;
  }
  const code = codeOfKey(event.key);
  if (code === undefined) return;
  event.preventDefault();
  // What is typed goes to the line, and so does the focus: Enter then hands the line over
  // instead of working the button last pressed.
  if (control) $('line-field').focus({ preventScroll: true });
  keyNow('/api/key', { code }, () => isEnabled(code));
}

window.addEventListener('keydown', onKeyDown);
