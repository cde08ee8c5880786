// Where a panel hangs: at the bar button it belongs to (a popover with its arrow under the
// button), in the middle of the window (a pop-over of fixed size), or as the whole window.
'use strict';

const kPopoverMargin = 8;
const kArrow = 8;

// The style of a popover of `width` (and at most `height`) under the element `anchor`.
function popoverAt(anchor, width, height) {
  const box = anchor.getBoundingClientRect();
  const w = Math.min(width, window.innerWidth - 2 * kPopoverMargin);
  const centre = box.left + box.width / 2;
  const left = Math.max(kPopoverMargin, Math.min(centre - w / 2, window.innerWidth - w - kPopoverMargin));
  const top = box.bottom + kArrow;
  const room = window.innerHeight - top - kPopoverMargin;
  return {
    style: { left: `${Math.round(left)}px`, top: `${Math.round(top)}px`, width: `${Math.round(w)}px`,
             maxHeight: `${Math.round(height ? Math.min(height, room) : room)}px` },
    arrow: Math.round(centre - left),
  };
}

// A pop-over of a fixed size in the middle of the window, smaller where the window is.
function popoverCentred(width, height) {
  const w = Math.min(width, window.innerWidth - 2 * kPopoverMargin);
  const h = Math.min(height, window.innerHeight - 2 * kPopoverMargin);
  return {
    style: { left: `${Math.round((window.innerWidth - w) / 2)}px`,
             top: `${Math.round((window.innerHeight - h) / 2)}px`,
             width: `${Math.round(w)}px`, height: `${Math.round(h)}px` },
    arrow: null,
  };
}
