// What a computation needs besides its term: the settings that change
// results, the time-out clock, the bug store, the random source (shared by
// one process as an Engine) and the unknown of the document being worked on
// (an EngineContext per computation).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/random.h"
#include "engine/rules/binding.h"
#include "engine/term/term.h"

namespace quillo {

// The preferences that change what the rules compute.
struct EngineSettings {
  int32_t grade = 9;
  int32_t decimals = 2;
  int32_t radDeg = 1;
};

// The time-out clock: a computation is cut off 15 s after its reference
// time, or earlier while a Budget lives.
class TimeLimit {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Clock = std::function<TimePoint()>;

  static constexpr double kLimitSeconds = 15.0;

  // Replaces the monotonic clock (tests); an empty function restores it.
  void setClock(Clock clock) { clock_ = std::move(clock); }
  TimePoint now() const { return clock_ ? clock_() : std::chrono::steady_clock::now(); }
  // Now becomes the time reference; the time-out flag is cleared.
  void resetTime() {
    reference_ = now();
    timeOut_ = false;
  }
  void resetTimeOut() { timeOut_ = false; }
  double getTime() const { return std::chrono::duration<double>(now() - reference_).count(); }
  // The answer is kept as the time-out flag.
  // The clock is read once: the driver asks at every step.
  bool isTimeOut() {
    const TimePoint at = now();
    timeOut_ = std::chrono::duration<double>(at - reference_).count() > kLimitSeconds ||
               (budgetEnd_ && at > *budgetEnd_);
    return timeOut_;
  }
  bool getTimeOut() const { return timeOut_; }

  // A shorter limit while it lives, however often resetTime is called
  // meanwhile. Budgets nest; the earliest end counts.
  class Budget {
   public:
    Budget(TimeLimit& limit, double seconds) : limit_(limit), outer_(limit.budgetEnd_) {
      const TimePoint end =
          limit.now() + std::chrono::duration_cast<TimePoint::duration>(
                            std::chrono::duration<double>(std::max(seconds, 0.0)));
      limit.budgetEnd_ = outer_ ? std::min(*outer_, end) : end;
    }
    ~Budget() { limit_.budgetEnd_ = outer_; }
    Budget(const Budget&) = delete;
    Budget& operator=(const Budget&) = delete;

   private:
    TimeLimit& limit_;
    std::optional<TimePoint> outer_;
  };

  // The budget of the solution page's values.
  double pageBudget = 0.5;

 private:
  Clock clock_;
  TimePoint reference_ = std::chrono::steady_clock::now();
  bool timeOut_ = false;
  std::optional<TimePoint> budgetEnd_;
};

// Failed self-checks of the rules, for the bug report.
class BugStore {
 public:
  void reset() { entries_.emplace(); }
  // A check that fails before the first reset is kept all the same.
  void add(std::vector<std::string> entry) {
    if (!entries_) entries_.emplace();
    entries_->push_back(std::move(entry));
  }
  size_t count() const { return entries_ ? entries_->size() : 0; }
  // None when the store is empty; the entries' parts one per line.
  std::optional<std::string> text() const {
    if (!entries_ || entries_->empty()) return std::nullopt;
    std::string text;
    bool first = true;
    for (size_t i = 0; i < entries_->size(); ++i) {
      if (i > 0) text += '\n';
      for (const std::string& part : (*entries_)[i]) {
        if (!first) text += "\n\t";
        text += part;
        first = false;
      }
    }
    return text + '\n';
  }

 private:
  std::optional<std::vector<std::vector<std::string>>> entries_;
};

// One per process (or per test): what every computation shares.
// Answers of costly conditions by the written form of the node (errors
// shown) and the unknown: the driver asks the same unchanged node at every
// pass and again for the recommendations. Kept small; cleared when full.
class ConditionMemo {
 public:
  template <class Answer>
  bool remember(const char* word, const Term& t, std::string_view unknown, const void* book,
                Answer answer) {
    return remember(word, t.textHash(true), unknown, book, answer);
  }
  // The same for a node whose textHash(true) the caller has made already.
  template <class Answer>
  bool remember(const char* word, uint64_t textHash, std::string_view unknown, const void* book,
                Answer answer) {
    const uint64_t key = (textHash * 0x9E3779B97F4A7C15ull) ^
                         std::hash<std::string_view>{}(unknown) ^
                         (reinterpret_cast<uintptr_t>(word) * 0xC2B2AE3D27D4EB4Full) ^
                         (reinterpret_cast<uintptr_t>(book) * 0x165667B19E3779F9ull);
    if (const auto found = answers_.find(key); found != answers_.end()) return found->second;
    const bool result = answer();
    if (answers_.size() >= kMaxAnswers) answers_.clear();
    answers_.emplace(key, result);
    return result;
  }
  // Each computation starts without answers, so that none is faster for the
  // one before it.
  void clear() { answers_.clear(); }

 private:
  static constexpr size_t kMaxAnswers = 20000;
  std::unordered_map<uint64_t, bool> answers_;
};

struct Engine {
  EngineSettings settings;
  TimeLimit time;
  BugStore bugs;
  Random random;
  // The rules the driver applies; the catalogue's, or a test's own.
  const RuleBook* rules = nullptr;
  ConditionMemo memo;
  // Term nodes the steps of one application may record (about 200 bytes
  // each): far beyond a school exercise's solution, a bound for long input.
  size_t recordLimit = 200000;
};

// One computation on one document.
class EngineContext {
 public:
  EngineContext(Engine& shared, std::string documentUnknown)
      : engine(shared), unknown(std::move(documentUnknown)) {}

  Engine& engine;
  // The document's unknown; a solver may set a temporary one for a member.
  std::string unknown;
  std::optional<std::string> tempUnknown;
  // The term the driver started from, for the probe.
  TermPtr startTerm;
  // Levels between the outermost start term and the node being transformed;
  // nested runs count on from the node they work for.
  int descent = 0;

  const std::string& getUnknown() const { return tempUnknown ? *tempUnknown : unknown; }
  void setTempUnknown(std::optional<std::string> name) { tempUnknown = std::move(name); }
  bool isTimeOut() { return engine.time.isTimeOut(); }
  int32_t getDecimals() const { return engine.settings.decimals; }
  int32_t getRadDeg() const { return engine.settings.radDeg; }
  int32_t getGrade() const { return engine.settings.grade; }
  Random& random() { return engine.random; }
  const RuleBook* rules() const { return engine.rules; }
  // A costly condition's answer for this node, computed once per written form.
  template <class Answer>
  bool remember(const char* word, const Term& t, Answer answer) {
    return engine.memo.remember(word, t, getUnknown(), engine.rules, answer);
  }
  // The same by the node's textHash(true), for several answers about one node.
  template <class Answer>
  bool remember(const char* word, uint64_t textHash, Answer answer) {
    return engine.memo.remember(word, textHash, getUnknown(), engine.rules, answer);
  }
};

}  // namespace quillo
