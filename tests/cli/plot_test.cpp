// quillo plot: the function types, the special points sorted by x, the
// graphs and the box, or the whole plot as JSON; usage and input errors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/cli/cli_run.h"

namespace quillo {
namespace {

using nlohmann::json;

// Runs the plot command and compares its text output one kind of line at a time: linesStarting
// picks the lines with a given head, and the other kinds are left to other checks. Coordinates are
// compared as printed, with six decimals, so a change of format or rounding fails like a wrong
// value. The JSON test parses the output instead and checks mostly order and bounds. Commands that
// must fail are judged by status and err and have to leave out empty.
class PlotCommand : public FreshProcess {};

// Keeps the order of the output, which the tests rely on, and returns an empty list when nothing
// matches.
std::vector<std::string> linesStarting(const std::string& out, const std::string& head) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(head, 0) == 0) lines.push_back(line);
  return lines;
}

TEST_F(PlotCommand, TheLinesOfAPlot) {
  const struct {
    const char* text;
    std::vector<std::string> functions;
    // The complete list in printed order, including the order of points that share an x: x^3-x has
    // three at 0.
    std::vector<std::string> points;
  } cases[] = {
      {"x^3-x",
       {"function: x^3-x polynomial 3"},
       {"point: ROOT -1.000000 0.000000", "point: MAX -0.577350 0.384900",
        "point: Y_AXIS 0.000000 0.000000", "point: ROOT 0.000000 0.000000",
        "point: INFLEXION 0.000000 0.000000", "point: MIN 0.577350 -0.384900",
        "point: ROOT 1.000000 0.000000"}},
      // No y-axis point where the function has no value; the pole has no y.
      {"1/x", {"function: 1/x rational"}, {"point: ASYMPTOTE 0.000000 -"}},
      {"#ln(x)",
       {"function: #ln(x) logarithmic"},
       {"point: GAP_START -100000000000.000000 0.000000", "point: ASYMPTOTE 0.000000 -",
        "point: GAP_END 0.000000 -", "point: ROOT 1.000000 0.000000"}},
      // The slope of √x is undefined at 0, its value is not.
      {"#sq(x)",
       {"function: #sq(x) root"},
       {"point: GAP_START -100000000000.000000 0.000000", "point: Y_AXIS 0.000000 0.000000",
        "point: ROOT 0.000000 0.000000", "point: GAP_END 0.000000 0.000000"}},
      {"x^2=4",
       {"function: x^2 polynomial 2", "function: 4 const"},
       {"point: INTERSECTION -2.000000 4.000000", "point: Y_AXIS 0.000000 0.000000",
        "point: ROOT 0.000000 0.000000", "point: MIN 0.000000 0.000000",
        "point: Y_AXIS 0.000000 4.000000", "point: INTERSECTION 2.000000 4.000000"}},
  };
  // In the last case each side of the equation is a function of its own, hence two Y_AXIS points
  // at x = 0, one at height 0 for x^2 and one at 4 for the constant.
  for (const auto& c : cases) {
    CliRun r = invoke({"plot", c.text});
    // ASSERT ends the whole test here, so later cases do not run after a failed command.
    ASSERT_EQ(r.status, 0) << c.text << ": " << r.err;
    EXPECT_EQ(linesStarting(r.out, "function: "), c.functions) << c.text << "\n" << r.out;
    EXPECT_EQ(linesStarting(r.out, "point: "), c.points) << c.text << "\n" << r.out;
    EXPECT_EQ(linesStarting(r.out, "box: ").size(), 1u) << r.out;
  }
}

