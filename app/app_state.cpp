// The one application state of the process, and the reset of a fresh process.
#include "app/app_state.h"

#include "app/event_log.h"
#include "engine/term/math_support.h"
#include "engine/rules/model.h"
#include "storage/file_calls.h"
#include "storage/io.h"
#include "storage/paths.h"
#include "storage/texts.h"

#ifndef QUILLO_REVIEW_ADDRESS
#define QUILLO_REVIEW_ADDRESS "https://quillo.invalid/review"
#endif

namespace quillo {

AppState::AppState() {
  product.reviewAddress = QUILLO_REVIEW_ADDRESS;
}

AppState& appState() {
  static AppState* state = new AppState;
  return *state;
}

void resetForTests() {
  appState() = AppState{};
  EventLog::close();
  IO::resetState();
  sys::clearFailures();
  Paths::reset();
  Text::reset();
  MathSupport::resetPrimeCache();
}

}  // namespace quillo
