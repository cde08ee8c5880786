// A timed run of a fixed number of exercises of one topic: its counters, how an answer
// changes them, and its stored form in the tag format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tutor/exercise.h"

namespace quillo {

struct Test {
  std::string topic;                // topic file name, e.g. BINOM__EASY
  int32_t date = 0;                 // start, whole seconds since 1970-01-01 UTC
  int length = 0;                   // exercises the test needs
  int timeSum = 0;                  // seconds spent on answered exercises
  int timeSolved = 0;               // seconds spent on correctly answered exercises
  double score = 0.0;               // correct answers
  int points = 0;                   // speed points of correct answers
  std::vector<Exercise> exercises;  // newest first; not stored

  // A new test started now.
  static Test initTest(int length, std::string topic);
  static Test initTest(int length, std::string topic, int32_t now);

  // Counts the answer just recorded on the newest exercise; nothing without one.
  void countAnswer();
  // -1 without exercises, 1 when `length` exercises are there and the newest is answered,
  // else 0.
  int status() const;
  // Exercises answered so far.
  int answeredCount() const;

  // "\n\t<topic>…</topic>" and so on for every stored field.
  std::string testToXML() const;
  // Reads the children by name, ignoring unknown ones; none when the topic is missing, a
  // number does not read, or the length is not positive (no percentage could be drawn).
  static std::optional<Test> xmlToTest(std::string_view content);

  bool operator==(const Test&) const = default;
};

// Each test as a "test" element followed by a blank line.
std::string testsToXml(const std::vector<Test>& tests);
// Every top-level "test" element that reads; the others are dropped (`dropped` counts them).
std::vector<Test> xmlToTests(std::string_view text, int* dropped = nullptr);

// Speed points of a right answer after that many seconds.
int pointsFor(int seconds);

}  // namespace quillo
