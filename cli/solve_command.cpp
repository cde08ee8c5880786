// quillo solve (solve_command.h).
#include "cli/solve_command.h"

#include <iostream>

#include "app/world.h"
#include "cli/solve_function.h"
#include "engine/rules/model.h"

namespace quillo::cli {

namespace {

// Why the term has nothing for SOLVE_EQ, or empty when it is an equation.
std::string notSolvable(const Model& model) {
  // The wildcards are reduced in a copy, so the model keeps its own term.
  TermPtr reduced = model.term->copyTerm();
  reduced->reduceWildcards(1, true);
  const TermList members = reduced->getStandardTerms(false);
  if (members.size() > 1) {
    for (const TermPtr& m : reduced->_operands)
      if (!m->isEquation()) return "a system to solve has an equation in every member";
    // A system is judged by its members alone; the checks below are for a single term.
    return {};
  }
  if (members.empty()) return "there is no term to solve";
  const Term& member = *members.front();
  // An equation with another equation as one side, as in a = b = c. This has to come before the
  // next test, which would accept it as an equation.
  if (member.isEquation() && member.opCount() == 2 &&
      (member.left()->isEquation() || member.right()->isEquation())) {
    return "a chain of equations is no equation to solve: write one of them";
  }
  // A function term passes without being an equation, because solveCommand tries solveFunction
  // before SOLVE_EQ.
  if (member.isEquation() || isFunctionTerm(member)) return {};
  return "the term is no equation and has no unknown: there is nothing to solve";
}

// Reduces and counts as notSolvable does; the two must agree, or a term would be checked as a
// system and solved as a single equation, or the reverse.
bool isSystemToSolve(const Model& model) {
  TermPtr reduced = model.term->copyTerm();
  reduced->reduceWildcards(1, true);
  return reduced->getStandardTerms(false).size() > 1;
}

// One line per member of the system as the moves left it, with the problem
// codes it carries; a member that split into branches stays one line.
int solveSystem(Model& model, Io& io) {
  // The step and the clean system read below are those left by this call, so it comes first.
  model.prop(World::engine(), "SOLVE_LIN_EQ_SYS");
  io.out << model.step->stepToString(0) << "\n";
  TermPtr result = model.getLastCleanSystem();
  // Without a result the list is empty: no solution line is printed and the status is still 0.
  for (const TermPtr& member : result ? result->_operands : TermList{}) {
    std::string codes;
    if (member->_errors)
      for (const std::string& code : member->_errors->codes)
        codes += (codes.empty() ? "" : " ") + code;
    // A "-" stands where there are no codes, so that the line keeps its last field; several codes
    // are parted by spaces.
    io.out << "solution: " << member->termToText() << " " << (codes.empty() ? "-" : codes) << "\n";
  }
  return 0;
}

}  // namespace

int solveCommand(const std::vector<std::string>& arguments, Io& io) {
  std::vector<std::string> args;
  bool second = false;
  // Options stand before "--"; a text after it may be "--second" itself.
  bool operands = false;
  for (const std::string& a : arguments) {
    // The "--" itself also goes into args, for readOperandAndLanguage. With "-- --second" both are
    // passed on and second stays false.
    if (a == "--") operands = true;
    if (!operands && a == "--second") {
      second = true;
    } else {
      args.push_back(a);
    }
  }
  std::string text;
  // A status here ends the command; without one, text holds the operand.
  if (const std::optional<int> status =
          readOperandAndLanguage(args, "solve", "an equation", io, text)) {
    return *status;
  }
  TermPtr term = readOrReport(text, io);
  if (!term) return 1;
  ModelPtr model = Model::initModel(World::engine(), term);
  if (model->errors) {
    io.err << "quillo: nothing to solve: " << model->term->first()->errorToString(World::texts())
           << "\n";
    return 1;
  }
  if (const std::string why = notSolvable(*model); !why.empty()) {
    io.err << "quillo: " << why << "\n";
    return 1;
  }
  if (isSystemToSolve(*model)) return solveSystem(*model, io);
  // A negative status means that solveFunction did not take the term, and SOLVE_EQ follows; zero
  // or more is the command's final status.
  if (const int status = solveFunction(*model, second, io); status >= 0) return status;
  model->prop(World::engine(), "SOLVE_EQ");
  io.out << model->step->stepToString(0) << "\n";
  TermPtr result = model->getLastCleanSystem();
  // Here the result is split by getStandardTerms, one line for each term, whereas solveSystem goes
  // through the operands to keep a branched member on one line.
  for (const TermPtr& member : result ? result->getStandardTerms(false) : TermList{}) {
    io.out << "solution: " << member->termToText() << " "
           << (member->_eqProblem.empty() ? "-" : member->_eqProblem) << "\n";
  }
  return 0;
}

}  // namespace quillo::cli
