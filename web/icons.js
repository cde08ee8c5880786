// The bar's symbols, drawn as one family: 24-unit squares, strokes of the text colour, 2 units
// wide with round ends. A button names its symbol in data-nav (or data-icon).
'use strict';

const ICONS = {
  documents: '<path d="M5 6h14M5 12h14M5 18h14"/>',
  graph: '<path d="M4 3v17h17"/><path d="M6 16c3-11 6 4 13-10"/>',
  add: '<path d="M12 5v14M5 12h14"/>',
  // A box with an arrow leaving it, not an arrow alone (which reads as Shift).
  share: '<path d="M8 9H6v11h12V9h-2"/><path d="M12 3v11M8 7l4-4 4 4"/>',
  settings: '<circle cx="12" cy="12" r="3"/><path d="M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9l2.1 2.1' +
      'M17 17l2.1 2.1M4.9 19.1 7 17M17 7l2.1-2.1"/>',
  help: '<circle cx="12" cy="12" r="9"/><path d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.7"/>' +
      '<path d="M12 17h.01"/>',
  tutor: '<path d="M2 9l10-5 10 5-10 5z"/><path d="M6 11v5c3 2.5 9 2.5 12 0v-5"/>',
  back: '<path d="M15 5l-7 7 7 7"/>',
  forward: '<path d="M9 5l7 7-7 7"/>',
  home: '<path d="M4 11l8-7 8 7"/><path d="M6 10v10h12V10"/>',
  browser: '<path d="M14 4h6v6M20 4l-9 9"/><path d="M18 14v6H4V6h6"/>',
};

function iconSvg(name) {
  const paths = ICONS[name];
  if (!paths) return null;
  const svg = new DOMParser().parseFromString(
      `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="22" height="22" ` +
          `fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" ` +
          `stroke-linejoin="round" aria-hidden="true" focusable="false" class="icon">${paths}</svg>`,
      'image/svg+xml').documentElement;
  return document.importNode(svg, true);
}

// Puts the symbol into the button in place of what it held.
function setIcon(button, name) {
  const svg = iconSvg(name);
  if (svg) button.replaceChildren(svg);
  return button;
}

for (const b of document.querySelectorAll('#bar button[data-nav], button[data-icon]')) {
  setIcon(b, b.dataset.icon || b.dataset.nav);
}
