// Fuzz entry for the stored documents: the first byte picks MODELS, PREFERENCES or TESTS,
// the rest is that file. Whatever a start keeps of it must be written so that the next
// start reads it back whole: the same documents, preferences or tests, nothing damaged.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/world.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/model.h"
#include "fuzz/fuzz_support.h"
#include "storage/data_files.h"
#include "tutor/tests_store.h"

namespace quillo {
namespace {

// A fresh start of the process on the scratch folder.
void restart() {
  // The scratch folder must stay as it is here: the second load reads the file that the first
  // round stored in it.
  resetForTests();
  appState().files = DataFiles({fuzz::scratchDirectory(), QUILLO_BUILD_RESOURCES});
}

// Fails on the first report, whichever file it names. Call it only after the second load: at the
// first one the file holds raw fuzz bytes, where damage is expected.
void expectUndamaged(const char* name) {
  for (const DataFiles::StoreReport& report : World::files().storeReports()) {
    fuzz::fail(std::string(name) + " as written does not read back whole", report.file);
  }
}

// Empty documents are left out of both lists, so gaining or losing one over the restart is no
// difference. The others are compared as XML, in order.
std::vector<std::string> storedModels() {
  std::vector<std::string> kept;
  for (const ModelPtr& model : World::getModels()) {
    if (!model->isEmpty()) kept.push_back(model->modelToXML());
  }
  return kept;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& p : parts) text += p + "\n";
  return text;
}

void models() {
  World::loadModels();
  const std::vector<std::string> first = storedModels();
  if (!World::storeModels()) return;
  restart();
  World::loadModels();
  expectUndamaged("MODELS");
  const std::vector<std::string> second = storedModels();
  fuzz::check(first == second, "documents change on their way through the file",
              joined(first) + "---\n" + joined(second));
}

struct Settings {
  int32_t language, grade, decimals, radDeg;
  float size;
  std::string email;
};

// The values are filled in by position and four neighbours share one type, so this order must
// follow the fields of Settings; a swap would compile unnoticed.
Settings settings() {
  return {World::getLanguage(),
          World::getGrade(),
          World::getDecimals(),
          World::getRadDeg(),
          World::getFTextSizeWithoutFactor(),
          World::getEMailAddress()};
}

void preferences() {
  World::loadPreferences();
  const Settings first = settings();
  if (!World::storePreferences()) return;
  restart();
  World::loadPreferences();
  expectUndamaged("PREFERENCES");
  const Settings second = settings();
  // The text size is written with a few decimals.
  fuzz::check(first.language == second.language && first.grade == second.grade &&
                  first.decimals == second.decimals && first.radDeg == second.radDeg &&
                  std::fabs(first.size - second.size) < 0.01f && first.email == second.email,
              "preferences change on their way through the file", first.email);
}

void tests() {
  std::vector<Test> first;
  {
    // The inner block ends this store before restart replaces the files it was built on; the list
    // in first outlives it.
    TestsStore store(World::files());
    first = store.getTests();
    if (!store.storeTests()) return;
  }
  restart();
  TestsStore store(World::files());
  const std::vector<Test> second = store.getTests();
  expectUndamaged("TESTS");
  // The score is written with six decimals.
  bool same = first.size() == second.size();
  for (size_t i = 0; same && i < first.size(); ++i) {
    Test a = first[i];
    // Taking over the other score lets == compare the rest, while the scores get a tolerance that
    // grows with them: 0.000001 up to 1, 0.00025 for a score of 250.
    a.score = second[i].score;
    same = a == second[i] && std::fabs(first[i].score - second[i].score) <=
                                 1e-6 * std::max(1.0, std::fabs(first[i].score));
  }
  fuzz::check(same, "tests change on their way through the file",
              testsToXml(first) + "---\n" + testsToXml(second));
}

}  // namespace
}  // namespace quillo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  static const bool ready = (initRules(), true);
  (void)ready;
  fuzz::Bytes bytes(data, size);
  // An empty input reads as byte 0 and so gives an empty MODELS file; a first byte of 4 picks
  // PREFERENCES. The order of kNames must match the cases of the switch.
  const int store = bytes.next() % 3;
  static const char* const kNames[] = {"MODELS", "PREFERENCES", "TESTS"};
  fuzz::emptyScratch();
  {
    const std::string_view content = bytes.rest();
    // The stream is a temporary that closes at the end of this statement, so the content is in the
    // file before the load.
    std::ofstream(fuzz::scratchDirectory() / (std::string(kNames[store]) + ".xml"),
                  std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  restart();
  switch (store) {
    case 0:
      models();
      break;
    case 1:
      preferences();
      break;
    default:
      tests();
      break;
  }
  resetForTests();
  return 0;
}
