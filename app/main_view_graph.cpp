// The bar's graph entry and the events of the graph view.
#include <cstdio>

#include "app/event_log.h"
#include "app/main_view_controller.h"
#include "app/world.h"
#include "engine/rules/model.h"
#include "engine/rules/timeout.h"
#include "storage/io.h"

namespace quillo {

// The graph's state reaches pending_ only when opening it succeeds. A model that cannot be drawn
// ends early, with the popovers hidden and mode 1 set but no graph. The bug store is emptied first
// so that a fault caught below is reported on its own.
ViewAction MainViewController::showGraph(double width, double height) {
  EventLog::logEvent("GUI_Graph");
  World::resetBugStore();
  pending_.hidePopovers = true;
  if (World::getAppModus() != 1) World::setAppModus(1);
  Model& model = World::getModel();
  if (!model.isModelDrawable()) return finish();
  try {
    graph_.open(model, width, height);
    pending_.graph = graph_.state();
  } catch (const TimeoutError&) {
    // Out of time: an info line on the page, no graph.
    char seconds[32];
    // Three decimals: 2.5 gives INFO_TIMEOUT__2.500. The time is read before the timeout is reset
    // below.
    std::snprintf(seconds, sizeof seconds, "%1.3f", World::getTime());
    model.step->addText(std::string("INFO_TIMEOUT__") + seconds);
    World::resetTimeOut();
    pageDirty_ = true;
  } catch (const std::exception& failure) {
    // A fault, not the clock: reported as one, and the page says the calculation failed.
    World::addToBugStore({"showGraph", model.term->termToText(), failure.what()});
    // The report's text is read back from the bug store, so the entry has to be added first.
    IO::assertTrue(false, World::getBugStoreText(false).value_or(""));
    model.step->addText("INFO_FAILED");
    pageDirty_ = true;
  }
  return finish();
}

// While no graph is open, every action, even help, is answered with "null". An unknown action on
// an open graph changes nothing and sends the current state again.
ViewAction MainViewController::graphAction(std::string_view action, double a, double b, double c) {
  if (!graph_.isOpen()) {
    pending_.graph = "null";
    return finish();
  }
  if (action == "close") {
    graph_.close();
    pending_.graph = "null";
    return finish();
  }
  if (action == "help") {
    EventLog::logEvent("GUI_Help");
    showDefinition("HELP_GRAPH_VIEW");
    return finish();
  }
  if (action == "resize") {
    graph_.resize(a, b);
  } else if (action == "pan") {
    graph_.panEnd(a, b);
  } else if (action == "zoom") {
    graph_.zoomEnd(a, b, c);
  } else if (action == "tap") {
    graph_.tap(a, b);
  } else if (action == "reset") {
    graph_.reset();
  } else if (action == "stretch") {
    graph_.stretch();
  } else if (action == "point") {
    // Just the sign of a counts: -3 gives -1, while 0 and 5 give 1.
    graph_.point(a < 0 ? -1 : 1);
  }
  pending_.graph = graph_.state();
  return finish();
}

}  // namespace quillo
