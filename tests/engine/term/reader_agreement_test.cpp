// The direct reader against the reading by tokens and passes: for every text
// the same tree in every field, the same text, description and tokens, and
// the same refusal with the same reason.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/term/reader_internal.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

// Every field the reader sets, operands and index included.
std::string fields(const Term& t) {
  // Each node is closed in braces, so trees with the same nodes nested differently give different
  // strings.
  std::string s = "{" + std::to_string(typeCode(t._type)) + " " + std::to_string(t._sign) + " " +
                  std::to_string(t._derivation) + " '" + t._variable + "' " +
                  std::to_string(t._symbol) + " " + std::to_string(t._integer) + " ";
  // The raw bits tell apart values that a printed decimal could merge, where rounding hides a
  // small difference.
  uint64_t bits;
  std::memcpy(&bits, &t._fraction, sizeof bits);
  s += std::to_string(bits) + " " + std::to_string(t._value) + " " + std::string(t._eqProblem) +
       (t._highlight ? " H" : "") + (t._flag ? " F" : "") + (t._vars ? " V" : "") +
       (t._sort ? " S" : "");
  if (t._errors) {
    s += " !";
    for (const std::string& code : t._errors->codes) s += code + ",";
  }
  // Operands are written in their stored order: x+y and y+x differ here, though isTermEqual takes
  // them as equal.
  for (const TermPtr& o : t._operands) s += " " + fields(*o);
  return s + "}";
}

// What the commands show of a read term: text, tokens, and the description
// after the error check.
std::string shown(const Term& t) {
  // The error check may write to the tree, so it runs on a copy; agree prints the same term again
  // afterwards and must find it as it was read.
  TermPtr copy = t.copyTerm();
  const std::string text = copy->termToText();
  std::string tokens;
  const TermPtr list = copy->termToExpression(nullptr);
  for (const TermPtr& token : list->_operands) {
    tokens += testing::dump(*token) + " ";
  }
  copy->checkMathDeep(copy->determineUnknown());
  return text + "\n" + tokens + "\n" + copy->description();
}

// One text through both readers; false (with the failure reported) when they differ.
bool agree(std::string_view text) {
  const ReadResult reference = reader::readByPasses(text);
  const ReadResult read = Term::readText(text);
  // Built with the length of the view, so a text with an embedded NUL is reported whole.
  const std::string shownText = "'" + std::string(text) + "'";
  EXPECT_EQ(read.error, reference.error) << shownText;
  EXPECT_EQ(static_cast<bool>(read), static_cast<bool>(reference)) << shownText;
  // With a refusal on either side there are no two trees to compare. The readers then agree only
  // if both refused for the same reason, as with x+, where both must return the same message.
  if (!read || !reference) return read.error == reference.error && !read == !reference;
  EXPECT_EQ(fields(*read.term), fields(*reference.term)) << shownText;
  EXPECT_EQ(shown(*read.term), shown(*reference.term)) << shownText;
  // The expectations above report a difference but yield no value, so the comparison is made again
  // for the callers that count failures.
  return fields(*read.term) == fields(*reference.term) &&
         shown(*read.term) == shown(*reference.term);
}

