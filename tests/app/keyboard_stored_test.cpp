// Every row the editor can hand over must survive being stored in the documents file and
// read back, or the document is lost at the next start: random presses of enabled keys,
// the sequences that once broke it, and rows at the reader's bounds.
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

// The text the documents file holds for a document of this one member.
std::string storedText(const TermPtr& member) {
  TermPtr system = Term::initEmpty(TermType::System);
  system->insert(member->copyTerm());
  return system->termToSignedText(true);
}

// Empty when the member, stored as the documents file stores it, reads back as the same
// term; else the stored text and what went wrong.
std::string readBackFault(const TermPtr& member) {
  const std::string stored = storedText(member);
  const ReadResult back = Term::readSignedText(stored, nullptr);
  // Long rows are shown by their start.
  const std::string shown = "stored " + stored.substr(0, 200);
  if (!back) return shown + " is refused: " + back.error;
  // The reader tidies a system of one member into the member.
  if (!back.term->isTermEqual(*member, true)) {
    return shown + " reads back as " + back.term->termToText().substr(0, 200);
  }
  return {};
}

std::string keysText(const std::vector<int32_t>& keys) {
  std::string text;
  for (int32_t key : keys) text += (text.empty() ? "" : " ") + std::to_string(key);
  return text;
}

// Presses the key and checks the hand-over after it; the fault, or empty. Short rows are far
// from the reader's bounds, so there a refused key is the editor's fault as well.
std::string pressAndCheck(KeyboardController& kb, int32_t key) {
  kb.keyInput(key);
  if (kb.keyRefused()) return "row " + kb.rowText() + ": the key was refused";
  const std::string fault = readBackFault(handedOver(kb));
  return fault.empty() ? fault : "row " + kb.rowText() + ": " + fault;
}

uint64_t fromEnvironment(const char* name, uint64_t fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

TEST(KeyboardStoredTest, RandomKeysHandOverWhatReadsBack) {
  // QUILLO_KEY_SEQUENCES and QUILLO_KEY_SEED run it longer or elsewhere.
  const uint64_t sequences = fromEnvironment("QUILLO_KEY_SEQUENCES", QUILLO_KEY_SEQUENCES);
  const uint64_t seed = fromEnvironment("QUILLO_KEY_SEED", 20261222);
  std::mt19937_64 random(seed);
  const auto& groups = keyGroups();
  std::uniform_int_distribution<size_t> pickGroup(0, groups.size() - 1);
  std::uniform_int_distribution<int> pickLength(1, 24);
  // Members the workspace loads into the line; most sequences start on an empty one.
  const std::vector<const char*> loaded = {
      "x+1=2",        "-2.25*x",       "x^2-3x+1",       "#sq(x)/(2+y)", "-(a+b)=0",
      "#si(x)^2",     "2*(-3)",        "x1+y'",          "1e17",         "99999999999999999",
      "0.0000000001", "12345678901.5", "123456789012345"};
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
      const std::string fault = pressAndCheck(kb, key);
      if (!fault.empty()) {
        FAIL() << "seed " << seed << ", sequence " << n << ": keys " << keysText(keys) << " on "
               << (member ? loaded[start] : "an empty line") << ": " << fault;
      }
    }
  }
}

TEST(KeyboardStoredTest, SequencesFoundBefore) {
  struct Found {
    const char* name;
    std::vector<int32_t> keys;
  };
  const std::vector<Found> cases = {
      {"SecondPointAfterLeadingPoint", {K::kPoint, K::kDigit0, K::kPoint}},
      {"SecondPointAfterDecimalZero", {K::kDigit0 + 1, K::kPoint, K::kDigit0, K::kPoint}},
      {"OperatorReplacesMinusAfterEqual", {K::kA + 1, K::kEqual, K::kMinus, K::kDivide}},
      {"TimesReplacesMinusBeforeTerm",
       {K::kDigit0 + 6, K::kEqual, K::kMinus, K::kTimes, K::kA + 5}},
  };
  auto fault = [](const std::vector<int32_t>& keys) -> std::string {
    KeyboardController kb;
    for (int32_t key : keys) {
      // A disabled key cannot be pressed.
      if (!kb.isKeyEnabled(key)) continue;
      if (std::string f = pressAndCheck(kb, key); !f.empty()) return f;
    }
    return {};
  };
  for (const Found& c : cases)
    EXPECT_EQ(fault(c.keys), "") << c.name << ": keys " << keysText(c.keys);
}

