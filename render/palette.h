// The colours everything is drawn in: the page, the input line, the keys, the panels around
// them and the graph tiles. Two themes: the product's own colours, and a high-contrast one
// whose text reaches 4.5:1 and whose keys and lines reach 3:1 against what they sit on.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

struct Palette {
  std::string_view background;  // pages, panels, white keys
  std::string_view text;        // body text, labels
  std::string_view formula;     // terms
  std::string_view heading;     // headings, the equal key, errors in terms
  std::string_view action;      // buttons, links, recommendations, the cursor
  std::string_view selected;    // the placeholder and the chosen part of a term
  std::string_view faint;       // brackets still to close, disabled titles
  std::string_view border;      // outlines of buttons and fields
  std::string_view inputArea;   // behind the input line and the keys
  std::string_view currentRow;  // the current document in the list
  // Keys: the number pad, the panel switches, delete and the arrows; their titles; the
  // outline that sets a key off from the keyboard.
  std::string_view numPadKey;
  std::string_view panelKey;
  std::string_view rightKey;
  std::string_view keyTitle;       // on white keys
  std::string_view keyTitleLight;  // on coloured keys
  std::string_view keyOutline;
  // Scores of the tutor: below a half, below three quarters, above.
  std::string_view scoreLow;
  std::string_view scoreMiddle;
  std::string_view scoreHigh;
  // The tutor: its buttons and titles, the text of its lists and confirmations; an answered
  // exercise's right, wrong and other answers; the slots of a test's progress (shown and open,
  // still to come); the percentage on a score bar; the theme headings of the scores; the chart's
  // grid lines and one series per theme.
  std::string_view tutorAction;
  std::string_view tutorText;
  std::string_view rightAnswer;
  std::string_view wrongAnswer;
  std::string_view otherAnswer;
  std::string_view openSlot;
  std::string_view comingSlot;
  std::string_view onScore;
  std::string_view themeHeading;
  std::string_view chartGrid;
  std::array<std::string_view, 7> series;
  // Graph tiles: grid, axes and ticks, the x axis, poles; the function curves in order.
  std::string_view grid;
  std::string_view axis;
  std::string_view xAxis;
  std::string_view pole;
  std::array<std::string_view, 7> curves;
  // How strongly the choices not taken are faded (the languages not chosen): faded text would
  // fall below the contrast the theme keeps.
  double fadedOpacity;

  // Every colour of the theme.
  std::vector<std::string_view> colours() const;

  static const Palette& standard();
  static const Palette& highContrast();
  static const Palette& of(bool highContrast) {
    return highContrast ? Palette::highContrast() : standard();
  }
};

// Which colour is drawn on which, and what it must reach in the high-contrast theme: 4.5
// for text, 3 for keys, outlines and graph lines. The curves are drawn on the background
// and must reach 3 each.
struct ColourPair {
  std::string_view name;
  std::string_view Palette::*foreground;
  std::string_view Palette::*background;
  double minimum;
};
const std::vector<ColourPair>& colourPairs();

// The contrast ratio of two "#RRGGBB" colours, from 1 to 21 (relative luminance of sRGB).
double contrastRatio(std::string_view a, std::string_view b);

// The browser's side of the theme: CSS custom properties on :root.
std::string paletteCss(const Palette& palette);

}  // namespace quillo
