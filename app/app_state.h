// Everything the application keeps while it runs, in one object: the engine
// it computes with, the sizes it draws at, the preferences, the documents and
// the screens it drives. World's class-level operations read and write the
// one instance of the process; nothing below the app sees it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/rules/context.h"
#include "render/display.h"
#include "storage/data_files.h"
#include "storage/save_retry.h"
#include "storage/texts.h"

namespace quillo {

class Model;
using ModelPtr = std::unique_ptr<Model>;

// The front end's screens, as the workspace drives them. Empty functions do
// nothing, as long as no front end has set them.
struct Screens {
  // Draw the current document's page again (World::getModel()'s page, the
  // graph button after isModelDrawable()).
  std::function<void()> refreshPage;
  // Show World::getInputLineTerm() in the input line.
  std::function<void()> refreshInputLine;
  std::function<void()> hideKeyboard;
  std::function<void()> showKeyboard;
  // A notice of the texts by key; `link`, when not empty, is what its action
  // button opens.
  std::function<void(const std::string& key, const std::string& link)> showNotice;
  // Open a link outside the page, such as a mailto: link.
  std::function<void(const std::string& url)> openUrl;
  // The page and the input line must be drawn again (language or text size
  // changed).
  std::function<void()> refresh;
};

// The stored preferences that are not the engine's settings or the display's
// text size.
struct Preferences {
  static constexpr int32_t kSystemLanguage = 100;
  static constexpr const char* kDefaultEMail = "test";

  // 0 German, 1 English, 2 French, 4 Spanish, 100 the system's language.
  int32_t language = kSystemLanguage;
  // What a front end knows of the user's language; none reads the environment.
  std::optional<std::string> preferredSystemLanguage;
  std::string email = kDefaultEMail;
  SaveRetry retry;  // after a failed store
};

// The documents side: the list with the current (last) document, the line
// being edited, the delayed save, the definitions history, mails and links.
struct Documents {
  std::vector<ModelPtr> models;
  int32_t termIndex = 0;
  // 1 is the calculator; the page is refreshed only in mode 1.
  int32_t appMode = 0;
  std::vector<std::string> definitions;
  int definitionIndex = -1;
  std::optional<std::chrono::steady_clock::time_point> saveDue;
  SaveRetry saveRetry;  // after a failed save
  // Nothing is stored before the stored documents were read.
  bool loaded = false;
  // Empty while the build or the packager set none: the feedback row is not shown then.
  std::string feedbackAddress;
  std::optional<std::string> lastUrl;
  // A document that is not in the list works with its own unknown meanwhile.
  std::optional<std::string> tempUnknown;
};

// What a build or a packager may change: the shown name and the review page.
struct ProductSettings {
  std::string productName = "Quillo";
  // Empty while none is set: "Write a review" is not shown then.
  std::string reviewAddress;
};

struct AppState {
  AppState();

  Engine engine;
  Display display;
  Preferences preferences;
  Documents documents;
  Screens screens;
  ProductSettings product;
  // The directories of locateDataDirectories() unless the app was given others.
  DataFiles files;
  // The texts of the current language.
  Texts texts;
};

// The process's application state. It is never destroyed: the documents
// hold terms whose pool must outlive them.
AppState& appState();

// The state of a fresh process, for tests: a new application state (its
// directories found again) and the process-wide state of the layers below
// (no log directory, texts, caches).
void resetForTests();

}  // namespace quillo
