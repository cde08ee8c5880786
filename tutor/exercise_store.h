// The exercises of one topic kept in the persistent file "E__<topic file name>", newest first:
// the training exercises and, after each test, that test's exercises.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/data_files.h"
#include "tutor/exercise.h"

namespace quillo {

class ExerciseStore {
 public:
  // "E__" and the topic file name, e.g. E__BINOM__EASY.
  static std::string fileName(std::string_view topicFileName);

  // The files must outlive the store.
  ExerciseStore(DataFiles& files, std::string topicFileName)
      : files_(files), name_(fileName(topicFileName)) {}

  const std::string& name() const { return name_; }

  // Read from the file on first use or when asked to reload. Exercises that do not read are
  // dropped and the damaged file is set aside by the files with a report, so the next write
  // does not lose it silently. A missing file is an empty store.
  std::vector<Exercise>& getExercises(bool reload = false);
  // Writes every exercise; false when the file could not be written (the old one stays).
  bool storeExercises();

 private:
  DataFiles& files_;
  std::string name_;
  bool loaded_ = false;
  std::vector<Exercise> exercises_;
};

}  // namespace quillo
