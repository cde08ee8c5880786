/*
 * Keeps the running totals of a timed test and converts tests to and from tagged text. New
 * exercises belong at the front of the list, since counting, status and progress look at that
 * front element alone. Each answer must be counted once, because counting adds to the totals
 * without marking what it has seen. Exercises are not written, so a test read back has its
 * counters but status -1.
 */
#include "tutor/test.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "storage/io.h"

namespace quillo {

namespace {

bool readInt(std::string_view text, long& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // The number must fill the whole text: "12x" stops early and fails, and so does an empty text.
  return ec == std::errc() && ptr == end;
}

bool readDecimal(const std::string& text, double& out) {
  // On an empty text strtod stops where the text ends, so the check below would accept it as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

std::string format(const char* fmt, auto value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, fmt, value);
  return buffer;
}

}  // namespace

Test Test::initTest(int length, std::string topic) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return initTest(
      length, std::move(topic),
      static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
}

Test Test::initTest(int length, std::string topic, int32_t now) {
  Test test;
  test.topic = std::move(topic);
  test.date = now;
  test.length = length;
  return test;
}

int pointsFor(int seconds) {
  // Whole division: 0 seconds give 10000 points, 4 give 2000, and 10000 or more give 0. The time
  // must not be negative, as -1 would divide by zero.
  return 10000 / (seconds + 1);
}

void Test::countAnswer() {
  if (exercises.empty() || !exercises.front().answered()) return;
  const Exercise& e = exercises.front();
  // Wrong answers add to timeSum too; timeSolved, score and points grow with right ones alone.
  timeSum += e.time;
  if (e.right()) {
    score += 1;
    timeSolved += e.time;
    points += pointsFor(e.time);
  }
}

int Test::status() const {
  if (exercises.empty()) return -1;
  if (static_cast<int>(exercises.size()) >= length && exercises.front().answered()) return 1;
  return 0;
}

int Test::answeredCount() const {
  int n = static_cast<int>(exercises.size());
  // Just the newest exercise is looked at; older ones are taken as answered.
  if (n > 0 && !exercises.front().answered()) --n;
  return n;
}

std::string Test::testToXML() const {
  std::string out;
  auto add = [&out](std::string_view name, std::string_view value) {
    out += "\n\t";
    out += IO::genTag(name, value);
  };
  add("topic", topic);
  add("date", format("%ld", static_cast<long>(date)));
  add("length", format("%i", length));
  add("timesum", format("%i", timeSum));
  add("timesolved", format("%i", timeSolved));
  add("score", format("%f", score));
  add("points", format("%i", points));
  return out;
}

std::optional<Test> Test::xmlToTest(std::string_view content) {
  Test test;
  bool hasTopic = false;
  for (const Tag& tag : IO::readTags(content)) {
    long value = 0;
    auto integer = [&](int& field) {
      // Where long is wider than int, a value can parse and still not fit, so the range is checked
      // before narrowing.
      if (!readInt(tag.content, value) || value < INT32_MIN || value > INT32_MAX) return false;
      field = static_cast<int>(value);
      return true;
    };
    bool ok = true;
    if (tag.name == "topic") {
      test.topic = tag.content;
      hasTopic = !tag.content.empty();
    } else if (tag.name == "date") {
      int date = 0;
      ok = integer(date);
      test.date = date;
    } else if (tag.name == "length") {
      ok = integer(test.length);
    } else if (tag.name == "timesum") {
      ok = integer(test.timeSum);
    } else if (tag.name == "timesolved") {
      ok = integer(test.timeSolved);
    } else if (tag.name == "score") {
      ok = readDecimal(tag.content, test.score);
    } else if (tag.name == "points") {
      ok = integer(test.points);
    }
    if (!ok) return std::nullopt;
  }
  // A missing length stays 0 and is refused here too; summarize() divides by it.
  if (!hasTopic || test.length <= 0) return std::nullopt;
  return test;
}

std::string testsToXml(const std::vector<Test>& tests) {
  std::string out;
  for (const Test& test : tests) {
    out += IO::genTag("test", test.testToXML());
    out += "\n\n";
  }
  return out;
}

std::vector<Test> xmlToTests(std::string_view text, int* dropped) {
  std::vector<Test> tests;
  for (const Tag& tag : IO::readTags(text, "test")) {
    if (std::optional<Test> test = Test::xmlToTest(tag.content)) {
      tests.push_back(std::move(*test));
    } else if (dropped) {
      // Adds to the caller's count without resetting it, so it must be initialised before the
      // call.
      ++*dropped;
    }
  }
  return tests;
}

}  // namespace quillo
