// The documents list of the left drawer and the add-document panel of the right one.
#pragma once

#include <vector>

#include "app/view_action.h"

namespace quillo {

class MainViewController;

class DocumentsController {
 public:
  explicit DocumentsController(MainViewController& main) : main_(main) {}

  // Drops empty documents and draws the list again, newest first.
  DocumentsList reload();
  // The row's document in the workspace's list.
  int modelsIndex(int row) const;
  // The drawer's width: 550 on a tablet, 280 otherwise.
  static int tableViewWidth();

  // Makes the row's document current and closes the drawer.
  ViewAction didSelectRow(int row);
  ViewAction deleteRow(int row);
  // Moves a document between rows of the list (edit mode).
  ViewAction moveRow(int fromRow, int toRow);
  ViewAction setEditing(bool editing);
  bool isEditing() const { return editing_; }
  // A new document with the placeholder; the drawer slides away.
  ViewAction addModel();
  ViewAction showHelp();

 private:
  ViewAction withList();

  MainViewController& main_;
  bool editing_ = false;
  int rowCount_ = 0;
};

class AddModelController {
 public:
  explicit AddModelController(MainViewController& main) : main_(main) {}

  // The explanation shown in the panel and its text size.
  std::string text() const;
  static int revealWidth();
  // The page has been slid fully open: in the calculator a new document starts.
  ViewAction panelRevealed();

 private:
  MainViewController& main_;
};

}  // namespace quillo
