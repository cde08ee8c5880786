// The bar's graph entry and the graph view's answers to the browser.
#include <chrono>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "tests/app/app_fixture.h"

namespace quillo {
namespace {

using nlohmann::json;

// Drives main_ the way the browser does: store a document in World, load it, call showGraph with a
// view size, then send graphAction commands and read the JSON in the answers. One main_ holds the
// open graph, so the steps of a test build on each other, and loops close the view before the next
// document. The two failure tests replace World's clock to make the plot fail, and put the clock
// back before they check the page.
class GraphScreenTest : public AppTest {
 protected:
  void document(const char* text) {
    World::addNewModel(testing::read(text));
    main_->load();
  }
  // An answer without a graph becomes the JSON string "absent". The caller's next check then fails
  // cleanly, and the empty optional is never read. The text "null" of a closed view parses to a
  // JSON null instead, so the two cases stay apart.
  static json graphOf(const ViewAction& a) {
    return a.graph ? json::parse(*a.graph) : json("absent");
  }
};

TEST_F(GraphScreenTest, TheGraphButtonFollowsWhetherTheDocumentCanBeDrawn) {
  const struct {
    const char* text;
    bool drawable;
  } cases[] = {{"x^3-x", true}, {"#si(x)", true}, {"a*b", false}, {"x^2=4", true}};
  for (const auto& c : cases) {
    World::addNewModel(testing::read(c.text));
    const ViewAction page = main_->load();
    ASSERT_TRUE(page.graphEnabled) << c.text;
    EXPECT_EQ(*page.graphEnabled, c.drawable) << c.text;
    const ViewAction opened = main_->showGraph(390, 844);
    // The view must agree with the button: where the button is disabled, showGraph itself also
    // answers without a graph.
    EXPECT_EQ(opened.graph.has_value(), c.drawable) << c.text;
    if (c.drawable) main_->graphAction("close", 0, 0, 0);
  }
}

TEST_F(GraphScreenTest, TheOpenViewAnswersWithItsState) {
  document("x^3-x");
  json g = graphOf(main_->showGraph(390, 844));
  ASSERT_TRUE(g.is_object());
  EXPECT_EQ(g["title"], World::texts().getText("GRAPH"));
  EXPECT_EQ(g["done"], World::texts().getText("DONE"));
  EXPECT_FALSE(g["reset"]["enabled"].get<bool>());
  EXPECT_FALSE(g["stretch"]["shown"].get<bool>());
  // x^3-x has roots at -1, 0 and 1 and extrema at x = ±1/√3 ≈ ±0.58. The origin is y-intercept,
  // root and inflection point at once but counts as one point, which makes five.
  EXPECT_EQ(g["points"].size(), 5u);
  EXPECT_EQ(g["summary"],
            "Polynomial function; Root at x = -1; Maximum at (-0.58, 0.38); "
            "y-intercept, Root, Inflection point at (0, 0); Minimum at (0.58, "
            "-0.38); Root at x = 1");
  EXPECT_TRUE(g["formula"]["html"].get<std::string>().find("<svg") != std::string::npos);
  const int64_t generation = g["generation"];
  // A tap on the root at 1, in view coordinates.
  const double zx = g["world"]["zoomX"], zy = g["world"]["zoomY"];
  // World to view: the distance from the left edge times the zoom gives content points, and
  // subtracting the scroll offset gives view points. The y line starts from top because y grows
  // downwards on the screen.
  const double x = (1 - g["world"]["left"].get<double>()) * zx - g["offset"]["x"].get<double>();
  const double y = (g["world"]["top"].get<double>() - 0) * zy - g["offset"]["y"].get<double>();
  // 4 points off in both directions is about 5.7 points away, near enough to hit the root. The
  // call-out must then show the root's own coordinates, not those of the tap.
  g = graphOf(main_->graphAction("tap", x + 4, y - 4, 0));
  ASSERT_TRUE(g["callout"].is_object());
  EXPECT_EQ(g["callout"]["lines"][0], "x: 1.00   y: 0.00");
  EXPECT_EQ(g["callout"]["lines"][1], World::texts().getText("ROOT"));
  // The call-out sits 44 points above the root. Measured from the tap it would be y - 48, outside
  // the tolerance of 1.
  EXPECT_NEAR(g["callout"]["y"].get<double>(), std::round(y - 44), 1);

  // The arguments are the factor and the focus; (195, 422) is the middle of the 390 by 844 view.
  g = graphOf(main_->graphAction("zoom", 2, 195, 422));
  EXPECT_DOUBLE_EQ(g["scale"].get<double>(), 2);
  EXPECT_TRUE(g["callout"].is_null());
  EXPECT_TRUE(g["reset"]["enabled"].get<bool>());
  EXPECT_GT(g["generation"].get<int64_t>(), generation);
  EXPECT_TRUE(main_->graph().tile(g["generation"], 0, 0));
  g = graphOf(main_->graphAction("reset", 0, 0, 0));
  EXPECT_DOUBLE_EQ(g["scale"].get<double>(), 1);

  const ViewAction help = main_->graphAction("help", 0, 0, 0);
  ASSERT_TRUE(help.definitions);
  const ViewAction closed = main_->graphAction("close", 0, 0, 0);
  // The answer holds the text "null", not an empty optional.
  EXPECT_EQ(closed.graph, "null");
  EXPECT_FALSE(main_->graph().tile(g["generation"], 0, 0));
  // The next graph's tiles have numbers of their own: an old request draws nothing of it.
  const json next = graphOf(main_->showGraph(390, 844));
  EXPECT_GT(next["generation"].get<int64_t>(), g["generation"].get<int64_t>());
  EXPECT_FALSE(main_->graph().tile(generation, 0, 0));
}

// Each member of a system gets a bullet in its curve's colour beside its formula.
TEST_F(GraphScreenTest, SeveralFunctionsGetColouredBullets) {
  const struct {
    const char* text;
    std::vector<std::string> colors;
  } cases[] = {{"x^2_x+1", {"#000000", "#FF8C16"}}, {"x^3-x", {}}};
  for (const auto& c : cases) {
    document(c.text);
    const json g = graphOf(main_->showGraph(390, 844));
    std::vector<std::string> colors;
    // Starting below zero lets the first bullet lie at y = 0.
    double last = -1;
    for (const json& b : g["formula"]["bullets"]) {
      colors.push_back(b["color"]);
      EXPECT_GT(b["y"].get<double>(), last) << c.text << ": bullets go down the members";
      last = b["y"];
    }
    EXPECT_EQ(colors, c.colors) << c.text;
    main_->graphAction("close", 0, 0, 0);
  }
}

// A plot that runs out of time leaves an info line on the page and shows no graph.
TEST_F(GraphScreenTest, ATimeOutLeavesAnInfoLineAndNoGraph) {
  document("x^4-3*x^2+x");
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  // Each reading is 5 seconds later than the one before, so the plot's time runs out after a few
  // readings without any real waiting.
  World::setClock([&now] { return now += std::chrono::seconds(5); });
  const ViewAction a = main_->showGraph(390, 844);
  // The lambda refers to the local variable now, so it has to be taken out before the test
  // returns.
  World::setClock({});
  EXPECT_FALSE(a.graph);
  ASSERT_TRUE(a.page);
  EXPECT_NE(a.page->find(World::texts().getText("INFO_TIMEOUT").substr(0, 10)), std::string::npos);
  EXPECT_FALSE(main_->graph().isOpen());
}

// Any other failure of the plot is reported as what it is, not as a time-out.
TEST_F(GraphScreenTest, AFailureThatIsNoTimeOutIsReported) {
  document("x^4-3*x^2+x");
  int calls = 0;
  World::setClock([&calls] {
    // The first two readings give the real time and the third throws, so the error rises out of
    // showGraph's own work.
    if (++calls == 3) throw std::length_error("vector too long");
    return std::chrono::steady_clock::now();
  });
  const ViewAction a = main_->showGraph(390, 844);
  World::setClock({});
  EXPECT_FALSE(a.graph);
  ASSERT_TRUE(a.page);
  EXPECT_NE(a.page->find(World::texts().getText("INFO_FAILED").substr(0, 10)), std::string::npos);
  EXPECT_EQ(a.page->find(World::texts().getText("INFO_TIMEOUT").substr(0, 10)), std::string::npos);
  EXPECT_EQ(World::getBugStoreCount(), 1u);
  // Without a stored report, value_or gives an empty text and the check fails instead of throwing.
  EXPECT_NE(World::getBugStoreText(false).value_or("").find("vector too long"), std::string::npos);
  EXPECT_FALSE(main_->graph().isOpen());
}

}  // namespace
}  // namespace quillo
