// Fuzz entry for the stored exercises: any text is read as a list of exercises. Every one that
// reads keeps the promises of its stored form (four answers, indexes inside them) and is
// written so that it reads back the same, and reading counts what it dropped.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "storage/io.h"
#include "tutor/exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int dropped = 0;
  const std::vector<Exercise> read = xmlToExercises(text, &dropped);
  const size_t elements = IO::readTags(text, "exercise").size();
  fuzz::check(read.size() + static_cast<size_t>(dropped) == elements,
              "exercises read and dropped do not add up", text);
  for (const Exercise& e : read) {
    fuzz::check(e.answers.size() == Exercise::kAnswerCount && e.rightAnswer >= 0 &&
                    e.rightAnswer < Exercise::kAnswerCount && e.givenAnswer >= -1 &&
                    e.givenAnswer < Exercise::kAnswerCount,
                "an exercise outside its stored form was read", e.exerciseToXML());
    const std::optional<Exercise> single = Exercise::xmlToExercise(e.exerciseToXML());
    fuzz::check(single && *single == e, "a written exercise reads back otherwise",
                e.exerciseToXML());
  }
  int droppedAgain = 0;
  const std::vector<Exercise> again = xmlToExercises(exercisesToXml(read), &droppedAgain);
  fuzz::check(again == read && droppedAgain == 0, "the written exercises read back otherwise",
              exercisesToXml(read));
  return 0;
}
