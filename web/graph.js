// The graph view in the browser: it shows the tiles, buttons, call-out and formula the
// server sends and reports taps, the end of a pan and the end of a zoom. While a finger or
// the mouse drags, the drawn tiles move at display rate without asking the server; a zoom
// scales the drawn tiles until the new scale's tiles are there.
'use strict';

const graph = {
  state: null,
  layer: null,        // the tiles of the current scale
  placeholder: null,  // the tiles of the scale before, until the new ones are loaded
  offset: { x: 0, y: 0 },
  zoom: 1,            // the visual zoom of a wheel or pinch not sent yet
  focus: { x: 0, y: 0 },
  zoomTimer: null,
  sentZoom: 0,        // the zoom of the request on its way
  pointers: new Map(),
  drag: null,
  frame: 0,
};

function graphView() { return $('graph-view'); }

function graphCall(body) {
  return act('/api/graph', body);
}

function openGraph() {
  const view = graphView();
  // Laid out but not seen until the server answers: a plot that ran out of time shows nothing.
  $('graph').classList.add('opening');
  $('graph').hidden = false;
  graphCall({ action: 'open', width: view.clientWidth, height: view.clientHeight }).then(() => {
    $('graph').classList.remove('opening');
    if (!graph.state) $('graph').hidden = true;
  });
}

// An answer's graph: null closes the view.
function showGraph(state) {
  const screen = $('graph');
  if (!state) {
    const wasOpen = graph.state !== null;
    graph.state = null;
    screen.hidden = true;
    for (const layer of [graph.layer, graph.placeholder]) if (layer) layer.remove();
    graph.layer = graph.placeholder = null;
    // The focus goes back to the bar's graph button, which opened it.
    releaseFocus(screen);
    if (wasOpen && !screen.contains(document.activeElement) &&
        document.activeElement === document.body) {
      $('nav-graph').focus();
    }
    return;
  }
  const first = graph.state === null;
  const before = graph.state;
  graph.state = state;
  screen.classList.remove('opening');
  screen.hidden = false;
  $('graph-title').textContent = state.title;
  $('graph-done').textContent = state.done;
  $('graph-help').setAttribute('aria-label', state.help);
  $('graph-help').title = state.help;
  $('graph-reset').textContent = state.reset.label;
  $('graph-reset').disabled = !state.reset.enabled;
  $('graph-stretch').hidden = !state.stretch.shown;
  $('graph-stretch').textContent = state.stretch.label;
  $('graph-stretch').setAttribute('aria-pressed', String(state.stretch.stretched));
  graphView().setAttribute('aria-label', state.label);
  $('graph-summary').textContent = state.summary;
  graph.offset = { x: state.offset.x, y: state.offset.y };
  if (!before || before.generation !== state.generation) newLayer(before);
  showCallout(state.callout);
  showFormula(state.formula);
  placeLayers();
  if (first) {
    // Escape is the graph's own (it closes the help first); Tab stays inside.
    trapFocus(screen, null);
    graphView().focus();
  }
}

// A new scale: the tiles drawn so far stay below as the placeholder, scaled to the new one.
function newLayer(before) {
  if (graph.placeholder) graph.placeholder.remove();
  graph.placeholder = null;
  if (graph.layer && before) {
    graph.placeholder = graph.layer;
    graph.placeholder.classList.add('placeholder');
    graph.placeholder.dataset.ratio = String(graph.state.scale / before.scale);
  } else if (graph.layer) {
    graph.layer.remove();
  }
  const layer = element('div', null, { class: 'tiles', 'aria-hidden': 'true' });
  layer.dataset.generation = String(graph.state.generation);
  layer.tiles = new Map();
  layer.pending = 0;
  graph.layer = layer;
  // Wheel turns that came after the zoom was sent stay as the next zoom.
  const sent = graph.sentZoom || 1;
  graph.sentZoom = 0;
  graph.zoom = Math.abs(graph.zoom / sent - 1) < 1e-6 ? 1 : graph.zoom / sent;
  if (graph.zoom !== 1) {
    clearTimeout(graph.zoomTimer);
    graph.zoomTimer = setTimeout(endZoom, 250);
  }
  graphView().append(layer);
}

function placeLayers() {
  const s = graph.state;
  if (!s) return;
  const { x, y } = graph.offset;
  const z = graph.zoom;
  const f = graph.focus;
  // A zoom not sent yet scales about its focus.
  // Whole pixels, or the tiles' edges show as seams.
  const transform = (ratio) =>
    `translate(${Math.round(f.x - (x + f.x) * z)}px, ${Math.round(f.y - (y + f.y) * z)}px) ` +
    `scale(${z * ratio})`;
  graph.layer.style.transform = transform(1);
  if (graph.placeholder) {
    graph.placeholder.style.transform = transform(Number(graph.placeholder.dataset.ratio));
  }
  if (z === 1) requestTiles();
  const callout = $('graph-callout');
  if (!callout.hidden && callout.anchor) {
    callout.style.left = `${callout.anchor.x - x}px`;
    callout.style.top = `${callout.anchor.y - y}px`;
  }
}

