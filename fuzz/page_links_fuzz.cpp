// Fuzz entry for the link codes of the pages: the first line is a document's text, each
// further line a link of the main page, or "#N" for the N-th link the page last shown
// carries. Nothing may crash, and every answer is a page that the browser can load.
#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/main_view_controller.h"
#include "app/world.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/model.h"
#include "engine/term/term.h"
#include "fuzz/fuzz_support.h"

namespace quillo {
namespace {

// The codes of the page's links, in order.
std::vector<std::string> linksOf(const std::string& page) {
  std::vector<std::string> links;
  for (size_t at = page.find("href='"); at != std::string::npos; at = page.find("href='", at + 1)) {
    const size_t from = at + 6;
    const size_t end = page.find('\'', from);
    if (end == std::string::npos) break;
    links.push_back(page.substr(from, end - from));
  }
  return links;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    parts.push_back(text.substr(0, eol));
    if (eol == std::string_view::npos) break;
    text.remove_prefix(eol + 1);
  }
  return parts;
}

}  // namespace
}  // namespace quillo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  static const bool ready = (initRules(), true);
  (void)ready;
  const std::vector<std::string_view> parts = lines({reinterpret_cast<const char*>(data), size});
  if (parts.empty() || parts.size() > 40) return 0;
  fuzz::emptyScratch();
  resetForTests();
  appState().files = DataFiles({fuzz::scratchDirectory(), QUILLO_BUILD_RESOURCES});
  World::setLanguage(1);
  World::loadModels();
  World::setAppModus(1);
  {
    auto main = std::make_unique<MainViewController>();
    ReadResult read = Term::readText(parts.front());
    World::addModel(Model::initModel(World::engine(), read ? read.term : Term::initWildcard()));
    ViewAction shown = main->load();
    std::string page = shown.page.value_or("");
    for (size_t i = 1; i < parts.size(); ++i) {
      std::string request(parts[i]);
      if (request.starts_with("#")) {
        const std::vector<std::string> links = linksOf(page);
        size_t n = 0;
        std::from_chars(request.data() + 1, request.data() + request.size(), n);
        if (links.empty()) continue;
        request = links[n % links.size()];
      }
      MainViewController::busyText(request);
      // A computation gets a short limit here: long ones are the engine entry's part.
      World::Budget budget(0.5);
      ViewAction answer = main->webView(request, 0);
      toJSON(answer);
      if (answer.page) {
        fuzz::check(
            answer.page->starts_with("<html") && answer.page->find("</html>") != std::string::npos,
            "a link gave no whole page", request);
        page = *answer.page;
      }
    }
  }
  resetForTests();
  return 0;
}
