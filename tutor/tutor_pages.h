// The contents of the tutor's pages: an exercise with its answers, the training page, the
// page of a running test and the one of a finished test. Links are the tutor's link codes.
#pragma once

#include <string>

#include "render/html.h"
#include "tutor/exercise.h"
#include "tutor/test.h"

namespace quillo {

// The letter of answer i: A to D, and D for any later one.
std::string answerLetter(int index);

// The exercise block: its verdict once answered, the question, and the answers as choices
// (links "TTA__i" while unanswered, coloured by the outcome after); nothing for none.
std::string standardTrainingTestHtml(const HTML& html, const Exercise* exercise);
// The block of the exercise shown and the buttons for the next one and, once answered, for
// its solution.
std::string trainingHtml(const HTML& html, const Exercise* exercise);
// The running test: its newest exercise, the buttons that lead on and its progress chart.
std::string testHtml(const HTML& html, const Test& test);
// The finished test's end text and progress chart (content, without the page frame).
std::string testFinishedHtml(const HTML& html, const Test& test);

}  // namespace quillo
