// Fuzz entry for signed texts and "quillo://" links: any text is read as a signed text and
// handed over as a link, bare and after the link's prefix. What is accepted must come back
// the same way: a term's signed text reads back to that term, and the link of a document
// opened from a link opens the same document again.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "app/app_state.h"
#include "app/world.h"
#include "base/text_utils.h"
#include "engine/rules/catalogue.h"
#include "engine/rules/model.h"
#include "engine/term/term.h"
#include "fuzz/fuzz_support.h"

namespace quillo {
namespace {

void restart() {
  resetForTests();
  appState().files = DataFiles({fuzz::scratchDirectory(), QUILLO_BUILD_RESOURCES});
}

void signedText(std::string_view text) {
  std::unordered_set<std::string> seen;
  ReadResult read = Term::readSignedText(text, &seen);
  const bool plain = Term::signedTextToTerm(text, nullptr) != nullptr;
  fuzz::check(bool(read) == plain, "readSignedText and signedTextToTerm disagree", text);
  if (!read) return;
  const std::string written = read.term->termToSignedText(true);
  ReadResult again = Term::readSignedText(written, nullptr);
  fuzz::check(bool(again), "a written signed text is refused", written);
  fuzz::check(again.term->termToSignedText(true) == written, "signed text changes on reading",
              written);
}

// The href of the link World writes for the current document.
std::string currentLink() {
  const std::string anchor = World::termToLink();
  const size_t from = anchor.find('"') + 1;
  return anchor.substr(from, anchor.find('"', from) - from);
}

void link(const std::string& url) {
  restart();
  const size_t before = World::getModels().size();
  if (!World::addTermFromUrl(url)) {
    fuzz::check(World::getModels().size() == before, "a refused link added a document", url);
    return;
  }
  const std::string text = World::getModelTerm().termToSignedText(true);
  const std::string again = currentLink();
  restart();
  fuzz::check(World::addTermFromUrl(again), "the link of an opened document is refused", again);
  fuzz::check(World::getModelTerm().termToSignedText(true) == text,
              "a document changes on its way through its link", text + "\n" + again);
}

}  // namespace
}  // namespace quillo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  static const bool ready = (initRules(), true);
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::emptyScratch();
  signedText(text);
  link(text);
  link("quillo://?term=" + text);
  resetForTests();
  return 0;
}
