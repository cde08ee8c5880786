// The documents list, drawn as formulas, and the add-document panel.
#include "app/documents_controller.h"

#include <algorithm>
#include <cmath>

#include "app/drawing.h"
#include "app/event_log.h"
#include "app/main_view_controller.h"
#include "app/world.h"
#include "engine/rules/model.h"
#include "render/html.h"
#include "tutor/topics.h"

namespace quillo {

namespace {

constexpr int kMinRowHeight = 44;
constexpr int kFormulaLeft = 10;

// Draws one row of either segment; modelIndex is -1 for an exercise, which has no document behind
// it.
DocumentRow drawRow(const Term& term, int modelIndex) {
  DocumentRow row;
  row.modelIndex = modelIndex;
  // The formula blocks alone: the browser puts them into the row, no page around each.
  const FormulaBlocks blocks = drawFormula(term);
  row.formula = blocks.html;
  const float height = blocks.getHeight();
  // Height and top go together: a formula 30 high gets a row of 44 and top 22 - 15 = 7, one 60
  // high gets a row of 60 and top 1.
  row.height = std::max(kMinRowHeight, static_cast<int>(std::lround(height)));
  row.left = kFormulaLeft;
  // Short formulas are centred in the row, taller ones hang from its top.
  row.top = height < kMinRowHeight ? static_cast<int>(std::lround(22 - height / 2)) : 1;
  return row;
}

}  // namespace

int DocumentsController::tableViewWidth() {
  return World::isIPad() ? 550 : 280;
}

// Rows run against the list's order: with 5 documents row 0 is index 4 and row 4 is index 0. Row 5
// gives -1, but row -1 gives 5, past the end, so callers test the row as well as the index.
int DocumentsController::modelsIndex(int row) const {
  return static_cast<int>(World::getModels().size()) - 1 - row;
}

DocumentsList DocumentsController::header() const {
  DocumentsList list;
  const bool exercises = segment_ == 1;
  list.title = World::texts().getText(exercises ? "FORMULAS_EXERCISES" : "FORMULAS_LABEL");
  list.segments = {World::texts().getText("FORMULAS_PROBLEMS"),
                   World::texts().getText("FORMULAS_EXERCISES")};
  list.segment = segment_;
  list.editable = !exercises;
  // editing_ itself survives a visit to the exercises; it is only masked here, so edit mode is
  // back with the own documents.
  list.editing = editing_ && !exercises;
  list.editButton = World::texts().getText(list.editing ? "DONE" : "EDIT");
  list.deleteButton = World::texts().getText("DELETE");
  list.helpVisible = !list.editing;
  if (exercises) {
    Tutor& tutor = main_.tutor().tutor();
    const Texts& texts = World::texts();
    ExercisesBar bar;
    bar.theme = tutor.getLocalizedTheme(texts);
    bar.level = tutor.getLocalizedLevel(texts);
    bar.themes = Tutor::getLocalizedThemes(texts);
    bar.levels = Tutor::getLocalizedLevels(texts);
    bar.themeIndex = tutor.getTheme();
    bar.levelIndex = tutor.getLevel();
    bar.popover = World::isIPad();
    list.exercises = std::move(bar);
  }
  list.width = tableViewWidth();
  // The count of the last reload(), not the live one, so that it fits version_ and the rows drawn.
  list.total = rowCount_;
  list.rowHeight = kMinRowHeight;
  list.version = version_;
  return list;
}

// Thousands of documents would make an answer of megabytes that the browser needs seconds
// to show; only the rows of the window are drawn.
void DocumentsController::drawWindow(DocumentsList& list) const {
  const std::vector<ModelPtr>& models = World::getModels();
  // The window may lie past the end after deletions: with 10 rows and windowFirst_ 40, first is 9
  // and one row is drawn. An empty list gives first 0 and end 0, so the loop does not run.
  const int first = std::clamp(windowFirst_, 0, std::max(rowCount_ - 1, 0));
  const int end = std::min(rowCount_, first + windowCount_);
  list.first = first;
  for (int row = first; row < end; ++row) {
    if (segment_ == 1) {
      list.rows.push_back(drawRow(*exercises_[static_cast<size_t>(row)], -1));
      continue;
    }
    const int index = modelsIndex(row);
    list.rows.push_back(drawRow(models[static_cast<size_t>(index)]->getInitialSystem(), index));
  }
}

// Sets the row source, rowCount_ and version_ before header() and drawWindow() read them. Empty
// documents are dropped before counting, as modelsIndex() works from the list's size.
DocumentsList DocumentsController::reload() {
  if (segment_ == 1) {
    Tutor& tutor = main_.tutor().tutor();
    exercises_ = tutor.getTerms(tutor.getTopic());
    rowCount_ = static_cast<int>(exercises_.size());
  } else {
    exercises_.clear();
    World::deleteEmptyModels();
    rowCount_ = static_cast<int>(World::getModels().size());
  }
  ++version_;
  DocumentsList list = header();
  drawWindow(list);
  return list;
}

ViewAction DocumentsController::showRows(int first, int count) {
  windowFirst_ = std::max(first, 0);
  windowCount_ = std::clamp(count, 1, kMaxWindowRows);
  // Rows belong to the list of the last reload; when documents came or went since, the
  // browser gets the whole list anew.
  if (segment_ == 0 && static_cast<int>(World::getModels().size()) != rowCount_) {
    return withList();
  }
  DocumentsList list = header();
  // Marks rows to add to the list the browser has; version_ stays as it was, because nothing was
  // reloaded.
  list.rowsOnly = true;
  drawWindow(list);
  main_.pending().documents = std::move(list);
  return main_.finish();
}

ViewAction DocumentsController::withList() {
  main_.pending().documents = reload();
  return main_.finish();
}

ViewAction DocumentsController::didSelectRow(int row) {
  World::setAppModus(1);
  main_.pending().drawer = "none";
  if (segment_ == 1) {
    // exercises_ is what the last reload() fetched, so the row names the term the user saw. A row
    // out of range adds nothing but still leads back to the own documents.
    if (row >= 0 && row < static_cast<int>(exercises_.size())) {
      // A copy: the list's term stays as it is while the document is worked on.
      World::addNewModel(exercises_[static_cast<size_t>(row)]->copyTerm());
      World::updateModel();
    }
    segment_ = 0;
    main_.showHideKeyboard();
    return withList();
  }
  const int index = modelsIndex(row);
  // With row at least 0, modelsIndex() cannot exceed the last index, so testing the index against
  // 0 completes the range check.
  if (row >= 0 && index >= 0) World::selectModelById(index);
  main_.showHideKeyboard();
  return withList();
}

ViewAction DocumentsController::setSegment(int segment) {
  if (segment == 0 || segment == 1) segment_ = segment;
  windowFirst_ = 0;
  return withList();
}

ViewAction DocumentsController::selectTopic(std::string_view list, int row) {
  Tutor& tutor = main_.tutor().tutor();
  if (list == "themes" && row >= 0 && row < kThemeCount) {
    // A topic is a theme and a level in one index; the half not chosen is taken from the current
    // topic.
    tutor.setTopic(topicIndex(row, tutor.getLevel()));
  } else if (list == "levels" && row >= 0 && row < kLevelCount) {
    tutor.setTopic(topicIndex(tutor.getTheme(), row));
  }
  windowFirst_ = 0;
  return withList();
}

ViewAction DocumentsController::deleteRow(int row) {
  if (segment_ == 1) return withList();
  const int index = modelsIndex(row);
  if (row >= 0 && index >= 0) World::deleteModelAtIndex(index);
  main_.showHideKeyboard();
  return withList();
}

ViewAction DocumentsController::moveRow(int fromRow, int toRow) {
  if (segment_ == 1) return withList();
  const int count = static_cast<int>(World::getModels().size());
  const int from = modelsIndex(fromRow);
  const int to = modelsIndex(toRow);
  // Both rows are mirrored into indexes first: with 5 documents, row 0 to row 2 is index 4 to
  // index 2. If either end is out of range, the list is only redrawn.
  if (fromRow != toRow && from >= 0 && from < count && to >= 0 && to < count) {
    World::moveModel(from, to);
    main_.showHideKeyboard();
  }
  return withList();
}

ViewAction DocumentsController::setEditing(bool editing) {
  editing_ = editing;
  return withList();
}

ViewAction DocumentsController::addModel() {
  World::addNewModel(Term::initWildcard());
  World::updateModel();
  main_.showKeyboard();
  main_.pending().drawer = "none";
  return withList();
}

ViewAction DocumentsController::showHelp() {
  EventLog::logEvent("GUI_Help");
  main_.showDefinition("HELP_PROBLEM_LIST_VIEW");
  return main_.finish();
}

std::string AddModelController::text() const {
  return World::texts().getText("NEW_TERM_FIRST");
}

int AddModelController::revealWidth() {
  return World::isIPad() ? 448 : 320;
}

// Outside mode 1 no document starts, but the drawer closes all the same.
ViewAction AddModelController::panelRevealed() {
  if (World::getAppModus() == 1) {
    World::addNewModel(Term::initWildcard());
    main_.showKeyboard();
  }
  main_.pending().drawer = "none";
  return main_.finish();
}

}  // namespace quillo
