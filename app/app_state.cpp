// The one application state of the process, and the reset of a fresh process.
#include "app/app_state.h"

#include "app/event_log.h"
#include "engine/rules/model.h"
#include "engine/term/math_support.h"
#include "storage/file_calls.h"
#include "storage/io.h"
#include "storage/texts.h"

#ifndef QUILLO_REVIEW_ADDRESS
#define QUILLO_REVIEW_ADDRESS "https://quillo.invalid/review"
#endif

namespace quillo {

AppState::AppState() : files(locateDataDirectories()) {
  product.reviewAddress = QUILLO_REVIEW_ADDRESS;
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
