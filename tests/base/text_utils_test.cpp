// Tests of the UTF-8 helpers and of the text utilities, whose positions count
// code points.
#include "base/text_utils.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdint>
#include <string>

#include "base/utf8.h"

namespace quillo {
namespace {

// Stands in the tables for each unit that decode cannot read.
constexpr char32_t kBad = utf8::kReplacement;

// Bytes that begin a valid sequence count together as one replacement up to the byte that breaks
// it; a byte that can't begin or continue one counts alone. So E2 82 gives one, but E0 80 80 gives
// three, because 80 may not follow E0.
TEST(Utf8Test, DecodesMalformedBytesAsReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u32string expected;
  };
  const Case cases[] = {
      {"x\xCF\x80\xE2\x96\xAF\xC3\xA4", U"xπ▯ä"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"a\x80-", {U'a', kBad, U'-'}},                  // stray continuation byte
      {"\xC3", {kBad}},                                // truncated at the end
      {"\xE2\x82", {kBad}},                            // one unit for the valid prefix
      {"\xE2\x82x", {kBad, U'x'}},                     // truncated before ASCII
      {"\xC0\xAF", {kBad, kBad}},                      // overlong "/"
      {"\xE0\x80\x80", {kBad, kBad, kBad}},            // overlong NUL
      {"\xED\xA0\x80", {kBad, kBad, kBad}},            // surrogate
      {"\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},  // above U+10FFFF
      {"\xFF\xFE", {kBad, kBad}},
      {"\xF0\x9F\x98", {kBad}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::u32string decoded = utf8::decode(c.bytes);
    EXPECT_EQ(decoded, c.expected);
    // length and codePointIndex must split malformed bytes just as decode does, or a position
    // counted by one would point elsewhere in the result of another.
    EXPECT_EQ(utf8::length(c.bytes), c.expected.size());
    EXPECT_EQ(utf8::codePointIndex(c.bytes, c.bytes.size()), c.expected.size());
  }
}

TEST(Utf8Test, EncodesAndRoundTrips) {
  const std::string text = "Größe π▯ \U0001F600 ΣΩ";
  EXPECT_EQ(utf8::encode(utf8::decode(text)), text);
  EXPECT_EQ(utf8::encode(U'π'), "π");
  // The edges of the encoded lengths: U+007F is the last one-byte character, U+0080 the first with
  // two bytes, and U+10FFFF the highest code point there is.
  EXPECT_EQ(utf8::encode(U'\x7F'), "\x7F");
  EXPECT_EQ(utf8::encode(U'\x80'), "\xC2\x80");
  EXPECT_EQ(utf8::encode(U'\U0010FFFF'), "\xF4\x8F\xBF\xBF");
  // Values that have no UTF-8 form become U+FFFD.
  EXPECT_EQ(utf8::encode(static_cast<char32_t>(0xD800)), "\xEF\xBF\xBD");
  // One above the highest code point. The casts are there because neither this value nor a
  // surrogate can be written as a universal character name.
  EXPECT_EQ(utf8::encode(static_cast<char32_t>(0x110000)), "\xEF\xBF\xBD");
}

TEST(Utf8Test, MapsBetweenBytesAndCodePoints) {
  const std::string text = "xπ▯ä";  // bytes 1 + 2 + 3 + 2
  // Where each character starts, as running sums of the byte lengths: 0, 1, 1 + 2 = 3, 3 + 3 = 6.
  // The last entry, 6 + 2 = 8, is the end of the text, which is a valid position too.
  const size_t offsets[] = {0, 1, 3, 6, 8};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(utf8::byteOffset(text, i), offsets[i]) << i;
    EXPECT_EQ(utf8::codePointIndex(text, offsets[i]), i) << i;
  }
  // Positions past the end are clamped in both directions: index 99 gives byte 8 and byte 99 gives
  // index 4.
  EXPECT_EQ(utf8::byteOffset(text, 99), text.size());
  EXPECT_EQ(utf8::codePointIndex(text, 2), 2u);  // inside π, which started before
  EXPECT_EQ(utf8::codePointIndex(text, 99), 4u);
  // At the end the size is 0, so a loop that advances by size has to check for the end itself or
  // it would stand still.
  EXPECT_EQ(utf8::decodeAt(text, text.size()).size, 0u);
}

// Folding maps one code point to one, so it never changes a position. The table holds the
// irregular spots: × lies among the Latin-1 capitals but is no letter, ÿ lies in another block
// than its capital Ÿ, and capitals change from even to odd code points after ĸ. Both small sigmas
// fold to σ, so a final ς matches Σ.
TEST(Utf8Test, FoldsCaseOfEuropeanLetters) {
  const std::pair<char32_t, char32_t> cases[] = {
      {U'A', U'a'}, {U'Z', U'z'}, {U'a', U'a'}, {U'@', U'@'}, {U'[', U'['}, {U'Ä', U'ä'},
      {U'Ö', U'ö'}, {U'Ü', U'ü'}, {U'É', U'é'}, {U'È', U'è'}, {U'Ç', U'ç'}, {U'Ñ', U'ñ'},
      {U'Þ', U'þ'}, {U'ß', U'ß'}, {U'×', U'×'}, {U'Ÿ', U'ÿ'}, {U'Œ', U'œ'}, {U'Ā', U'ā'},
      {U'ā', U'ā'}, {U'Ł', U'ł'}, {U'ł', U'ł'}, {U'Ž', U'ž'}, {U'Ź', U'ź'}, {U'ĸ', U'ĸ'},
      {U'Ŋ', U'ŋ'}, {U'İ', U'i'}, {U'ı', U'ı'}, {U'Ω', U'ω'}, {U'Σ', U'σ'}, {U'ς', U'σ'},
      {U'Ά', U'ά'}, {U'Έ', U'έ'}, {U'Ί', U'ί'}, {U'Ό', U'ό'}, {U'Ύ', U'ύ'}, {U'Ώ', U'ώ'},
      {U'Ϊ', U'ϊ'}, {U'π', U'π'}, {U'▯', U'▯'},
  };
  for (const auto& [upper, lower] : cases) {
    EXPECT_EQ(utf8::foldCase(upper), lower) << utf8::encode(upper);
  }
}

// The result is the first position at or after start whose character is in the set; the order
// within the set plays no part. In "π▯x+ä" the "+" is at 3, although its byte offset is 2 + 3 + 1
// = 6. A start outside the text gives -1 and is not clamped.
TEST(TextUtilsTest, FindCharOfSetCountsCodePoints) {
  struct Case {
    const char* text;
    const char* set;
    int start;
    int expected;
  };
  const Case cases[] = {
      {"a+b-c", "+-", 0, 1},  {"a+b-c", "+-", 2, 3},  {"a+b-c", "+-", 3, 3},
      {"a+b-c", "+-", 4, -1}, {"a+b-c", "", 0, -1},   {"π▯x+ä", "+", 0, 3},
      {"π▯x+ä", "ä▯", 0, 1},  {"π▯x+ä", "ä▯", 2, 4},  {"π▯x+ä", "ä", 5, -1},  // start at the end
      {"π▯x+ä", "π", -1, -1}, {"π▯x+ä", "π", 99, -1}, {"", "a", 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextUtils::findCharOfSet(c.text, c.set, c.start), c.expected)
        << c.text << " / " << c.set << " from " << c.start;
  }
}

// The result is a position in the text as given, folded or not: "Ärger " and "über " take 6 + 5
// characters, so the second word starts at 11. An empty search string is never found, and a start
// equal to the length counts as outside.
TEST(TextUtilsTest, FindStringCountsCodePointsAndFoldsCase) {
  struct Case {
    const char* text;
    const char* find;
    int start;
    bool caseSensitive;
    int expected;
  };
  const Case cases[] = {
      {"Ärger über ärger", "ärger", 0, true, 11},
      {"Ärger über ärger", "ärger", 0, false, 0},
      {"Ärger über ärger", "ÄRGER", 1, false, 11},
      {"Ärger über ärger", "ÜBER", 0, false, 6},
      {"Ärger über ärger", "ÜBER", 0, true, -1},
      {"ÉCOLE", "école", 0, false, 0},
      {"el ÑANDÚ", "ñandú", 0, false, 3},
      {"ΣΟΦΟΣ", "σοφος", 0, false, 0},
      {"Straße", "STRASSE", 0, false, -1},  // ß has no capital to fold to
      {"Straße", "STRAßE", 0, false, 0},
      {"π▯π▯", "▯", 2, true, 3},
      {"π▯π▯", "π▯", 1, true, 2},
      {"abc", "", 0, true, -1},
      {"abc", "bc", 1, true, 1},
      {"abc", "c", 3, true, -1},  // start not inside the text
      {"abc", "a", -1, true, -1},
      {"abc", "abcd", 0, true, -1},
      {"", "a", 0, false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextUtils::findString(c.text, c.find, c.start, c.caseSensitive), c.expected)
        << c.text << " / " << c.find << " from " << c.start << " cs " << c.caseSensitive;
  }
  // Without the flag the search is case-sensitive: "Ab" at 0 is passed over and "ab" at 3 is
  // found. From 4 only "b" is left.
  EXPECT_EQ(TextUtils::findInString("Ab ab", "ab", 0), 3);
  EXPECT_EQ(TextUtils::findInString("Ab ab", "ab", 4), -1);
}

// The range includes from and excludes to, so 1..3 gives the two characters at 1 and 2. Ends
// outside the text are moved to its nearest end, and a range that is then empty or reversed gives
// an empty string.
TEST(TextUtilsTest, SubStringClampsTheRange) {
  struct Case {
    int from;
    int to;
    const char* expected;
  };
  const Case cases[] = {
      {0, 2, "xπ"}, {1, 3, "π▯"}, {3, 4, "ä"}, {2, 99, "▯ä"},
      {-5, 1, "x"}, {3, 1, ""},   {9, 12, ""}, {0, 4, "xπ▯ä"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextUtils::subStringFrom("xπ▯ä", c.from, c.to), c.expected) << c.from << ".." << c.to;
  }
}

// Matches are taken from left to right without overlap: in "aaa" the first "aa" becomes "b" and
// the single "a" left over stays, giving "ba". Searching inside the inserted text would never end
// where the new text contains the old one.
TEST(TextUtilsTest, ReplaceAllContinuesBehindTheInsertedText) {
  struct Case {
    const char* text;
    const char* old;
    const char* by;
    bool caseSensitive;
    const char* expected;
  };
  const Case cases[] = {
      {"a", "a", "aa", true, "aa"},
      {"aaa", "a", "aa", true, "aaaaaa"},  // terminates and doubles
      {"aaa", "aa", "b", true, "ba"},
      {"abab", "ab", "ba", true, "baba"},
      {"xπx", "π", "pi", true, "xpix"},
      {"π+π", "π", "ππ", true, "ππ+ππ"},
      {"Äpfel und äpfel", "äpfel", "Birnen", false, "Birnen und Birnen"},
      {"Äpfel und äpfel", "äpfel", "Birnen", true, "Äpfel und Birnen"},
      {"abc", "", "x", true, "abc"},  // nothing to find
      {"abc", "d", "x", true, "abc"},
      {"", "a", "b", true, ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // replace changes its argument and also returns the new text, so it needs a named string and
    // both values are checked.
    const std::string result = TextUtils::replace(text, c.old, c.by, c.caseSensitive);
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.old << " -> " << c.by;
    EXPECT_EQ(result, text);
  }
}

// With five arguments the fourth says whether to replace all and the fifth whether case counts;
// with four arguments, as in the test above, the fourth is the case flag. Mixing them up still
// compiles, since both are bool.
TEST(TextUtilsTest, ReplaceFirstOnly) {
  std::string text = "a-A-a";
  EXPECT_EQ(TextUtils::replace(text, "A", "b", false, true), "a-b-a");
  // Case is ignored here, so the "a" at 0 is the first match for "A".
  EXPECT_EQ(TextUtils::replace(text, "A", "c", false, false), "c-b-a");
  EXPECT_EQ(TextUtils::replace(text, "a", "d", true, true), "c-b-d");
  EXPECT_EQ(text, "c-b-d");
}

// The overload with two positions replaces the characters from..to, with to excluded, and clamps
// both to the text: 7..9 lies behind the end and so appends.
TEST(TextUtilsTest, ReplaceByPositions) {
  struct Case {
    int from;
    int to;
    const char* by;
    const char* expected;
  };
  const Case cases[] = {
      {1, 3, "pi", "xpiä"}, {0, 0, "y", "yxπ▯ä"},
      {4, 4, "!", "xπ▯ä!"}, {3, 1, "+", "xπ▯+ä"},  // to before from inserts at from
      {-2, 1, "", "π▯ä"},   {2, 99, "", "xπ"},
      {7, 9, "z", "xπ▯äz"}, {0, 4, "", ""},
  };
  for (const Case& c : cases) {
    std::string text = "xπ▯ä";
    const std::string result = TextUtils::replace(text, c.from, c.to, c.by);
    EXPECT_EQ(text, c.expected) << c.from << ".." << c.to << " -> " << c.by;
    EXPECT_EQ(result, text);
  }
}

// Each start marker, the text after it and the next end marker are replaced together. The end
// marker is searched only behind the whole start marker: in "x<!-->y-->z" the "-->" that overlaps
// "<!--" does not count. With the first marker at 0 nothing is replaced, not even the later pair.
// An empty marker leaves the text alone.
TEST(TextUtilsTest, ReplaceFromString) {
  struct Case {
    const char* text;
    const char* startMarker;
    const char* endMarker;
    const char* by;
    bool all;
    bool caseSensitive;
    const char* expected;
  };
  const Case cases[] = {
      {"a[b]c[d]e", "[", "]", "X", true, true, "aXcXe"},
      {"a[b]c[d]e", "[", "]", "X", false, true, "aXc[d]e"},
      {"[b]c[d]e", "[", "]", "X", true, true, "[b]c[d]e"},  // first marker at 0
      {"a[b c", "[", "]", "X", true, true, "a[b c"},        // no end marker
      {"a[b]c[d", "[", "]", "X", true, true, "aXc[d"},
      {"a]b[c", "[", "]", "X", true, true, "a]b[c"},         // end marker only before
      {"a[b]c", "[", "]", "[[]]", true, true, "a[[]]c"},     // inserted markers stay
      {"a[b]]c", "[", "]", "", true, true, "a]c"},           // the next end marker
      {"x<!-->y-->z", "<!--", "-->", "", true, true, "xz"},  // end behind the start
      {"x<B>y</b>z", "<b>", "</B>", "", true, false, "xz"},
      {"x<B>y</b>z", "<b>", "</B>", "", true, true, "x<B>y</b>z"},
      {"π«a»b«c»", "«", "»", "▯", true, true, "π▯b▯"},
      {"a[b]c", "", "]", "X", true, true, "a[b]c"},
      {"a[b]c", "[", "", "X", true, true, "a[b]c"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // The flags are all and then caseSensitive, the same order as in the five-argument replace.
    const std::string result = TextUtils::replaceFromString(text, c.startMarker, c.endMarker, c.by,
                                                            c.all, c.caseSensitive);
    EXPECT_EQ(text, c.expected) << c.text << " all " << c.all << " cs " << c.caseSensitive;
    EXPECT_EQ(result, text);
  }
}

// Escaping "&" after "<" would hit the ampersand just written and turn "&#60;" into "&#38;#60;".
// Text that is already escaped is escaped once more, as "&#38;" shows, so toHtml may be applied
// only once. A line feed becomes a tag, while a carriage return stays.
TEST(TextUtilsTest, ToHtmlEscapesTheAmpersandFirst) {
  const std::pair<const char*, const char*> cases[] = {
      {"a<b & c", "a&#60;b &#38; c"},
      {"x>y", "x&#62;y"},
      {"a\nb\tc", "a<br/>b&nbsp;&nbsp;&nbsp;c"},
      {"&#38;", "&#38;#38;"},
      {"ä<π\r\n", "ä&#60;π\r<br/>"},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    std::string text = input;
    const std::string result = TextUtils::toHtml(text);
    EXPECT_EQ(text, expected) << input;
    EXPECT_EQ(result, text);
  }
}

// A tag runs from a "<" to the next ">", whatever is between them: in "a<b<c>d" the second "<" is
// part of the tag, leaving "ad". A ">" without a "<" before it is plain text.
TEST(TextUtilsTest, RemoveTags) {
  const std::pair<const char*, const char*> cases[] = {
      {"<b>fett</b> und <i>kursiv</i>", "fett und kursiv"},
      {"a<b<c>d", "ad"},
      {"x<>y", "xy"},
      {"<p>ä</p>π", "äπ"},
      {"a < b", "a < b"},  // no ">" behind
      {"a>b<c", "a>b<c"},
      {"<a>b<c", "b<c"},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    std::string text = input;
    const std::string result = TextUtils::removeTags(text);
    EXPECT_EQ(text, expected) << input;
    EXPECT_EQ(result, text);
  }
}

// What counts as one character at the end is what decode counts as one unit, so the length in code
// points drops by one even for malformed text. Unlike replace, removeLast leaves its argument as
// it is and gives the shorter text only as its result.
TEST(TextUtilsTest, RemoveLastRemovesOneCodePoint) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"xπ", "x"},
      {"π", ""},
      {"ab", "a"},
      {"a\U0001F600", "a"},
      {"a\xE2\x82", "a"},      // a truncated sequence is one character
      {"a\x80\x80", "a\x80"},  // stray continuation bytes are one each
      {"\xE2\x82\xAC\x80", "\xE2\x82\xAC"},
      {"a\xC3", "a"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(TextUtils::removeLast(input), expected) << input;
  }
}

// The value is rounded to 12 places and trailing zeros are dropped, but the point stays: 5 becomes
// "5." and 1e-13, which rounds to zero, becomes "0.". Large values are written out without an
// exponent.
TEST(TextUtilsTest, GetDecimalString) {
  const std::pair<double, const char*> cases[] = {
      {5, "5."},
      {2.5, "2.5"},
      {0.1, "0.1"},
      {0, "0."},
      {100, "100."},
      {-2.5, "-2.5"},
      {-0.5, "-0.5"},
      {-7, "-7."},
      {1.0 / 3, "0.333333333333"},
      {2.0 / 3, "0.666666666667"},
      {1234567.125, "1234567.125"},
      {1e-13, "0."},
      {1e20, "100000000000000000000."},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(TextUtils::getDecimalString(value), expected) << value;
  }
}

TEST(TextUtilsTest, GetDecimalStringOfMillionthsAsTwelvePlaces) {
  // Counts of millionths are written without the conversion; every value the numerical
  // check draws (multiples of 1/500000 below 2) and the edges of that path are compared
  // with fixed notation to 12 places.
  const auto fixed = [](double value) {
    // Long enough for every finite double: a sign, up to 309 digits, the point and 12 places make
    // 323 characters.
    char buffer[340];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 12);
    // to_chars writes no terminating zero, so the end has to come from written.ptr.
    std::string text(buffer, written.ptr);
    // With 12 places there is a point in the text, which stops the search, so zeros before it are
    // kept: "100.000000000000" becomes "100.".
    text.erase(text.find_last_not_of('0') + 1);
    return text;
  };
  for (int64_t k = 0; k <= 2000000; ++k) {
    const double value = static_cast<double>(k) / 1e6;
    // ASSERT ends the test at the first difference instead of printing up to two million of them.
    ASSERT_EQ(TextUtils::getDecimalString(value), fixed(value)) << k;
  }
  // Values on both sides of the path's limits: 999.9999995 and 0.0000005 are no whole millionths,
  // 1000 follows 999.999999, and -0.0 keeps its sign as "-0.". The sum 0.1 + 0.2 is not exactly
  // 0.3 but rounds to "0.3".
  const double edges[] = {999.999999, 999.9999995, 1000, 1000.5,    123.000001,
                          -0.0,       -1.5,        1e-7, 0.0000005, 3.141592653589793,
                          0.1 + 0.2,  2.0000000001};
  for (const double value : edges)
    EXPECT_EQ(TextUtils::getDecimalString(value), fixed(value)) << value;
}

TEST(TextUtilsTest, GetDecimalStringIgnoresTheLocale) {
  const char* const commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
  // Copied at once, because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  bool switched = false;
  for (const char* name : commaLocales) {
    // A null result means that the locale is not installed and leaves the current one in force, so
    // the next name can be tried.
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      switched = true;
      break;
    }
  }
  if (!switched) GTEST_SKIP() << "no locale with a decimal comma installed";
  // The number is written while the comma locale is active. The old locale is restored before the
  // check, since it applies to the whole process and would reach later tests.
  const std::string text = TextUtils::getDecimalString(2.5);
  std::setlocale(LC_NUMERIC, previous.c_str());
  EXPECT_EQ(text, "2.5");
}

}  // namespace
}  // namespace quillo

