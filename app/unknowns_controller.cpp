// The chooser of the unknown.
#include "app/unknowns_controller.h"

#include "app/main_view_controller.h"
#include "engine/rules/model.h"
#include "engine/rules/world.h"
#include "storage/texts.h"

namespace quillo {

// The size is filled in only for a popover and the done button only for full screen, so the
// browser gets one or the other.
UnknownsChooser UnknownsController::chooser() const {
  UnknownsChooser c;
  c.title = Text::getText("CHANGE_UNKNOWN");
  c.names = data_;
  c.anchorId = anchor_;
  c.popover = World::isIPad();
  if (c.popover) {
    c.width = 50;
    // Three names give a height of 132.
    c.height = 44 * static_cast<int>(data_.size());
  } else {
    c.doneButton = Text::getText("DONE");
  }
  return c;
}

ViewAction UnknownsController::didSelectRow(int row) {
  // A row outside the list, negative ones included, leaves the unknown alone; the popovers are
  // still hidden and the model updated.
  if (row >= 0 && row < static_cast<int>(data_.size())) {
    World::getModel().changeUnknown(World::engine(), data_[static_cast<size_t>(row)]);
  }
  main_.pending().hidePopovers = true;
  World::updateModel();
  return main_.finish();
}

}  // namespace quillo