TEST_F(PlotCommand, TheGraphsWithTheirSamplesAndRange) {
  CliRun r = invoke({"plot", "#si(x)"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(linesStarting(r.out, "graph: "),
            std::vector<std::string>{"graph: 321 samples from -3.141593 to 3.141593"});
  EXPECT_EQ(linesStarting(r.out, "box: "),
            std::vector<std::string>{"box: -3.141593 -3.141593 3.141593 3.141593"});
  // No --fast was given, yet this term is plotted in that mode.
  EXPECT_TRUE(linesStarting(r.out, "point: ").empty()) << "the fast mode analyses nothing";

  // With the option a polynomial gets the same 321 samples from -π to π.
  r = invoke({"plot", "x^2", "--fast"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(linesStarting(r.out, "graph: "),
            std::vector<std::string>{"graph: 321 samples from -3.141593 to 3.141593"});

  r = invoke({"plot", "x^2=4"});
  const std::vector<std::string> graphs = linesStarting(r.out, "graph: ");
  // One graph for each side of the equation and one for the points where they meet.
  ASSERT_EQ(graphs.size(), 3u) << r.out;
  // An "ends with" test; the number of samples is left open.
  EXPECT_EQ(graphs[0].rfind(" from -10000.000000 to 10000.000000"),
            graphs[0].size() - std::string(" from -10000.000000 to 10000.000000").size());
  EXPECT_EQ(graphs[2], "graph: 2 intersections from -2.000000 to 2.000000");
}

// Two equations solved for y meet where x^2 = 2x; a value that rounds to 0
// is written without a sign.
TEST_F(PlotCommand, TwoFunctionsOfASystemAndWhereTheyMeet) {
  CliRun r = invoke({"plot", "y=x^2_y=2*x"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(linesStarting(r.out, "function: "),
            (std::vector<std::string>{"function: x^2 polynomial 2", "function: 2*x polynomial 1"}));
  // At x = 2 both functions give 4, at x = 0 both give 0.
  EXPECT_EQ(linesStarting(r.out, "point: INTERSECTION"),
            (std::vector<std::string>{"point: INTERSECTION 0.000000 0.000000",
                                      "point: INTERSECTION 2.000000 4.000000"}));
}

TEST_F(PlotCommand, TheWholePlotAsJson) {
  CliRun r = invoke({"plot", "--json", "x^2-1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json plot = json::parse(r.out);
  EXPECT_FALSE(plot["fast"].get<bool>());
  EXPECT_EQ(plot["functions"][0]["text"], "x^2-1");
  // JSON gives the type as a number where the text output writes a word.
  EXPECT_EQ(plot["functions"][0]["type"], 1);
  EXPECT_EQ(plot["functions"][0]["grade"], 2);
  ASSERT_EQ(plot["graphs"].size(), 1u);
  const json& points = plot["graphs"][0]["points"];
  EXPECT_GT(points.size(), 34u);
  // Below every x that can occur, so the first comparison passes.
  double last = -1e300;
  int roots = 0;
  for (const json& p : points) {
    // Strictly rising: no x may appear twice in a graph.
    EXPECT_LT(last, p["x"].get<double>());
    last = p["x"].get<double>();
    // types is a set of bits, since one point can be of several kinds; 128 is tested as a bit, not
    // as the whole value. x^2-1 is zero at -1 and 1, hence the two expected below.
    if (p["types"].get<int>() & 128) ++roots;
  }
  EXPECT_EQ(roots, 2);
  // The box has to reach beyond both roots, not just touch them.
  EXPECT_LT(plot["box"]["von"]["x"].get<double>(), -1);
  EXPECT_GT(plot["box"]["nach"]["x"].get<double>(), 1);
  EXPECT_GE(plot["yFactor"].get<double>(), 1);
  EXPECT_FALSE(plot["specialPoints"].empty());
}

TEST_F(PlotCommand, WhatCannotBePlotted) {
  const struct {
    std::vector<std::string> args;
    // 2 for a wrong call, 1 for a term that cannot be read or has nothing to plot.
    int status;
    // A part of the message, searched for anywhere in err.
    const char* err;
  } cases[] = {
      {{"plot"}, 2, "plot takes exactly one term"},
      {{"plot", "x", "x^2"}, 2, "plot takes exactly one term"},
      {{"plot", "x^2", "--second"}, 2, "plot takes no option --second"},
      {{"plot", "x+(("}, 1, "quillo: "},
      {{"plot", "x/0"}, 1, "quillo: nothing to plot: "},
      {{"plot", "x^2+y^2=1"}, 1, "quillo: nothing to plot: "},
  };
  for (const auto& c : cases) {
    CliRun r = invoke(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args.back() << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.args.back();
  }
}

}  // namespace
}  // namespace quillo