namespace quillo {
namespace {

// Every byte that is not a letter, a digit, one of "-._~" or listed in keep becomes "%" and two
// hex digits, so π with its bytes CF 80 gives "%CF%80". A space becomes "%20" and not "+".
TEST(TextUtilsPercent, EncodesAndDecodesUrlParts) {
  const struct {
    const char* text;
    const char* keep;
    const char* encoded;
  } cases[] = {
      {"a b", "", "a%20b"},           {"x+1=π", "", "x%2B1%3D%CF%80"},
      {"x+1=π", "=", "x%2B1=%CF%80"}, {"me@home.org", "@", "me@home.org"},
      {"-._~", "", "-._~"},           {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextUtils::percentEncode(c.text, c.keep), c.encoded) << c.text;
    // Decoding needs no keep list, since characters that were kept stand for themselves.
    EXPECT_EQ(TextUtils::percentDecode(c.encoded), std::string(c.text)) << c.encoded;
  }
  EXPECT_EQ(TextUtils::percentDecode("%41%62"), std::string("Ab"));
  // A "%" without two hex digits behind it makes the whole result empty; the part before it, as in
  // "a%", is not returned.
  for (const char* broken : {"%", "%4", "%G1", "a%"}) {
    EXPECT_FALSE(TextUtils::percentDecode(broken)) << broken;
  }
}

}  // namespace
}  // namespace quillo
