/*
 * Builds the HTML of the tutor's pages as strings, drawing on the texts and palette in the HTML
 * object's context. The training page and the running test page share one exercise block, whose
 * look depends on whether the exercise is answered; each page then adds its own buttons, and the
 * test page its chart. Nothing here changes an exercise or a test: the buttons and choices only
 * carry link codes, so progress has to be recorded before a page is built.
 */
#include "tutor/tutor_pages.h"

#include <string_view>

#include "engine/term/term.h"
#include "tutor/score_chart.h"

namespace quillo {

namespace {

constexpr const char* kRightMark = "&#10004;";
constexpr const char* kWrongMark = "&#10008;";

// Looks at the stored text, not the parsed term, so a slash anywhere in it counts.
bool hasFraction(std::string_view text) {
  return text.find('/') != std::string_view::npos;
}

// A stored text that no longer reads (a hand-edited file) is shown as its placeholder.
TermPtr termOf(const std::string& text) {
  TermPtr term = Term::textToTerm(text);
  return term ? term : Term::initWildcard();
}

// A button in the tutor's colour; its label carries no definition links.
std::string tutorButton(const HTML& html, std::string_view link, const char* key) {
  return HTML::button(html.context().display.palette().tutorAction, link,
                      html.context().texts.getText(key));
}

std::string nextButton(const HTML& html, std::string_view link) {
  return tutorButton(html, link, "TUTOR_NEXT_EXERCISE");
}

}  // namespace

std::string answerLetter(int index) {
  static constexpr std::string_view kLetters[] = {"A", "B", "C", "D"};
  // Clamps at both ends, so the table is never read out of range: -1 gives A, 7 gives D.
  return std::string(kLetters[index < 0 ? 0 : (index > 3 ? 3 : index)]);
}

std::string standardTrainingTestHtml(const HTML& html, const Exercise* exercise) {
  if (!exercise) return "";
  const Exercise& x = *exercise;
  const Palette& palette = html.context().display.palette();
  const std::string formula(palette.formula);
  const Texts& texts = html.context().texts;
  std::string out;
  if (x.answered()) {
    out += html.textLine(x.right() ? "TUTOR_RIGHT_ANSWER" : "TUTOR_WRONG_ANSWER", true, "", false,
                         3, 0);
  }
  // The question mark stands only while the answer is open.
  out += html.formulaLine(*termOf(x.text), std::nullopt, 3, 0, formula, formula, std::nullopt,
                          false, std::string(x.answered() ? " =" : " = ?"));
  if (!x.answered()) out += html.textLine("TUTOR_QUESTION", true, "", false, 2, 0);
  // Fractions stand taller; two in a row need less room between them.
  bool previousFraction = false;
  for (size_t i = 0; i < x.answers.size(); ++i) {
    const std::string& answer = x.answers[i];
    const bool fraction = hasFraction(answer);
    // For the answers 1/2, 3/4, 5 the spaces are 3, 1, 2: the first has no fraction before it, the
    // second follows one and is one itself, the third only follows one.
    const int space = previousFraction ? (fraction ? 1 : 2) : 3;
    previousFraction = fraction;
    const TermPtr term = termOf(answer);
    const int index = static_cast<int>(i);
    // Only this branch passes a link, so an answered exercise offers no further choice. The number
    // in the link is the answer's index in x.answers.
    if (!x.answered()) {
      // Tested before the given answer: when both indexes agree, the line gets the right mark, and
      // the wrong mark is left for a differing choice.
      out += html.tutorChoiceLine(*term, answerLetter(index), "TTA__" + std::to_string(index),
                                  formula, space, 0);
    } else if (index == x.rightAnswer) {
      out += html.tutorChoiceLine(*term, kRightMark, std::nullopt, std::string(palette.rightAnswer),
                                  space, 0, texts.getText("TUTOR_SPOKEN_RIGHT_ANSWER"));
    } else if (index == x.givenAnswer) {
      out += html.tutorChoiceLine(*term, kWrongMark, std::nullopt, std::string(palette.wrongAnswer),
                                  space, 0, texts.getText("TUTOR_SPOKEN_WRONG_ANSWER"));
    } else {
      out += html.tutorChoiceLine(*term, answerLetter(index), std::nullopt,
                                  std::string(palette.otherAnswer), space, 0);
    }
  }
  return out;
}

std::string trainingHtml(const HTML& html, const Exercise* exercise) {
  std::string out = standardTrainingTestHtml(html, exercise);
  // Offered even without an exercise or before an answer, so training can be started and exercises
  // skipped.
  std::vector<std::string> buttons{nextButton(html, "TTRN")};
  if (exercise && exercise->answered()) {
    buttons.push_back(tutorButton(html, "TTRS", "TUTOR_SHOW_SOLUTION"));
  }
  out += html.buttons(buttons, 4, 0);
  return out;
}

std::string testHtml(const HTML& html, const Test& test) {
  // The newest exercise is expected at the front of the list.
  const Exercise* x = test.exercises.empty() ? nullptr : &test.exercises.front();
  const ScoreChart chart(html);
  std::string out;
  if (x) {
    out += standardTrainingTestHtml(html, x);
  } else {
    out += html.textLine("TUTOR_TEST_START", true, "", false, 3, 0);
  }
  // The count includes the exercise on show, so with length 10 the test is already full while the
  // tenth is open; the end therefore also needs that one answered.
  const bool full = static_cast<int>(test.exercises.size()) >= test.length;
  if (x && x->answered() && full) {
    out += html.textLine("TUTOR_TEST_END", true, "", false, 4, 0);
    out += html.line(chart.getTestStatSvg(test), 3, 0);
    out += html.buttons({tutorButton(html, "TTTW", "TUTOR_TEST_END_NEW")}, 4, 0);
    return out;
  }
  // Unlike in training, an open exercise gets no button to move on.
  if (!x || x->answered()) out += html.buttons({nextButton(html, "TTTN")}, 4, 0);
  out += html.line(chart.getTestStatSvg(test), 3, 0);
  return out;
}

// Does not check that the test is complete; the caller decides when to show this.
std::string testFinishedHtml(const HTML& html, const Test& test) {
  const ScoreChart chart(html);
  return html.textLine("TUTOR_TEST_END_LONG", true, "", false, 4, 0) +
         html.line(chart.getTestStatSvg(test), 3, 0);
}

}  // namespace quillo
