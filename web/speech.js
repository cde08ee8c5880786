// What screen readers get besides the pictures the server draws: the input line in words with
// its cursor, and a live region that announces busy states and notices. The words come from
// the server, in the language of the settings.
'use strict';

// The line's picture is SVG text, which a screen reader would spell glyph by glyph; the field
// it reads holds the term in words, and its description says where the cursor stands.
// While the field has the focus, each key is echoed as a text field echoes it: the token now
// before the cursor.
function speakLine(line) {
  const field = document.getElementById('line-field');
  if (!field) return;
  const cursor = document.getElementById('line-cursor');
  const moved = line.spokenCursor !== undefined && line.spokenCursor !== cursor.textContent ||
      line.spoken !== undefined && line.spoken !== field.textContent;
  if (line.spoken !== undefined) field.textContent = line.spoken;
  if (line.spokenCursor !== undefined) cursor.textContent = line.spokenCursor;
  if (moved && document.activeElement === field && line.spokenBefore) announce(line.spokenBefore);
}

// A live region announces a change of its text; the same text again is announced only after
// the region was emptied, and emptied and filled in one go it would not count as a change.
let announceTimer = null;
function announce(text) {
  const region = document.getElementById('announce');
  if (!region || !text) return;
  region.textContent = '';
  clearTimeout(announceTimer);
  announceTimer = setTimeout(() => {
    region.textContent = text;
  }, 50);
}

// Buttons drawn as a symbol alone are named by what they do, in the language of the texts.
const symbolNames = new Map();
function nameSymbols(texts) {
  for (const [symbol, name] of [['?', texts.help], ['+', texts.add], ['\u25B2', texts.moveUp],
                                ['\u25C0', texts.back], ['\u25B6', texts.forward],
                                ['\u2302', texts.home]]) {
    if (name) symbolNames.set(symbol, name);
  }
}
function symbolName(text) { return symbolNames.get(text); }

// A tap on the line puts the focus into it, as into any text field.
window.addEventListener('DOMContentLoaded', () => {
  const line = document.getElementById('line');
  const field = document.getElementById('line-field');
  if (line && field) line.addEventListener('pointerdown', () => field.focus({preventScroll: true}));
});
