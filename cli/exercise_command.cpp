// Each run has an engine and random sources of its own, seeded from --seed, so the same seed
// gives the same exercises whatever ran before.
#include "cli/exercise_command.h"

#include <charconv>
#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/world.h"
#include "engine/rules/catalogue.h"
#include "tutor/generate.h"
#include "tutor/topics.h"

namespace quillo::cli {

namespace {

using Json = nlohmann::ordered_json;

// Succeeds only if from_chars consumes the whole text, so "5x", " 5" and "" fail, as does a number
// too large for the type. A minus sign is read for the signed count, where the caller's range
// check then catches it, but not for the unsigned seed, where "-1" fails here.
template <class Number>
bool readNumber(const std::string& text, Number& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

int unknownTopic(Io& io, const std::string& topic) {
  io.err << "quillo: unknown topic " << topic << "; the topics are:\n  all\n";
  for (const std::string& name : getTopicFileNames()) io.err << "  " << name << "\n";
  return 2;
}

// Handed to the exercise source as a function, not as a value, so the clock is read when the
// source calls it.
int32_t secondsNow() {
  return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count());
}

}  // namespace

int exerciseCommand(const std::vector<std::string>& args, Io& io) {
  std::optional<std::string> topic, lang;
  int count = 1;
  std::optional<uint32_t> seed;
  bool operandsOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    const bool option =
        !operandsOnly && (word == "--count" || word == "--seed" || word == "--lang");
    // Checked ahead of the branches, so each ++i below can read args[i] without a bounds check.
    // After "--" the flag stays false and even "--seed" counts as a topic.
    if (option && i + 1 >= args.size()) return usageError(io, word + " needs a value");
    if (!operandsOnly && word == "--") {
      operandsOnly = true;
    } else if (option && word == "--count") {
      if (!readNumber(args[++i], count) || count < 1)
        return usageError(io, "--count takes a whole number from 1, not " + args[i]);
    } else if (option && word == "--seed") {
      uint32_t value = 0;
      if (!readNumber(args[++i], value))
        return usageError(io, "--seed takes a whole number from 0 to 4294967295, not " + args[i]);
      seed = value;
    } else if (option) {
      lang = args[++i];
    } else if (!topic) {
      topic = word;
    } else {
      return usageError(io, "exercise takes exactly one topic");
    }
  }
  if (!topic) return usageError(io, "exercise needs a topic");
  std::vector<std::string> topics;
  if (*topic == "all") {
    topics = getTopicFileNames();
  } else if (topicOfFileName(*topic)) {
    topics = {*topic};
  } else {
    return unknownTopic(io, *topic);
  }
  // A wrong code has already been reported by then. The choice has to precede the draws, because
  // the task wording is taken from World::texts().
  if (!chooseLanguage(lang, io)) return 2;

  const std::optional<std::string> resource = World::files().loadResource("templates", "xml");
  if (!resource) {
    io.err << "quillo: the templates resource is missing\n";
    return 1;
  }
  std::vector<std::string> rejected;
  const std::vector<Template> templates = Template::xmlToTemplates(*resource, &rejected);
  // A rejected template only costs a warning; the run goes on with those that were read.
  for (const std::string& problem : rejected)
    io.err << "quillo: template skipped: " << problem << "\n";

  Random random;
  Engine engine;
  engine.rules = &ruleCatalogue();
  if (seed) {
    random.seed(*seed);
    // XOR with a nonzero constant can't give the same number back, so the two random sources get
    // different seeds while both still follow from the one --seed.
    engine.random.seed(*seed ^ 0x9E3779B9u);
  }
  ExerciseSource source{engine, templates, random, secondsNow};
  for (const std::string& name : topics) {
    for (int i = 0; i < count; ++i) {
      ExerciseOrigin origin;
      const std::optional<Exercise> exercise = drawExercise(name, source, &origin);
      // The first failure ends the whole run, later topics included. Lines already written stay
      // valid output, since each was flushed.
      if (!exercise) {
        io.err << "quillo: no exercise of " << name << " could be made\n";
        return 1;
      }
      const Json line = {{"topic", name},
                         {"text", exercise->text},
                         {"task", exerciseTask(World::texts(), origin)},
                         {"answers", exercise->answers},
                         {"right", exercise->rightAnswer},
                         {"rule", origin.mainRule}};
      // The -1 keeps each object on one line, as JSON Lines needs. Text that is not valid UTF-8
      // gets replacement characters, where the default handler would throw.
      io.out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n" << std::flush;
    }
  }
  return 0;
}

}  // namespace quillo::cli