TEST(ReaderAgreement, EdgeCases) {
  // The rows carry no expected result: valid or refused, a text passes when both readers treat it
  // alike.
  const char* const texts[] = {
      // the trivial pass folded into building
      "x",
      "-x",
      "-(-x)",
      "-(x)",
      "--x",
      "(x)",
      "((x))",
      "-0",
      "-(0)",
      "0-0",
      "x-0",
      "0+0",
      "-0+0",
      "1*1",
      "-1*x",
      "1*x*1",
      "x*1",
      "x/1",
      "-(x/1)",
      "x^1",
      "x^(1)",
      "x^1.0",
      "(x^1)^1",
      "#sq(1)",
      "#sq(0)",
      "#sq(-0)",
      "-#sq(1)",
      "#sq(0)^2",
      "#sq(1)/1",
      "2*(3*x)",
      "2*(-(3*x))",
      "x+(y+z)",
      "x-(y+z)",
      "(x+y)+(z+w)",
      "(a*b)*(c*d)",
      "(a*b)/(c*d)",
      "0*x",
      "x+0*y",
      "(0)",
      "(1)*(1)",
      "x^0",
      "0^1",
      "1^1",
      "(-1)^1",
      "(-0)^1",
      "((x+0))-0",
      "0.0",
      "-0.0",
      "1.0*x",
      "x/1.0",
      "(1)/(1)",
      "1/1/1",
      "#sq(#sq(1))",
      "#sq(1*1)",
      "-(0+0)",
      "-(1*1)",
      "(-(-(0)))",
      // numbers
      "3.50",
      "3.0",
      ".5",
      "007",
      "0",
      "00",
      "1e5",
      "1E5",
      "2.5e3",
      "999999999999999",
      "1000000000000000",
      "123456789012345678",
      "999999999999999999",
      "1e17",
      "1e18",
      "0.1",
      "5.",
      "1.5e",
      "1e-5",
      "x+2.5e+3",
      "1e400",
      "1e-400",
      ".",
      "..",
      "1.2.3",
      // primitives
      "x''",
      "x1",
      "x1'",
      "ab",
      "π*e*▯",
      "e'",
      "π'",
      "▯''",
      "α+Ω",
      "é",
      "ÿ1",
      "ex",
      "e2",
      "π2",
      "▯x",
      "x'y",
      "x''2",
      "'x",
      "abc",
      "x1a",
      "Ab",
      "a'b'",
      "x\x7f",
      "x\t",
      "x y",
      // operators and precedence
      "a-b-c",
      "2*3*4",
      "2^3^2",
      "8/4/2",
      "6/2*3",
      "a*b/c",
      "a/b*c/d",
      "-a*b",
      "-a^2",
      "(-a)^2",
      "-(a+b)",
      "x=-1",
      "a=b=c",
      "a=-b=-c",
      "-a=b",
      "a^b/c^d",
      "#sqx^2",
      "#sq#lnx",
      "2^#sqx^3",
      "#si(x)+#co(x)*#ta(x)",
      "#lg(100)",
      "-#sq(x)",
      "#sq(-x)",
      "#sq(x)(y)",
      // systems
      "a=b_c=d",
      "x_y",
      "x_",
      "_x",
      "x__y",
      "x_y_",
      "x=1_y=2_x+y=3",
      // refusals
      "",
      "*x",
      "x-",
      "x+",
      "+x",
      "x^",
      "/2",
      "=x",
      "x=",
      "a*-b",
      "a--b",
      "a+-b",
      "a^-2",
      "#sq-x",
      "x+#",
      "#s",
      "#sq",
      "#SQ(4)",
      "#xy(2)",
      "x)",
      "()",
      "(x+)",
      "a,b",
      "(a)(b)",
      "(a)b",
      "a(b)",
      "x#sqy",
      "2x",
      "2 + 3",
      "x<y",
      "2*(x+1",
      "x+(",
      "(a=b)",
      "(x_y)",
      "w^w^\xd1",
      "\xd1",
      "\xef\xbf\xbd",
      "x\xe2\x82",
      "\xc0\x80",
      "\xed\xa0\x80",
      "x\0y",
      "(x)\0",
      "x_\0",
      "\xe2\x96\xaf+\xcf\x80+*",
  };
  // strlen stops at the first NUL, so texts that are to keep one get their length by hand in the
  // loop below.
  for (const char* text : texts) agree(std::string_view(text, std::strlen(text)));
  // Embedded NULs.
  for (const std::string_view text : {std::string_view("x\0", 2), std::string_view("(x)\0", 4),
                                      std::string_view("\0", 1), std::string_view("x_\0", 3)}) {
    agree(text);
  }
}

