// The two colour themes: the product's colours stay as they are, and every pair of the
// high-contrast theme reaches what accessibility guidelines ask for.
#include "render/palette.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace quillo {
namespace {

TEST(Palette, ContrastRatioOfKnownPairs) {
  const struct {
    const char* a;
    const char* b;
    double ratio;
  } cases[] = {
      {"#FFFFFF", "#000000", 21.0}, {"#000000", "#FFFFFF", 21.0},  // either order
      {"#777777", "#777777", 1.0},  {"#888888", "#FFFFFF", 3.54},
      {"#20A0FF", "#FFFFFF", 2.79}, {"#FF4826", "#FFFFFF", 3.38},
      {"#767676", "#FFFFFF", 4.54}, {"#ffffff", "#20a0ff", 2.79},  // lower-case digits
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.01) << c.a << " on " << c.b;
  }
}

// Every colour pair of both themes, computed; the high-contrast theme must reach each pair's
// minimum, the product's own colours are what they always were (and fall short, which is why
// the other theme exists).
TEST(Palette, EveryPairOfBothThemes) {
  int shortInStandard = 0;
  for (const ColourPair& pair : colourPairs()) {
    const Palette& high = Palette::highContrast();
    const Palette& standard = Palette::standard();
    const double h = contrastRatio(high.*pair.foreground, high.*pair.background);
    const double s = contrastRatio(standard.*pair.foreground, standard.*pair.background);
    EXPECT_GE(h, pair.minimum) << pair.name << ": " << high.*pair.foreground << " on "
                               << high.*pair.background;
    if (s < pair.minimum) ++shortInStandard;
  }
  EXPECT_GT(shortInStandard, 0);
  const Palette& high = Palette::highContrast();
  for (std::string_view curve : high.curves) {
    EXPECT_GE(contrastRatio(curve, high.background), 3.0) << "curve " << curve;
  }
  for (std::string_view line : high.series) {
    EXPECT_GE(contrastRatio(line, high.background), 3.0) << "series " << line;
  }
}

TEST(Palette, TheProductsColoursAreKept) {
  const Palette& p = Palette::standard();
  const struct {
    std::string_view Palette::*field;
    const char* colour;
  } cases[] = {
      {&Palette::text, "#888888"},
      {&Palette::action, "#20A0FF"},
      {&Palette::heading, "#FF4826"},
      {&Palette::background, "#FFFFFF"},
      {&Palette::numPadKey, "#20A0FF"},
      {&Palette::panelKey, "#38C038"},
      {&Palette::rightKey, "#AAAAAA"},
      {&Palette::keyTitleLight, "#FFFFFF"},
      {&Palette::keyTitle, "#000000"},
      {&Palette::selected, "#1878C0"},
      // The tutor's pages and charts as they always were.
      {&Palette::tutorAction, "#FF4826"},
      {&Palette::rightAnswer, "#38C038"},
      {&Palette::wrongAnswer, "#FF4826"},
      {&Palette::otherAnswer, "#BBBBBB"},
      {&Palette::openSlot, "#BBBBBB"},
      {&Palette::comingSlot, "#EEEEEE"},
      {&Palette::onScore, "#FFFFFF"},
      {&Palette::themeHeading, "#111111"},
      {&Palette::chartGrid, "#EEEEEE"},
  };
  for (const auto& c : cases) EXPECT_EQ(p.*c.field, c.colour);
  EXPECT_EQ(p.curves[1], "#FF8C16");
  EXPECT_EQ(p.series[0], "#1F77B4");
  EXPECT_EQ(p.series[6], "#E377C2");
  EXPECT_EQ(&Palette::of(false), &Palette::standard());
  EXPECT_EQ(&Palette::of(true), &Palette::highContrast());
}

// The browser's elements take the same colours as the pages.
TEST(Palette, CssNamesTheThemesColours) {
  for (const Palette* p : {&Palette::standard(), &Palette::highContrast()}) {
    const std::string css = paletteCss(*p);
    EXPECT_TRUE(css.starts_with(":root {")) << css;
    for (const auto& [name, colour] : {std::pair{"--text: ", p->text},
                                       {"--action: ", p->action},
                                       {"--heading: ", p->heading},
                                       {"--border: ", p->border},
                                       {"--key-outline: ", p->keyOutline},
                                       {"--tutor: ", p->tutorAction}}) {
      EXPECT_NE(css.find(std::string(name) + std::string(colour) + ";"), std::string::npos)
          << name << css;
    }
  }
  // Faded choices keep their contrast in the high-contrast theme.
  EXPECT_NE(paletteCss(Palette::standard()).find("--faded: 0.4;"), std::string::npos);
  EXPECT_NE(paletteCss(Palette::highContrast()).find("--faded: 1;"), std::string::npos);
}

}  // namespace
}  // namespace quillo
