// The documents list of the left drawer and the add-document panel of the right one.
#pragma once

#include <string_view>
#include <vector>

#include "app/view_action.h"
#include "engine/term/term.h"

namespace quillo {

class MainViewController;

class DocumentsController {
 public:
  explicit DocumentsController(MainViewController& main) : main_(main) {}

  // Rows drawn for one answer unless the browser asks for others, and the most it may ask for.
  static constexpr int kWindowRows = 40;
  static constexpr int kMaxWindowRows = 200;

  // Drops empty documents and draws the list again, newest first: the rows of the window
  // the browser asked for last (the first ones at the start).
  DocumentsList reload();
  // The browser scrolled: the rows from `first` on, at most kMaxWindowRows of them, added to
  // the list shown. Later answers of the list bring the rows of this window.
  ViewAction showRows(int first, int count);
  // The row's document in the workspace's list.
  int modelsIndex(int row) const;
  // The drawer's width: 550 on a tablet, 280 otherwise.
  static int tableViewWidth();

  // Own documents: makes the row's document current. Exercises: adds a document of the
  // exercise at the end and goes back to own documents. Both close the drawer.
  ViewAction didSelectRow(int row);
  // 0 own documents, 1 the exercises of the tutor's current topic.
  ViewAction setSegment(int segment);
  int segment() const { return segment_; }
  // The exercises bar's choosers: row r of "themes" or "levels" selects the tutor's topic.
  ViewAction selectTopic(std::string_view list, int row);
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

  // The list's header and length, without rows.
  DocumentsList header() const;
  void drawWindow(DocumentsList& list) const;

  MainViewController& main_;
  int segment_ = 0;
  std::vector<TermPtr> exercises_;  // the exercises segment's rows
  bool editing_ = false;
  int rowCount_ = 0;
  int windowFirst_ = 0;
  int windowCount_ = kWindowRows;
  int version_ = 0;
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