TEST(ReaderAgreement, Limits) {
  std::vector<std::string> texts;
  for (int length : {9999, 10000, 10001}) {
    // x and + alternate, with x at the even positions. 9999 characters end in x; 10000 end in +, a
    // dangling operator; 10001 end in x again but exceed the limit.
    std::string sum(static_cast<size_t>(length), 'x');
    for (size_t i = 1; i < sum.size(); i += 2) sum[i] = '+';
    texts.push_back(sum);
    // The limit holds per member, so the two characters in front do not count against the sum.
    texts.push_back("y_" + sum);
  }
  // Two-byte letters: more bytes than characters.
  std::string greek = "α";
  while (greek.size() < 2 * 6000) greek += "+α";
  // The loop stops at 12002 bytes but only 8001 characters, so a limit of 10000 counted in bytes
  // would refuse this text.
  texts.push_back(greek);
  texts.push_back(greek.substr(0, 9998 * 2) + "α");
  for (int members : {99, 100, 101}) {
    std::string s = "x";
    for (int i = 1; i < members; ++i) s += "_x";
    texts.push_back(s);
  }
  for (int depth : {199, 200, 201}) {
    // One bracket level below, at and above the limit of 200. The second text puts a power on the
    // bracket, so the outermost node is no longer the content of the brackets.
    texts.push_back(std::string(static_cast<size_t>(depth), '(') + "x1" +
                    std::string(static_cast<size_t>(depth), ')'));
    texts.push_back(std::string(static_cast<size_t>(depth), '(') + "x" +
                    std::string(static_cast<size_t>(depth), ')') + "^2");
  }
  // Chains around the depth bound, with and without brackets and equations.
  for (int n : {400, 990, 993, 994, 995, 996, 997, 998, 999, 1000, 1001, 1500}) {
    // Powers group to the right, so each ^ adds one level to the tree without a bracket that the
    // bracket limit could count.
    std::string powers = "x1";
    for (int i = 0; i < n; ++i) powers += "^x1";
    texts.push_back(powers);
    // Prefixes push the chain down: the two equations add two levels above it, the product and the
    // system in the next text one each, so the same n meets the depth bound at another point.
    texts.push_back("a=b=" + powers);
    texts.push_back("2*" + powers + "_y");
    std::string functions;
    for (int i = 0; i < n; ++i) functions += "#sq";
    texts.push_back(functions + "x");
    texts.push_back(functions + "(x+y1)");
    // Fractions group to the left: the chain grows deep through its numerators, and its written
    // form needs brackets that the typed one does not have.
    std::string fractions = "x";
    for (int i = 0; i < n; ++i) fractions += "/y1";
    texts.push_back(fractions);
    std::string nested = "x";
    // Each round adds three levels, a function, a power and a fraction, but only one pair of
    // brackets. At n = 1000 that makes 200 rounds: 600 levels and 200 nested brackets.
    for (int i = 0; i < n / 5; ++i) nested = "#sq(" + nested + ")^2/3";
    texts.push_back(nested);
    std::string equations = "x";
    for (int i = 0; i < n; ++i) equations += "=x";
    texts.push_back(equations);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    agree(text);
  }
}

// The corpora of the benchmarks, the fuzzer's seeds and the texts of the
// benchmarks themselves, as a file of lines or tab-separated columns.
TEST(ReaderAgreement, Corpora) {
  const std::filesystem::path root = QUILLO_SOURCE_ROOT;
  std::vector<std::string> texts;
  for (const auto& entry : std::filesystem::directory_iterator(root / "bench")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".tsv" && ext != ".txt") continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      // Without a tab, find gives npos and substr keeps the whole line, so the same text is added
      // twice; with tabs the full line is a second text, tabs included.
      texts.push_back(line.substr(0, line.find('\t')));
      texts.push_back(line);
    }
  }
  // Every fuzz target's seeds: texts of other formats are inputs the reader must survive too.
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(root / "fuzz" / "corpus")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Without this the test would pass on empty directories, having compared nothing.
  ASSERT_GT(texts.size(), 100u) << "the corpora were not found under " << root;
  int failures = 0;
  for (const std::string& text : texts) {
    // Each difference has already failed the test through the expectations in agree; the 21st only
    // ends the run early.
    if (!agree(text) && ++failures > 20) FAIL() << "more than 20 texts differ";
  }
}

// Texts strung from tokens, valid or nearly so: thousands, from fixed seeds.
TEST(ReaderAgreement, RandomTokenStrings) {
  static const char* const kTokens[] = {
      "x",  "y1",  "2",   "0",    "1",   "3.50", "1e5", "π", "e",
      "▯",  "x'",  "a''", "+",    "-",   "*",    "/",   "^", "(",
      ")",  "=",   "_",   "#sq",  "#ln", "#co",  "#xy", ",", " ",
      "'",  "ab",  "é",   "\xd1", "1.",  "007",  "E",   "#", ".",
      "-0", "(1)", "(0)", "^1",   "*1",  "/1",   "+0",  "α", "\xef\xbf\xbd",
  };
  // Operands and operators in turn, so that many of the strings are terms.
  static const char* const kOperands[] = {"x",      "y1",   "2",   "0",  "1",     "3.50",
                                          "π",      "e",    "x'",  "ab", "(x+1)", "(-y)",
                                          "#sq(x)", "#lnx", "(0)", "(1)"};
  static const char* const kOperators[] = {"+", "-", "*", "/", "^", "=", "_", "*#sq", "^#co"};
  // The generator yields the same numbers everywhere, but the distribution is left to the standard
  // library, so another library may build other strings from this seed.
  std::mt19937 rng(20261222);
  // n must be at least 1: the upper bound is inclusive, and n - 1 wraps around for 0.
  auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  int failures = 0;
  for (int i = 0; i < 6000; ++i) {
    std::string text;
    const size_t length = 1 + pick(14);
    // Even rounds join tokens blindly. Odd rounds alternate operands and operators and balance
    // their brackets, yet can still be refused, for instance when = lands inside a bracket.
    if (i % 2 == 0) {
      for (size_t k = 0; k < length; ++k) text += kTokens[pick(std::size(kTokens))];
    } else {
      int open = 0;
      if (pick(3) == 0) text += "-";
      for (size_t k = 0; k < length; ++k) {
        if (pick(5) == 0) {
          text += pick(2) ? "(" : "(-";
          ++open;
        }
        text += kOperands[pick(std::size(kOperands))];
        // Closes only right after an operand and only while a bracket is open, so this step makes
        // neither empty brackets nor a stray closing one.
        if (open > 0 && pick(3) == 0) {
          text += ")";
          --open;
        }
        // No operator follows the last operand. Two of the operators end in a function name, which
        // makes the next operand its argument.
        if (k + 1 < length) text += kOperators[pick(std::size(kOperators))];
      }
      text += std::string(static_cast<size_t>(open), ')');
    }
    if (!agree(text) && ++failures > 20) FAIL() << "more than 20 texts differ";
  }
}

