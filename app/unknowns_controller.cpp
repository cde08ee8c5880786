// The chooser of the unknown.
#include "app/unknowns_controller.h"

#include "app/main_view_controller.h"
#include "app/world.h"
#include "engine/rules/model.h"

namespace quillo {

UnknownsChooser UnknownsController::chooser() const {
  UnknownsChooser c;
  c.title = World::texts().getText("CHANGE_UNKNOWN");
  c.names = data_;
  c.anchorId = anchor_;
  c.popover = World::isIPad();
  if (c.popover) {
    c.width = 50;
    c.height = 44 * static_cast<int>(data_.size());
  } else {
    c.doneButton = World::texts().getText("DONE");
  }
  return c;
}

ViewAction UnknownsController::didSelectRow(int row) {
  if (row >= 0 && row < static_cast<int>(data_.size())) {
    World::changeUnknown(data_[static_cast<size_t>(row)]);
  }
  main_.pending().hidePopovers = true;
  World::updateModel();
  return main_.finish();
}

}  // namespace quillo
