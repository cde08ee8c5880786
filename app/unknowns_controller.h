// The chooser of the unknown among the variables of a step.
#pragma once

#include <string>
#include <vector>

#include "app/view_action.h"

namespace quillo {

class MainViewController;

class UnknownsController {
 public:
  UnknownsController(MainViewController& main, std::vector<std::string> data, std::string anchor)
      : main_(main), data_(std::move(data)), anchor_(std::move(anchor)) {}

  // On a tablet a popover 50 wide and 44 high per name; full screen otherwise.
  UnknownsChooser chooser() const;
  // The row's name becomes the current document's unknown; the chooser closes.
  ViewAction didSelectRow(int row);
  const std::vector<std::string>& getData() const { return data_; }

 private:
  MainViewController& main_;
  std::vector<std::string> data_;
  std::string anchor_;
};

}  // namespace quillo
