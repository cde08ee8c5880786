// The shipped templates: every one passes the check, every topic has enough of them, and what
// they give reads as a term.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "engine/term/term.h"
#include "storage/io.h"
#include "tutor/template.h"
#include "tutor/topics.h"

namespace quillo {
namespace {

// A missing file is reported through EXPECT, since the ASSERT macros only work in functions
// returning void. The callers then go on with an empty text.
std::string shippedText() {
  auto text = IO::readText(std::filesystem::path(QUILLO_SOURCE_RESOURCES) / "templates.xml");
  EXPECT_TRUE(text.has_value());
  return text.value_or("");
}

TEST(ShippedTemplates, EveryTemplatePassesAndEveryTopicHasFour) {
  std::string text = shippedText();
  std::vector<std::string> rejected;
  auto templates = Template::xmlToTemplates(text, &rejected);
  for (const std::string& problem : rejected) ADD_FAILURE() << problem;
  // Counting the raw template tags as well catches an entry that is lost without being listed
  // among the rejected ones.
  EXPECT_EQ(templates.size(), IO::readTagContents(text, "template").size());

  std::map<std::string, int> perTopic;
  for (const Template& t : templates) {
    EXPECT_TRUE(topicOfFileName(t.topicText).has_value()) << t.description();
    ++perTopic[t.topicText];
  }
  // Indexing the map gives 0 for a topic without templates, so such a topic fails here too.
  for (const std::string& topic : getTopicFileNames()) EXPECT_GE(perTopic[topic], 4) << topic;
}

TEST(ShippedTemplates, EveryTopicGivesTwentyDistinctReadableExercises) {
  auto templates = Template::xmlToTemplates(shippedText());
  // One seeded generator serves all topics in turn, so a change in the draws for one topic shifts
  // the exercises of those after it.
  Random random(20261222);
  for (const std::string& topic : getTopicFileNames()) {
    std::set<std::string> texts;
    for (int i = 0; i < 200; ++i) {
      auto t = Template::genExerciseTextFromTemplate(templates, topic, random);
      ASSERT_TRUE(t.has_value()) << topic;
      const std::string& exercise = t->concreteExercise;
      // A parameter name left behind would read as a variable.
      EXPECT_EQ(exercise.find_first_of("@P"), std::string::npos) << exercise;
      // In UTF-8 this sign takes two bytes, so it is searched as a string; find_first_of would
      // match either byte alone.
      EXPECT_EQ(exercise.find("±"), std::string::npos) << exercise;
      ReadResult read = Term::readText(exercise);
      EXPECT_TRUE(read) << topic << ": " << exercise << ": " << read.error;
      texts.insert(exercise);
    }
    EXPECT_GE(texts.size(), 20u) << topic;
  }
}

}  // namespace
}  // namespace quillo
