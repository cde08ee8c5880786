// Function names typed letter by letter on the computer's keyboard: "sin" becomes sin( as the
// sin key would have typed it, not the product s∙i∙n.
#include <algorithm>

#include "app/keyboard_controller.h"

namespace quillo {

const std::vector<KeyboardController::TypedWord>& KeyboardController::typedWords() {
  // "r" stands for the root on its own; typed after "sq" it waits for the "t" of "sqrt".
  static const std::vector<TypedWord> kWords = {
      {"sqrt", kSqrt}, {"r", kSqrt},  {"ln", kLn},   {"lg", kLg},
      {"sin", kSin},   {"cos", kCos}, {"tan", kTan},
  };
  return kWords;
}

void KeyboardController::typeKey(int32_t code) {
  if (code < kA || code > kA + 25) {
    keyInput(code);
    return;
  }
  std::string letters = std::move(_typedLetters);
  std::vector<std::pair<TermPtr, int32_t>> before = std::move(_beforeTyped);
  letters += static_cast<char>('a' + code - kA);
  before.emplace_back(expression->copyTerm(), cursor);
  auto endsWith = [&letters](std::string_view tail) {
    return letters.size() >= tail.size() &&
           std::string_view(letters).substr(letters.size() - tail.size()) == tail;
  };
  const TypedWord* found = nullptr;
  size_t waiting = 0;  // the longest start of a longer name the letters end with
  for (const TypedWord& w : typedWords()) {
    if (endsWith(w.word) && (!found || w.word.size() > found->word.size())) found = &w;
    for (size_t n = 1; n < w.word.size(); ++n) {
      if (endsWith(w.word.substr(0, n))) waiting = std::max(waiting, n);
    }
  }
  if (found && waiting <= found->word.size()) {
    // The row goes back to how it was before the name's first letter; then the function.
    const auto& [row, at] = before[before.size() - found->word.size()];
    expression = row;
    cursor = at;
    keyInput(found->code);
    return;
  }
  keyInput(code);
  if (_keyRefused) return;
  // Only as many letters as the longest name are needed.
  size_t longest = 0;
  for (const TypedWord& w : typedWords()) longest = std::max(longest, w.word.size());
  while (letters.size() >= longest) {
    letters.erase(0, 1);
    before.erase(before.begin());
  }
  _typedLetters = std::move(letters);
  _beforeTyped = std::move(before);
}

}  // namespace quillo
