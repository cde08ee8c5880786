// The solution step tree.
#include "engine/rules/step.h"

#include "storage/io.h"

namespace quillo {

namespace {

// Records a computation as a tree of steps whose contents are terms, nested steps and texts in one
// ordered list. A new step begins with a term, and later forms and nested steps are appended
// behind it, so "last" lookups scan from the back. Terms may be shared between steps and must not
// be changed once recorded. Nested steps charge their nodes to the budget of their parent.
// Afterwards the tree can be cut back, stripped of closing notifications, collapsed and printed.
const TermPtr* asTerm(const Step::Element& e) {
  return std::get_if<TermPtr>(&e);
}
const StepPtr* asStep(const Step::Element& e) {
  return std::get_if<StepPtr>(&e);
}

// A system of one member stands for that member.
const Term& unwrap(const Term& t) {
  // Peels nested systems too: a system holding only a system holding only x gives x. An empty
  // system, or one with several members, stays as it is.
  const Term* u = &t;
  while (u->isSystem() && u->opCount() == 1) u = u->first().get();
  return *u;
}

}  // namespace

StepPtr Step::initStep(const Term& term, std::string choice, bool contextChange, bool show,
                       Random& random) {
  return startStep(term.copyTerm(), std::move(choice), contextChange, show, random);
}

StepPtr Step::startStep(TermPtr first, std::string choice, bool contextChange, bool show,
                        Random& random) {
  auto step = std::make_unique<Step>();
  step->stepId = std::to_string(random.below(1000000) + 1);
  step->choice = std::move(choice);
  step->contextChange = contextChange;
  step->show = show;
  step->subSteps.emplace_back(std::move(first));
  return step;
}

Step* Step::addStep(const Term& term, std::string label, bool changesContext, bool shown,
                    int32_t startTerm, Random& random) {
  return addStepWith(term, nullptr, std::move(label), changesContext, shown, startTerm, random);
}

// The reference must not be null, as the term is read through it for the comparison and the node
// count.
Step* Step::addStep(const TermPtr& recorded, std::string label, bool changesContext, bool shown,
                    int32_t startTerm, Random& random) {
  return addStepWith(*recorded, recorded, std::move(label), changesContext, shown, startTerm,
                     random);
}

Step* Step::addStepWith(const Term& term, const TermPtr& recorded, std::string label,
                        bool changesContext, bool shown, int32_t startTerm, Random& random) {
  // A true flag from the caller is kept; only false is decided here. A highlight that the last
  // form lacks counts as a change even if the terms are equal. Otherwise the step changes the
  // context unless its term equals the last form here, or the first or last form of the latest
  // nested step.
  if (!changesContext) {
    const Term* last = getLastTerm();
    // The shared last form is highlighted where it is: no walk to ask it twice.
    if (&term != last && term.isDeepHighlight() && !(last && last->isDeepHighlight())) {
      changesContext = true;
    } else if (last && isSame(term, last)) {
      changesContext = false;
    } else if (const Step* nested = getLastStep();
               nested &&
               (isSame(term, nested->getLastTerm()) || isSame(term, nested->getFirstTerm()))) {
      changesContext = false;
    } else {
      changesContext = true;
    }
  }
  size_t nodes = 0;
  TermPtr first = recorded ? recorded : term.copyTermCounting(nodes);
  if (recorded) nodes = term.countNodes();
  StepPtr step = startStep(std::move(first), std::move(label), changesContext, shown, random);
  step->startTermNr = startTerm;
  step->budget = budget;
  // A shared form is charged like a copy, so the budget measures recorded nodes and not memory.
  // Nothing is refused here: the caller has to ask canRecord first.
  if (budget) budget->used += nodes;
  // Taken before the move, as the pointer is empty afterwards. The list owns the step; the
  // returned address survives growth of the list but not removal of the step.
  Step* added = step.get();
  subSteps.emplace_back(std::move(step));
  return added;
}

void Step::addTerm(const Term& term) {
  if (!subSteps.empty()) {
    // An equal last form ends the call before the budget is charged.
    if (const TermPtr* last = asTerm(subSteps.back()); last && (*last)->isTermEqual(term, true)) {
      return;
    }
  }
  // The form a nested step ended with is often the one recorded next here:
  // recorded forms are not changed afterwards, so it is shared.
  if (!subSteps.empty()) {
    if (const StepPtr* nested = asStep(subSteps.back())) {
      if (TermPtr last = (*nested)->getLastTermRef(); last && last->isIdentical(term)) {
        if (budget) budget->used += term.countNodes();
        subSteps.emplace_back(std::move(last));
        return;
      }
    }
  }
  size_t nodes = 0;
  subSteps.emplace_back(term.copyTermCounting(nodes));
  if (budget) budget->used += nodes;
}

void Step::addText(std::string text) {
  subSteps.emplace_back(std::move(text));
}

bool Step::hasSteps() const {
  return countSteps() > 0;
}

Term* Step::getFirstTerm() const {
  for (const Element& e : subSteps)
    if (const TermPtr* t = asTerm(e)) return t->get();
  return nullptr;
}

Term* Step::getLastTerm() const {
  // The temporary reference ends here, so the raw pointer is good only while the step, or another
  // holder, keeps the term.
  return getLastTermRef().get();
}

TermPtr Step::getLastTermRef() const {
  for (auto it = subSteps.rbegin(); it != subSteps.rend(); ++it)
    if (const TermPtr* t = asTerm(*it)) return *t;
  return nullptr;
}

Step* Step::getLastStep() const {
  for (auto it = subSteps.rbegin(); it != subSteps.rend(); ++it)
    if (const StepPtr* s = asStep(*it)) return s->get();
  return nullptr;
}

bool Step::isSame(const Term& a, const Term* b) {
  if (!b) return false;
  const Term& first = unwrap(a);
  const Term& second = unwrap(*b);
  // A step started from the shared last form compares that form with itself.
  if (&first == &second) return first.isTermEqualToItself();
  return first.isTermEqual(second, true);
}

// Searches depth first, a step before its nested ones and earlier ones before later; the first
// match wins.
Step* Step::findStep(std::string_view id) {
  if (stepId == id) return this;
  for (const Element& e : subSteps) {
    if (const StepPtr* s = asStep(e)) {
      if (Step* found = (*s)->findStep(id)) return found;
    }
  }
  return nullptr;
}

void Step::deleteStepFrom(std::string_view id) {
  // Cuts from the back up to and including the target, and never removes the first element. With
  // [t0, s1, t1, s2, t2], the id of s2 leaves [t0, s1, t1]. Only direct sub-steps are compared.
  while (subSteps.size() > 1) {
    const StepPtr* s = asStep(subSteps.back());
    // Has to be read before pop_back, which destroys the step s points into.
    const bool isTarget = s && (*s)->stepId == id;
    subSteps.pop_back();
    if (isTarget) break;
  }
}

void Step::deleteAllSteps() {
  if (subSteps.size() > 1) subSteps.resize(1);
}

bool Step::isNotification(const Element& element) {
  const std::string* text = std::get_if<std::string>(&element);
  if (!text) return false;
  // Whatever follows the first "__" is ignored: "INFO_TIME__5" has the key "INFO_TIME". Without
  // "__" the whole text is the key.
  const std::string key = text->substr(0, text->find("__"));
  return key == "INFO_TIME" || key == "INFO_TIMEOUT" || key == "INFO_FAILED";
}

// Removes them from the end only; one followed by a term or a step stays.
void Step::deleteNotifications() {
  while (!subSteps.empty() && isNotification(subSteps.back())) subSteps.pop_back();
}

void Step::cleanUpSteps(int depth) {
  // Sub-steps go first, so a chain of wrappers collapses from the inside out.
  for (Element& e : subSteps)
    if (StepPtr* s = std::get_if<StepPtr>(&e)) (*s)->cleanUpSteps(depth + 1);
  // The root, at depth 0, is never collapsed. [t0, s, t1] may be, while [t0, s, t1, t2] has too
  // many elements. Past this line there is exactly one nested step, so getLastStep is not null.
  if (countSteps() != 1 || depth <= 0 || subSteps.size() > 3 || contextChange) return;
  // A step that only wraps one sub-step becomes that sub-step.
  if (getLastStep()->contextChange && getLastStep()->choice != choice) return;
  // Moved out of the list first: assigning subSteps below destroys the old elements, and would
  // take the sub-step with them. The wrapper's own terms are dropped, while its show, startTermNr,
  // unknown and budget stay.
  StepPtr only;
  for (Element& e : subSteps)
    if (StepPtr* s = std::get_if<StepPtr>(&e)) only = std::move(*s);
  stepId = std::move(only->stepId);
  choice = std::move(only->choice);
  contextChange = only->contextChange;
  subSteps = std::move(only->subSteps);
}

void Step::setShowAttribute(int depth) {
  // Called with 0, this opens the step itself and its direct sub-steps and closes the deeper ones.
  show = depth < 2;
  for (Element& e : subSteps)
    if (StepPtr* s = std::get_if<StepPtr>(&e)) (*s)->setShowAttribute(depth + 1);
}

int Step::countTerms() const {
  int n = 0;
  for (const Element& e : subSteps)
    if (asTerm(e)) ++n;
  return n;
}

// Counts direct sub-steps only, which cleanUpSteps relies on.
int Step::countSteps() const {
  int n = 0;
  for (const Element& e : subSteps)
    if (asStep(e)) ++n;
  return n;
}

std::string Step::stepToString(int depth) const {
  std::string out = "\n" + IO::indentString(depth) + (show ? "v " : "> ");
  if (contextChange) out += "(contextChange) ";
  out += choice + "   " + std::to_string(startTermNr);
  if (unknown) out += "   unknown: " + *unknown;
  for (const Element& e : subSteps) {
    if (const StepPtr* s = asStep(e)) {
      out += "\n" + IO::indentString(depth + 1) + (*s)->stepToString(depth + 1);
    } else if (const TermPtr* t = asTerm(e)) {
      out += "\n" + IO::indentString(depth + 1) + (*t)->termToText(nullptr, true, true);
    } else {
      // Steps and terms are ruled out above, so the element is a text; a further kind in Element
      // would need its own branch, or std::get throws.
      out += "\n" + IO::indentString(depth + 1) + std::get<std::string>(e);
    }
  }
  return out;
}

}  // namespace quillo
