/*
 * Turns exercises into tagged text and back. Writing puts one element per field inside an
 * "exercise" element; reading walks the children by name, so their order does not matter, and
 * checks the indexes only after the last child has been seen. A child that is absent keeps the
 * default of the struct. The two list functions work on whole texts and leave the handling of
 * files to their callers.
 */
#include "tutor/exercise.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "storage/io.h"

namespace quillo {

namespace {

// The whole text must be one decimal number: "12" reads, while "", "12 " and "+12" are refused. On
// failure out keeps its old value.
bool readInt(std::string_view text, int& out) {
  long value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

std::string Exercise::exerciseToXML() const {
  std::string out;
  auto add = [&out](std::string_view name, std::string_view value) {
    out += "\n\t";
    out += IO::genTag(name, value);
  };
  add("text", text);
  out += '\n';
  out += IO::genTagList("answers", "a", answers, IO::indentString(1));
  add("right", std::to_string(rightAnswer));
  add("given", std::to_string(givenAnswer));
  add("counts", counts ? "1" : "0");
  add("date", std::to_string(static_cast<long>(date)));
  add("time", std::to_string(time));
  return out;
}

std::optional<Exercise> Exercise::xmlToExercise(std::string_view content) {
  Exercise e;
  e.answers.clear();
  bool hasText = false;
  for (const Tag& tag : IO::readTags(content)) {
    bool ok = true;
    if (tag.name == "text") {
      e.text = tag.content;
      hasText = !tag.content.empty();
    } else if (tag.name == "answers") {
      e.answers = IO::readTagContents(tag.content, "a");
    } else if (tag.name == "right") {
      ok = readInt(tag.content, e.rightAnswer);
    } else if (tag.name == "given") {
      ok = readInt(tag.content, e.givenAnswer);
    } else if (tag.name == "counts") {
      // Anything but "1" reads as false and does not fail the exercise, unlike an unreadable
      // number.
      e.counts = tag.content == "1";
    } else if (tag.name == "date") {
      int date = 0;
      ok = readInt(tag.content, date);
      e.date = date;
    } else if (tag.name == "time") {
      ok = readInt(tag.content, e.time);
    }
    if (!ok) return std::nullopt;
  }
  // An exercise the tutor could not draw or mark is better dropped than shown broken.
  if (!hasText || e.answers.size() != static_cast<size_t>(kAnswerCount)) return std::nullopt;
  if (e.rightAnswer < 0 || e.rightAnswer >= kAnswerCount) return std::nullopt;
  // -1 has to pass, because an unanswered exercise is stored with it.
  if (e.givenAnswer < -1 || e.givenAnswer >= kAnswerCount) return std::nullopt;
  return e;
}

std::string exercisesToXml(const std::vector<Exercise>& exercises) {
  std::string out;
  for (const Exercise& e : exercises) {
    out += IO::genTag("exercise", e.exerciseToXML());
    out += "\n\n";
  }
  return out;
}

std::vector<Exercise> xmlToExercises(std::string_view text, int* dropped) {
  std::vector<Exercise> exercises;
  for (const Tag& tag : IO::readTags(text, "exercise")) {
    if (std::optional<Exercise> e = Exercise::xmlToExercise(tag.content)) {
      exercises.push_back(std::move(*e));
    } else if (dropped) {
      // Adds to the caller's count without resetting it, so several texts can share one counter.
      ++*dropped;
    }
  }
  return exercises;
}

}  // namespace quillo
