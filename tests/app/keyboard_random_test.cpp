// Random presses of enabled keys: every row the editor can hand over must survive being
// stored in the documents file and read back, or the document is lost at the next start.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/keyboard_controller.h"
#include "engine/term/term.h"

namespace quillo {
namespace {

using K = KeyboardController;

// Keys drawn by group, so that the 26 letters do not crowd out the rest.
const std::vector<std::vector<int32_t>>& keyGroups() {
  static const std::vector<std::vector<int32_t>> groups = [] {
    std::vector<int32_t> digits;
    for (int32_t c = K::kDigit0; c <= K::kDigit0 + 9; ++c) digits.push_back(c);
    std::vector<int32_t> letters;
    for (int32_t c = K::kA; c <= K::kA + 25; ++c) letters.push_back(c);
    letters.insert(letters.end(), {K::kPi, K::kPi2});
    return std::vector<std::vector<int32_t>>{
        digits,
        digits,
        {K::kPoint},
        letters,
        {K::kPlus, K::kMinus, K::kTimes, K::kDivide, K::kPower},
        {K::kMinus},
        {K::kBracketOpen, K::kBracketClose},
        {K::kEqual},
        {K::kSqrt, K::kLn, K::kLn2, K::kLg, K::kTan, K::kSin, K::kCos, K::kTan2},
        {K::kDelete},
        {K::kDelete},
        {K::kCursorLeft, K::kCursorRight},
        {K::kCursorLeft, K::kCursorRight},
        {K::kClear, K::kLetters, K::kFunctions},
    };
  }();
  return groups;
}

// The member the workspace stores after a hand-over: placeholders reduced, then tidied.
TermPtr handedOver(const KeyboardController& kb) {
  TermPtr member = kb.isExpressionEmpty() ? Term::initWildcard() : kb.getTermFromInputLine();
  member->reduceWildcards(0, false);
  member->transformTermTrivial();
  return member;
}

// Empty when the member, stored as the documents file stores it, reads back as the same
// term; else the stored text and what went wrong.
std::string readBackFault(const TermPtr& member) {
  TermPtr system = Term::initEmpty(TermType::System);
  system->insert(member->copyTerm());
  const std::string stored = system->termToSignedText(true);
  const ReadResult back = Term::readSignedText(stored, nullptr);
  if (!back) return "stored " + stored + " is refused: " + back.error;
  // The reader tidies the system of one member into the member.
  system->transformTermTrivial();
  if (!back.term->isTermEqual(*system, true)) {
    return "stored " + stored + " reads back as " + back.term->termToText();
  }
  return {};
}

std::string keysText(const std::vector<int32_t>& keys) {
  std::string text;
  for (int32_t key : keys) text += (text.empty() ? "" : " ") + std::to_string(key);
  return text;
}

// Presses the keys that are enabled and checks every hand-over on the way; the first fault, or
// empty.
std::string firstFault(const std::vector<int32_t>& keys) {
  KeyboardController kb;
  for (size_t i = 0; i < keys.size(); ++i) {
    // A disabled key cannot be pressed.
    if (!kb.isKeyEnabled(keys[i])) continue;
    kb.keyInput(keys[i]);
    const std::string fault = readBackFault(handedOver(kb));
    if (!fault.empty()) return "row " + kb.rowText() + ": " + fault;
  }
  return {};
}

uint64_t fromEnvironment(const char* name, uint64_t fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

TEST(KeyboardRandomTest, EveryHandOverReadsBack) {
  // QUILLO_KEY_SEQUENCES and QUILLO_KEY_SEED run it longer or elsewhere.
  const uint64_t sequences = fromEnvironment("QUILLO_KEY_SEQUENCES", 10000);
  const uint64_t seed = fromEnvironment("QUILLO_KEY_SEED", 20261222);
  std::mt19937_64 random(seed);
  const auto& groups = keyGroups();
  std::uniform_int_distribution<size_t> pickGroup(0, groups.size() - 1);
  std::uniform_int_distribution<int> pickLength(1, 24);
  // Members the workspace loads into the line; most sequences start on an empty one.
  const std::vector<const char*> loaded = {"x+1=2",    "-2.25*x",  "x^2-3x+1", "#sq(x)/(2+y)",
                                           "-(a+b)=0", "#si(x)^2", "2*(-3)",   "x1+y'"};
  std::uniform_int_distribution<size_t> pickStart(0, 3 * loaded.size());
  for (uint64_t n = 0; n < sequences; ++n) {
    KeyboardController kb;
    const size_t start = pickStart(random);
    TermPtr member = start < loaded.size() ? Term::textToTerm(loaded[start]) : nullptr;
    kb.setInputLine(member.get());
    std::vector<int32_t> keys;
    const int length = pickLength(random);
    while (static_cast<int>(keys.size()) < length) {
      const std::vector<int32_t>& group = groups[pickGroup(random)];
      std::vector<int32_t> enabled;
      for (int32_t code : group) {
        if (kb.isKeyEnabled(code)) enabled.push_back(code);
      }
      if (enabled.empty()) continue;
      std::uniform_int_distribution<size_t> pickKey(0, enabled.size() - 1);
      const int32_t key = enabled[pickKey(random)];
      keys.push_back(key);
      kb.keyInput(key);
      const std::string fault = readBackFault(handedOver(kb));
      if (!fault.empty()) {
        FAIL() << "seed " << seed << ", sequence " << n << ": keys " << keysText(keys) << " on "
               << (member ? loaded[start] : "an empty line") << " give row " << kb.rowText() << "; "
               << fault;
      }
    }
  }
}

struct Found {
  const char* name;
  std::vector<int32_t> keys;
};

TEST(KeyboardRandomTest, SequencesFoundBefore) {
  const std::vector<Found> cases = {
      {"SecondPointAfterLeadingPoint", {K::kPoint, K::kDigit0, K::kPoint}},
      {"SecondPointAfterDecimalZero", {K::kDigit0 + 1, K::kPoint, K::kDigit0, K::kPoint}},
      {"OperatorReplacesMinusAfterEqual", {K::kA + 1, K::kEqual, K::kMinus, K::kDivide}},
      {"PlusReplacesMinusAfterEqual", {K::kDigit0 + 6, K::kEqual, K::kMinus, K::kPlus, K::kA + 5}},
  };
  for (const Found& c : cases) {
    EXPECT_EQ(firstFault(c.keys), "") << c.name << ": keys " << keysText(c.keys);
  }
}

}  // namespace
}  // namespace quillo