// The tiles in view, and one more around them; those far away go.
function requestTiles() {
  const s = graph.state;
  const layer = graph.layer;
  const t = s.tile;
  const last = Math.ceil(s.content / t) - 1;
  const w = graphView().clientWidth, h = graphView().clientHeight;
  const c0 = Math.max(0, Math.floor(graph.offset.x / t) - 1);
  const c1 = Math.min(last, Math.floor((graph.offset.x + w) / t) + 1);
  const r0 = Math.max(0, Math.floor(graph.offset.y / t) - 1);
  const r1 = Math.min(last, Math.floor((graph.offset.y + h) / t) + 1);
  for (const [key, img] of layer.tiles) {
    const [c, r] = key.split(',').map(Number);
    if (c < c0 - 2 || c > c1 + 2 || r < r0 - 2 || r > r1 + 2) {
      img.remove();
      layer.tiles.delete(key);
    }
  }
  for (let r = r0; r <= r1; ++r) {
    for (let c = c0; c <= c1; ++c) {
      const key = `${c},${r}`;
      if (layer.tiles.has(key)) continue;
      const img = element('img', null, { class: 'tile', alt: '', draggable: 'false' });
      img.style.left = `${c * t}px`;
      img.style.top = `${r * t}px`;
      layer.pending += 1;
      const done = () => {
        layer.pending -= 1;
        img.dataset.loaded = '1';
        if (layer === graph.layer && layer.pending === 0 && graph.placeholder) {
          graph.placeholder.remove();
          graph.placeholder = null;
        }
      };
      img.addEventListener('load', done, { once: true });
      img.addEventListener('error', done, { once: true });
      img.src = `/api/tile?g=${s.generation}&c=${c}&r=${r}`;
      layer.tiles.set(key, img);
      layer.append(img);
    }
  }
}

function showCallout(callout) {
  const box = $('graph-callout');
  if (!callout) {
    // Fades out, unless another call-out came meanwhile.
    box.classList.remove('shown');
    box.anchor = null;
    setTimeout(() => {
      if (!box.classList.contains('shown')) box.hidden = true;
    }, 400);
    return;
  }
  box.replaceChildren(element('div', callout.lines[0]), element('div', callout.lines[1]));
  box.anchor = { x: callout.x + graph.offset.x, y: callout.y + graph.offset.y };
  box.style.left = `${callout.x}px`;
  box.style.top = `${callout.y}px`;
  box.hidden = false;
  requestAnimationFrame(() => box.classList.add('shown'));
}

function showFormula(formula) {
  const box = $('graph-formula');
  if (!formula) {
    box.hidden = true;
    return;
  }
  if (box.dataset.html !== formula.html) {
    box.replaceChildren(inlineFormula(formula.html));
    box.dataset.html = formula.html;
    for (const b of formula.bullets) {
      const bullet = element('span', '\u2022', { class: 'bullet' });
      bullet.style.color = b.color;
      bullet.style.top = `${b.y + 5}px`;
      box.append(bullet);
    }
  }
  box.classList.toggle('several', formula.bullets.length > 0);
  box.style.width = `${Math.ceil(formula.width)}px`;
  box.style.height = `${Math.ceil(formula.height)}px`;
  box.hidden = false;
}

// --- Pointer, wheel and keys ---------------------------------------------------

function viewPoint(event) {
  const r = graphView().getBoundingClientRect();
  return { x: event.clientX - r.left, y: event.clientY - r.top };
}

function schedule() {
  if (graph.frame) return;
  graph.frame = requestAnimationFrame(() => {
    graph.frame = 0;
    placeLayers();
  });
}

function clampZoom(z) {
  const s = graph.state;
  return Math.min(s.zoom.max, Math.max(s.zoom.min, z));
}

// The visual zoom ends in one request for the new scale.
function endZoom() {
  clearTimeout(graph.zoomTimer);
  graph.zoomTimer = null;
  if (!graph.state || graph.zoom === 1 || graph.sentZoom) return;
  graph.sentZoom = graph.zoom;
  graphCall({ action: 'zoom', a: graph.zoom, b: graph.focus.x, c: graph.focus.y }).then(() => {
    // Refused or failed: what was turned meanwhile is sent on its own.
    if (graph.sentZoom) {
      graph.sentZoom = 0;
      graph.zoom = 1;
      placeLayers();
    }
  });
}

function zoomBy(factor, focus) {
  if (!graph.state) return;
  if (graph.zoom === 1) graph.focus = focus;
  graph.zoom = clampZoom(graph.zoom * factor);
  $('graph-callout').hidden = true;
  schedule();
}

