// One multiple-choice exercise of the tutor: the question, four answers in display order,
// which one is right, the answer given and its time, and its stored form in the tag format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

struct Exercise {
  std::string text;                  // the question as an input-line text, already prepared
  std::vector<std::string> answers;  // four input-line texts in display order (A to D)
  int rightAnswer = 0;               // index of the right answer in `answers`
  int givenAnswer = -1;              // index of the chosen answer; -1 while unanswered
  bool counts = true;                // counts in the training history
  int32_t date = 0;                  // generated, whole seconds since 1970-01-01 UTC
  int time = -1;                     // seconds taken to answer; -1 while unanswered

  static constexpr int kAnswerCount = 4;

  bool answered() const { return givenAnswer >= 0; }
  bool right() const { return answered() && givenAnswer == rightAnswer; }

  // "\n\t<text>…</text>", the answers as a list of "a" elements, then the numbers.
  std::string exerciseToXML() const;
  // Reads the children by name, ignoring unknown ones; none when the text is missing, a
  // number does not read, there are not four answers, or an index points outside them.
  static std::optional<Exercise> xmlToExercise(std::string_view content);

  bool operator==(const Exercise&) const = default;
};

// Each exercise as an "exercise" element followed by a blank line.
std::string exercisesToXml(const std::vector<Exercise>& exercises);
// Every top-level "exercise" element that reads; the others are dropped (`dropped` counts them).
std::vector<Exercise> xmlToExercises(std::string_view text, int* dropped = nullptr);

}  // namespace quillo
