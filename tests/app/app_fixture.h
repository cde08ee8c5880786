// A workspace of real documents in a temporary documents directory, with the main view
// registered as its screens.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/app_state.h"
#include "app/event_log.h"
#include "app/main_view_controller.h"
#include "app/world.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/model.h"
#include "engine/rules/rule.h"
#include "storage/texts.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {

class AppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initRules(); }

  void SetUp() override {
    resetForTests();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("quillo-app-" + std::to_string(getpid()) + "-" + info->name());
    std::filesystem::remove_all(dir_);
    appState().files = DataFiles({dir_, QUILLO_BUILD_RESOURCES});
    World::setLanguage(1);
    World::loadModels();
    World::setAppModus(1);
    main_ = std::make_unique<MainViewController>();
  }

  void TearDown() override {
    main_.reset();
    resetForTests();
    std::filesystem::remove_all(dir_);
  }

  // A fresh start of the process on the same documents directory.
  void restart() {
    main_.reset();
    resetForTests();
    appState().files = DataFiles({dir_, QUILLO_BUILD_RESOURCES});
    World::loadPreferences();
    World::loadModels();
    World::setAppModus(1);
    main_ = std::make_unique<MainViewController>();
  }

  // Makes a document of the text the current one; what the screens were told is dropped.
  Model& open(const char* text) {
    World::addModel(Model::initModel(World::engine(), testing::read(text)));
    main_->finish();
    return World::getModel();
  }

  static std::string text(const Term& t) { return t.copyTerm()->termToText(); }
  static std::string currentText() { return text(World::getModelTerm()); }

  std::vector<std::string> events() const {
    std::vector<std::string> lines;
    std::ifstream in(dir_ / "events.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The id of the newest step of the current document.
  static std::string lastStepId() {
    const Step* s = World::getModel().step->getLastStep();
    return s ? s->stepId : "";
  }

  std::filesystem::path dir_;
  std::unique_ptr<MainViewController> main_;
};

}  // namespace quillo
