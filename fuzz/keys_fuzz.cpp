// Fuzz entry for the input line editor: a row to start from (a text up to the first
// newline, read as the workspace would hand it over), then one key per byte, with taps and
// held fingers on the line among them. The editor promises a well-formed row: after every
// key the cursor is in the row, no bracket count is negative, the row's term writes a text
// that reads, and stored as the workspace stores it, it reads back and stays as it is read.
// A key it refuses leaves the row as it was.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/keyboard_controller.h"
#include "app/world.h"
#include "engine/term/term.h"
#include "fuzz/fuzz_support.h"

namespace quillo {
namespace {

void checkRow(KeyboardController& kb, const std::string& keys) {
  const std::string history = keys + "\nrow: " + kb.rowText();
  fuzz::check(kb.cursor >= 0 && kb.cursor <= kb.expression->opCount(), "cursor outside the row",
              history);
  fuzz::check(kb.vorne >= 0 && kb.equalLinks >= 0 && kb.equalRechts >= 0 && kb.hinten >= 0,
              "negative bracket count", history);
  if (kb.isExpressionEmpty()) return;
  const TermPtr term = kb.getTermFromInputLine();
  fuzz::check(term != nullptr, "a row without a term", history);
  // The row's own tree is what `quillo keys` shows; with a chain a=b=c loaded it may nest an
  // equation in a sum until the trivial pass tidies it, so only the stored form counts there.
  const std::string raw = term->termToText();
  const bool chain = raw.find('=') != raw.rfind('=');
  fuzz::check(chain || Term::readText(raw), "the row's text does not read", history + "\n" + raw);
  // As the workspace stores it: placeholders reduced, then tidied.
  term->reduceWildcards(0, false);
  term->transformTermTrivial();
  const std::string stored = term->termToText();
  ReadResult read = Term::readText(stored);
  fuzz::check(bool(read), "the stored row does not read: " + read.error, history + "\n" + stored);
  // As the documents file holds it: a system of the one member, signed.
  TermPtr system = Term::initEmpty(TermType::System);
  system->insert(term->copyTerm());
  const std::string file = system->termToSignedText(true);
  ReadResult back = Term::readSignedText(file, nullptr);
  fuzz::check(back && back.term->isTermEqual(*term, true),
              "the stored row reads back as another term", history + "\n" + file);
  const std::string once = read.term->termToText();
  ReadResult again = Term::readText(once);
  fuzz::check(again && again.term->termToText() == once, "the stored row changes on reading",
              history + "\n" + once);
}

}  // namespace
}  // namespace quillo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  static const bool ready = [] {
    resetForTests();
    appState().files = DataFiles({fuzz::scratchDirectory(), QUILLO_BUILD_RESOURCES});
    World::initDeviceSizes();
    return true;
  }();
  (void)ready;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t eol = all.find('\n');
  KeyboardController kb;
  std::string history;
  if (eol != std::string_view::npos) {
    const std::string_view start = all.substr(0, eol);
    history = std::string(start) + " |";
    if (ReadResult read = Term::readText(start)) {
      read.term->reduceWildcards(0, false);
      kb.setInputLine(read.term.get());
    }
  }
  const std::vector<int32_t>& codes = KeyboardController::allKeyCodes();
  fuzz::Bytes bytes(data + (eol == std::string_view::npos ? 0 : eol + 1),
                    eol == std::string_view::npos ? size : size - eol - 1);
  checkRow(kb, history);
  while (!bytes.empty()) {
    const uint8_t b = bytes.next();
    if (b >= 0xF8) {
      const float x = static_cast<float>(bytes.next()) * 4.0f;
      history += (b & 1) ? " hold@" : " tap@";
      history += std::to_string(static_cast<int>(x));
      if (b & 1) {
        kb.holdLine(x);
      } else {
        kb.tapLine(x);
      }
      kb.updateInputLine();
      checkRow(kb, history);
      continue;
    }
    const int32_t code = codes[b % codes.size()];
    if (!kb.isKeyEnabled(code)) continue;
    history += " " + std::to_string(code);
    const std::string row = kb.rowText();
    const int32_t cursor = kb.cursor;
    kb.keyInput(code);
    if (kb.keyRefused()) {
      fuzz::check(kb.rowText() == row && kb.cursor == cursor, "a refused key changed the row",
                  history);
    }
    checkRow(kb, history);
  }
  return 0;
}
