/*
 * Loads one topic's exercises on first use and keeps them in memory. getExercises hands out the
 * store's own list, so changes made through it are what storeExercises writes, and a reload
 * discards those not yet written.
 */
#include "tutor/exercise_store.h"

#include <optional>

namespace quillo {

std::string ExerciseStore::fileName(std::string_view topicFileName) {
  return "E__" + std::string(topicFileName);
}

std::vector<Exercise>& ExerciseStore::getExercises(bool reload) {
  if (loaded_ && !reload) return exercises_;
  loaded_ = true;
  exercises_.clear();
  // Writing no exercises leaves an empty file, which is no damage.
  if (files_.loadPersistent(name_) == std::optional<std::string>("")) return exercises_;
  DataFiles::StoredRead stored = files_.readPersistent(name_);
  for (const Tag& entry : stored.tags) {
    std::optional<Exercise> exercise =
        entry.name == "exercise" ? Exercise::xmlToExercise(entry.content) : std::nullopt;
    if (exercise) {
      exercises_.push_back(std::move(*exercise));
    } else {
      // Entries that do not read join the losses counted while reading the file, so settleRead
      // learns of both.
      ++stored.lost;
    }
  }
  files_.settleRead(name_, stored, static_cast<int>(exercises_.size()));
  return exercises_;
}

bool ExerciseStore::storeExercises() {
  // Going through getExercises loads the file first if that has not happened yet; writing the
  // still empty list would wipe the stored exercises.
  return files_.storePersistent(name_, exercisesToXml(getExercises()));
}

}  // namespace quillo
