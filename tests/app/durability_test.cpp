// Saving the documents survives the process being killed at any moment: the
// stored file is always one whole version, never a torn, empty or mixed one.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "app/app_state.h"
#include "app/world.h"
#include "engine/rules/model.h"
#include "storage/io.h"
#include "storage/temporary_files.h"
#include "storage/texts.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// Enough documents that saving takes a while, few enough to read them again
// after every kill.
constexpr int kModels = 150;
constexpr int kRounds = 200;

size_t countOf(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

class DurabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quillo-durability-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    resetForTests();
    appState().files = DataFiles({dir_, appState().files.resourceDirectory()});
  }

  void TearDown() override {
    resetForTests();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Stores kModels distinct documents and reads them back, so that from here
  // on every change of the list is saved.
  void storeManyModels() {
    std::string content;
    for (int i = 0; i < kModels; ++i) {
      // Long numbers: a sizeable file whose documents are quick to read again.
      const std::string input = std::to_string(100000000000000001LL + 7919LL * i);
      ModelPtr model = Model::initModel(World::engine(), testing::read(input.c_str()));
      if (i > 0) content += '\n';
      content += model->modelToXML();
    }
    ASSERT_TRUE(World::files().storePersistent("MODELS", content));
    World::loadModels();
    ASSERT_EQ(World::getModels().size(), static_cast<size_t>(kModels));
  }

  std::string stored() const { return World::files().loadPersistent("MODELS").value_or(""); }

  // One change of the list, which saves it: the last document goes, or
  // comes back when it is gone.
  void toggleLast(const std::string& last) const {
    if (World::getModels().size() == static_cast<size_t>(kModels)) {
      World::deleteLastModel();
    } else {
      World::addModel(Model::modelFromXML(World::engine(), last, nullptr));
    }
  }

  // Saves over and over until killed; gives up after a while in case the
  // parent never comes. The first save, which also pays for the pages the
  // child copies, comes before the parent is told to start its clock.
  [[noreturn]] void saveUntilKilled(int ready, const std::string& last) const {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    toggleLast(last);
    const char byte = 1;
    if (write(ready, &byte, 1) != 1) _exit(3);
    close(ready);
    const SteadyClock::time_point end = SteadyClock::now() + std::chrono::seconds(10);
    while (SteadyClock::now() < end) toggleLast(last);
    _exit(0);
  }

  fs::path dir_;
};

TEST_F(DurabilityTest, AKillWhileSavingLeavesAWholeVersion) {
  storeManyModels();
  // The content of the last "model" element, which modelFromXML reads.
  const std::string last =
      IO::readTagContents(World::getModels().back()->modelToXML(), "model").at(0);

  // The two versions the saving process writes, and how long a change with
  // its save takes here.
  ASSERT_TRUE(World::storeModels());
  const std::string full = stored();
  const SteadyClock::time_point before = SteadyClock::now();
  toggleLast(last);
  const std::string shorter = stored();
  toggleLast(last);
  const auto cycle =
      std::chrono::duration_cast<std::chrono::microseconds>((SteadyClock::now() - before) / 2);
  ASSERT_TRUE(stored() == full) << "saving the same list twice gave different files";
  ASSERT_EQ(countOf(full, "<model>"), static_cast<size_t>(kModels));
  ASSERT_EQ(countOf(shorter, "<model>"), static_cast<size_t>(kModels - 1));

  // Kills land anywhere in the next saves, but never wait more than a few ms.
  const long window = std::clamp<long>(3 * cycle.count(), 200, 8000);
  std::mt19937 random(20261222);
  std::uniform_int_distribution<long> delay(0, window);
  int killedWhileWriting = 0;
  int sawShorter = 0;
  for (int round = 0; round < kRounds; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      saveUntilKilled(ready[1], last);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the saver ended by itself";
    // A kill before the rename leaves the saver's temporary file, which the next start removes.
    if (removeStaleTemporaryFiles(dir_) > 0) ++killedWhileWriting;

    const std::string text = stored();
    ASSERT_TRUE(text == full || text == shorter)
        << "round " << round << ": a file of " << text.size() << " bytes is neither version";
    sawShorter += text == shorter ? 1 : 0;
    // Every document of the file is read again; the next saver starts from it.
    World::loadModels();
    ASSERT_EQ(World::getModels().size(), countOf(text, "<model>")) << "round " << round;
  }
  // Otherwise the test never caught a save half done, or never a finished one.
  EXPECT_GT(killedWhileWriting, 0);
  EXPECT_GT(sawShorter, 0);
  EXPECT_LT(sawShorter, kRounds);
}

}  // namespace
}  // namespace quillo
