// The one application state of the process, and the reset of a fresh process.
#include "app/app_state.h"

#include "app/event_log.h"
#include "engine/rules/model.h"
#include "engine/term/math_support.h"
#include "storage/file_calls.h"
#include "storage/io.h"
#include "storage/texts.h"

#include <cstdlib>

// Set by the build (cmake -DQUILLO_FEEDBACK_ADDRESS=… -DQUILLO_REVIEW_ADDRESS=…); the
// variables of the same names replace them when a packager starts Quillo with others.
#ifndef QUILLO_FEEDBACK_ADDRESS
#define QUILLO_FEEDBACK_ADDRESS ""
#endif
#ifndef QUILLO_REVIEW_ADDRESS
#define QUILLO_REVIEW_ADDRESS ""
#endif

namespace quillo {

namespace {

std::string configured(const char* variable, const char* built) {
  const char* value = std::getenv(variable);
  return value ? value : built;
}

}  // namespace

AppState::AppState() : files(locateDataDirectories()) {
  documents.feedbackAddress = configured("QUILLO_FEEDBACK_ADDRESS", QUILLO_FEEDBACK_ADDRESS);
  product.reviewAddress = configured("QUILLO_REVIEW_ADDRESS", QUILLO_REVIEW_ADDRESS);
}

AppState& appState() {
  static AppState* state = new AppState;
  return *state;
}

void resetForTests() {
  appState() = AppState{};
  EventLog::close();
  IO::setLogDirectory(std::nullopt);
  sys::clearFailures();
  MathSupport::resetPrimeCache();
}

}  // namespace quillo