// Bytes of every kind: ASCII, UTF-8 letters and signs, and broken sequences.
TEST(ReaderAgreement, OddUtf8) {
  static const char* const kPieces[] = {
      "x",
      "+",
      "(",
      ")",
      "\xcf\x80",
      "\xe2\x96\xaf",
      "\xc3\xa9",
      "\xce\xb1",
      "\xc3\x97",
      "\xc3\xb7",
      "\x80",
      "\xbf",
      "\xc0\xaf",
      "\xe0\x80\xaf",
      "\xed\xa0\x80",
      "\xf4\x90\x80\x80",
      "\xf0\x9f\x98\x80",
      "\xe2\x82",
      "\xff",
      "\xc2",
      "\xef\xbf\xbd",
      "1",
      "'",
      "_",
      "#",
      "\xe2\x80\xa8",
      "\xc2\xa0",
  };
  std::mt19937 rng(7);
  auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  int failures = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    const size_t length = 1 + pick(8);
    // Pieces join without a gap, so an unfinished sequence can be completed by the stray byte
    // after it and turn valid.
    for (size_t k = 0; k < length; ++k) text += kPieces[pick(std::size(kPieces))];
    if (!agree(text) && ++failures > 20) FAIL() << "more than 20 texts differ";
  }
}

// Numerals of every length around the exact ones: digits, a point, an exponent.
TEST(ReaderAgreement, Numerals) {
  std::mt19937 rng(11);
  auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  int failures = 0;
  for (int i = 0; i < 6000; ++i) {
    std::string numeral;
    const size_t length = 1 + pick(20);
    for (size_t k = 0; k < length; ++k) numeral += static_cast<char>('0' + pick(10));
    // The point may land at either end, as in .12 or 12., since size() + 1 positions are possible.
    // It goes in before the exponent is added and so never falls inside it.
    if (pick(4) > 0) numeral.insert(pick(numeral.size() + 1), ".");
    if (pick(8) == 0) numeral += "e" + std::to_string(pick(30));
    // Each numeral is read alone, after an operator and as a factor behind a minus, which makes
    // 18000 texts in all.
    for (const std::string& text : {numeral, "x+" + numeral, "-" + numeral + "*x"}) {
      if (!agree(text) && ++failures > 20) FAIL() << "more than 20 texts differ";
    }
  }
}

// The direct reader takes the texts users type and the engine writes: were
// it to leave them to the passes, every read would silently be slow again.
TEST(ReaderAgreement, DirectReaderTakesEveryKindOfTerm) {
  const char* const texts[] = {"3*x^2+2*a*(x-1)-#sq(x^2+1)/3+4.25*y1^3-(b+c)*x",
                               "x=-1",
                               "a=b_c=d",
                               "2*π*r",
                               "x1''+▯",
                               "#lg(100)/#ln(e)",
                               "-(x+1)^2=0",
                               "1e5*x",
                               "007+x",
                               "α*β",
                               "#si(x)^2+#co(x)^2=1",
                               "(x+1)/(x-1)"};
  for (const char* text : texts) {
    // agree cannot show this: if readText left the text to the passes, the trees would still
    // match. So the direct reader is asked by itself.
    EXPECT_TRUE(reader::readDirect(text)) << text;
    agree(text);
  }
}

}  // namespace
}  // namespace quillo