function onPointerDown(event) {
  if (!graph.state || event.button > 0) return;
  graphView().setPointerCapture(event.pointerId);
  graph.pointers.set(event.pointerId, viewPoint(event));
  if (graph.pointers.size === 1) {
    graph.drag = { start: viewPoint(event), offset: { ...graph.offset }, moved: false,
                   time: performance.now() };
  } else if (graph.pointers.size === 2) {
    const [a, b] = [...graph.pointers.values()];
    graph.drag = { pinch: Math.hypot(a.x - b.x, a.y - b.y), zoom: graph.zoom, moved: true,
                   offset: { ...graph.offset } };
    graph.focus = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
  }
}

function onPointerMove(event) {
  if (!graph.drag || !graph.pointers.has(event.pointerId)) return;
  const p = viewPoint(event);
  graph.pointers.set(event.pointerId, p);
  const d = graph.drag;
  if (d.pinch !== undefined) {
    const [a, b] = [...graph.pointers.values()];
    if (!b) return;
    graph.zoom = clampZoom(d.zoom * Math.hypot(a.x - b.x, a.y - b.y) / d.pinch);
    schedule();
    return;
  }
  const dx = p.x - d.start.x, dy = p.y - d.start.y;
  if (!d.moved && Math.hypot(dx, dy) < 5) return;
  if (!d.moved) $('graph-callout').hidden = true;
  d.moved = true;
  const s = graph.state;
  const w = graphView().clientWidth, h = graphView().clientHeight;
  graph.offset = { x: Math.min(Math.max(0, d.offset.x - dx), s.content - w),
                   y: Math.min(Math.max(0, d.offset.y - dy), s.content - h) };
  schedule();
}

function onPointerUp(event) {
  if (!graph.pointers.has(event.pointerId)) return;
  const d = graph.drag;
  graph.pointers.delete(event.pointerId);
  if (graph.pointers.size > 0) return;
  graph.drag = null;
  if (!d) return;
  if (d.pinch !== undefined) {
    endZoom();
  } else if (d.moved) {
    graphCall({ action: 'pan', a: graph.offset.x, b: graph.offset.y });
  } else if (event.type === 'pointerup') {
    const p = viewPoint(event);
    graphCall({ action: 'tap', a: p.x, b: p.y });
  }
}

function onWheel(event) {
  event.preventDefault();
  event.stopPropagation();
  // Pixels, lines or pages; a trackpad pinch comes as a wheel with the Ctrl key.
  const unit = event.deltaMode === 1 ? 16 : event.deltaMode === 2 ? 400 : 1;
  const rate = event.ctrlKey ? 0.01 : 0.002;
  zoomBy(Math.exp(-event.deltaY * unit * rate), viewPoint(event));
  clearTimeout(graph.zoomTimer);
  graph.zoomTimer = setTimeout(endZoom, 250);
}

function onGraphKey(event) {
  if (!graph.state) return;
  // Help above the graph: Escape closes the help first.
  if (!$('panel').hidden) {
    if (event.key === 'Escape') {
      event.preventDefault();
      closeAll();
      graphView().focus();
    }
    return;
  }
  if (event.key === 'Escape') {
    event.preventDefault();
    graphCall({ action: 'close' });
    return;
  }
  if (event.target !== graphView()) return;
  const w = graphView().clientWidth, h = graphView().clientHeight;
  if (event.key === 'ArrowRight' || event.key === 'ArrowDown') {
    event.preventDefault();
    graphCall({ action: 'point', a: 1 });
  } else if (event.key === 'ArrowLeft' || event.key === 'ArrowUp') {
    event.preventDefault();
    graphCall({ action: 'point', a: -1 });
  } else if (event.key === '+' || event.key === '=' || event.key === '-') {
    event.preventDefault();
    graph.focus = { x: w / 2, y: h / 2 };
    graph.zoom = clampZoom(event.key === '-' ? 0.5 : 2);
    placeLayers();
    endZoom();
  }
}

{
  const view = graphView();
  view.addEventListener('pointerdown', onPointerDown);
  view.addEventListener('pointermove', onPointerMove);
  view.addEventListener('pointerup', onPointerUp);
  view.addEventListener('pointercancel', onPointerUp);
  view.addEventListener('wheel', onWheel, { passive: false });
  document.addEventListener('keydown', onGraphKey);
  $('nav-graph').addEventListener('click', openGraph);
  $('graph-done').addEventListener('click', () => graphCall({ action: 'close' }));
  $('graph-reset').addEventListener('click', () => graphCall({ action: 'reset' }));
  $('graph-stretch').addEventListener('click', () => graphCall({ action: 'stretch' }));
  $('graph-help').addEventListener('click', () => graphCall({ action: 'help' }));
  // A window turned or resized: the server keeps the world point in the middle.
  let resizeTimer = null;
  new ResizeObserver(() => {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(() => {
      const s = graph.state;
      if (!s || $('graph').hidden || view.clientWidth === 0) return;
      if (s.view.width === view.clientWidth && s.view.height === view.clientHeight) return;
      graphCall({ action: 'resize', a: view.clientWidth, b: view.clientHeight });
    }, 150);
  }).observe(view);
}