// A member that no key can type, the chain a=b=c, loaded into the line: a key that would
// open a bracket around its later "=" must not make the row unreadable, short as it is.
TEST(KeyboardStoredTest, ChainedMemberStaysReadable) {
  struct Chain {
    const char* member;
    std::vector<int32_t> keys;
  };
  const int32_t left = K::kCursorLeft;
  const std::vector<Chain> cases = {
      {"x=0=0", {left, left, left, K::kCos}},
      {"x+1=0=1", {left, left, K::kCos}},
      {"x=0=1+2", {left, left, left, left, K::kSqrt}},
      {"a=b=c", {left, left, left, K::kBracketOpen}},
  };
  for (const Chain& c : cases) {
    KeyboardController kb;
    TermPtr member = Term::textToTerm(c.member);
    kb.setInputLine(member.get());
    std::string fault;
    for (int32_t key : c.keys) {
      if (!kb.isKeyEnabled(key)) continue;
      kb.keyInput(key);
      const std::string row = kb.getTermFromInputLine()->termToText();
      if (!Term::readText(row)) fault = "row " + kb.rowText() + " writes " + row;
      if (fault.empty()) fault = readBackFault(handedOver(kb));
      if (!fault.empty()) break;
    }
    EXPECT_EQ(fault, "") << c.member << ": keys " << keysText(c.keys);
  }
}

// Rows just inside what the reader takes (the keys give them, only more slowly): the key that
// would take one past the bound is refused and the row stays as it was.
TEST(KeyboardStoredTest, RowStopsAtTheReadersBounds) {
  struct Bound {
    const char* name;
    std::string first, repeated;  // the row: first, then repeated
    int repeats;
    std::vector<int32_t> unit;  // then pressed until refused
  };
  const std::vector<Bound> cases = {
      // Each power and each fraction is one more bracket in the stored text.
      {"Powers", "2", "^2", 195, {K::kPower, K::kDigit0 + 2}},
      {"Fractions", "2", "/2", 195, {K::kDivide, K::kDigit0 + 2}},
      {"Roots", "#sq(x", "*#sq(x", 195, {K::kSqrt, K::kA + 23}},
      {"Length", "1", "+1", 4997, {K::kPlus, K::kDigit0 + 1}},
  };
  // The first fault on the way to the bound, or empty.
  auto fault = [](const Bound& c) -> std::string {
    std::string text = c.first;
    for (int i = 0; i < c.repeats; ++i) text += c.repeated;
    KeyboardController kb;
    kb.expression = Term::textToExpression(text);
    kb.cursorToEnd();
    kb.updateInputLine();
    for (int i = 0; i < 20; ++i) {
      for (int32_t key : c.unit) {
        const std::string before = kb.rowText();
        kb.keyInput(key);
        if (kb.keyRefused() && kb.rowText() != before) return "the refused key changed the row";
        // Read back only: comparing terms this large would take most of the time.
        const ReadResult back = Term::readSignedText(storedText(handedOver(kb)), nullptr);
        if (!back) return "after " + std::to_string(i) + " units: " + back.error;
        if (kb.keyRefused()) return {};
      }
    }
    return "the bound was not reached";
  };
  for (const Bound& c : cases) EXPECT_EQ(fault(c), "") << c.name;
}

}  // namespace
}  // namespace quillo
