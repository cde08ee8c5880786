// The text reader: tokenising, the operator passes, the strict syntax check
// and the signed text.
#include <gtest/gtest.h>

#include "engine/term/term.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::dump;

struct ReadCase {
  const char* text;
  const char* tree;
};

TEST(Reader, ReadsTrees) {
  const ReadCase cases[] = {
      // numbers keep the text as typed unless integral
      {"3.50", "d:3.50"},
      {"3.0", "i:3"},
      {".5", "d:.5"},
      {"1e5", "i:100000"},
      {"0.1", "d:0.1"},
      // primitives: primes and index
      {"x''", "v:x''"},
      {"x1", "v:x[1]"},
      {"x1'", "v:x[1]'"},
      {"ab", "v:a[b]"},
      {"π*e*▯", "(* v:π v:e v:▯)"},
      {"e'", "v:e'"},
      {"1E5", "i:100000"},
      {"2.5e3", "i:2500"},
      // operators, associativity and precedence
      {"a-b-c", "(+ v:a -v:b -v:c)"},
      {"2*3*4", "(* i:2 i:3 i:4)"},
      {"2^3^2", "(^ i:2 (^ i:3 i:2))"},
      {"8/4/2", "(/ (/ i:8 i:4) i:2)"},
      {"6/2*3", "(* (/ i:6 i:2) i:3)"},
      {"a*b/c", "(* v:a (/ v:b v:c))"},
      {"-a*b", "-(* v:a v:b)"},
      {"-a^2", "-(^ v:a i:2)"},
      {"(-a)^2", "(^ -v:a i:2)"},
      {"-(a+b)", "-(+ v:a v:b)"},
      {"-(-x)", "v:x"},
      {"x=-1", "(= v:x -i:1)"},
      // equations and systems
      {"a=b_c=d", "(_ (= v:a v:b) (= v:c v:d))"},
      {"a=b=c", "(= v:a (= v:b v:c))"},
      // functions
      {"#sq(#sq(x))", "(sq (sq v:x))"},
      {"#sq(x)^2", "(^ (sq v:x) i:2)"},
      {"#sqx^2", "(^ (sq v:x) i:2)"},
      {"#sq#lnx", "(sq (ln v:x))"},
      {"#si(x)+#co(x)*#ta(x)", "(+ (si v:x) (* (co v:x) (ta v:x)))"},
      {"#lg(100)", "(lg i:100)"},
      // the trivial pass has run
      {"2*(3*x)", "(* i:2 i:3 v:x)"},
      {"x+(y+z)", "(+ v:x v:y v:z)"},
      {"x-(y+z)", "(+ v:x -(+ v:y v:z))"},
      {"((((x))))", "v:x"},
  };
  for (const ReadCase& c : cases) {
    ReadResult r = Term::readText(c.text);
    ASSERT_TRUE(r) << c.text << ": " << r.error;
    EXPECT_EQ(dump(*r.term), c.tree) << c.text;
  }
}

struct RefusedCase {
  const char* text;
  const char* reason;  // a part of the reason
};

TEST(Reader, RefusesTextOutsideTheSyntax) {
  const RefusedCase cases[] = {
      {"*x", "'*' at character 1 has nothing on its left"},
      {"x-", "'-' at character 2 has nothing on its right"},
      {"x+", "'+' at character 2 has nothing on its right"},
      {"x^", "has nothing on its right"},
      {"/2", "nothing on its left"},
      {"=x", "'=' at character 1"},
      {"x=", "'=' at character 2"},
      {"a*-b", "'-' at character 3 follows another operator"},
      {"a--b", "follows another operator"},
      {"a^-2", "follows another operator"},
      {"#sq-x", "follows another operator"},
      {"x+#", "'#' at character 3 needs a two-letter function name"},
      {"#s", "needs a two-letter function name"},
      {"#sq", "has no argument"},
      {"x)", "')' at character 2 has no"},
      {"()", "empty brackets at character 2"},
      {"(x+)", "')' at character 4 follows an operator"},
      {"a,b", "','"},
      {"(a)(b)", "an operator is missing at character 4"},
      {"2x", "a number cannot be followed"},
      {"abc", "at most one index character"},
      {"2 + 3", "space"},
      {"x<y", "'<' at character 2 cannot be used"},
      {"'x", "prime at character 1 must follow a variable"},
      {"1e400", "too large"},
      {"a_b+", "'+' at character 4"},
      {"π_*", "'*' at character 3"},
      {"2*(x+1", "'(' at character 3 is never closed"},
      {"x+(", "'(' at character 3 is left empty"},
      {"w^w^\xd1", "not valid UTF-8 at character 5"},
      {"(a=b)", "'=' at character 3 cannot stand inside brackets"},
  };
  for (const RefusedCase& c : cases) {
    ReadResult r = Term::readText(c.text);
    EXPECT_FALSE(r) << c.text << " read as " << (r ? dump(*r.term) : "");
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.text << ": " << r.error;
    EXPECT_EQ(Term::textToTerm(c.text), nullptr);
  }
}

// Text the bare resolution would drop or misread: the reason and the
// character (1-based) it names.
TEST(Reader, RefusesWhatWouldBeLostOrMisread) {
  const struct {
    const char* text;
    const char* reason;
    int position;
  } cases[] = {
      // empty members, whose written form cannot be read back
      {"", "the text is empty", 0},
      {"_", "empty member before '_'", 1},
      {"_x", "empty member before '_'", 1},
      {"x_", "empty member after '_'", 2},
      {"x__", "empty member before '_'", 3},
      {"a=b__c", "empty member before '_'", 5},
      {"a_b_", "empty member after '_'", 4},
      // function names: only the six, in lower case
      {"#SQ(4)", "'#SQ' at character 1: function names are written in lower case (#sq)", 1},
      {"x+#Ln(x)", "lower case (#ln)", 3},
      {"#xy(2)", "'#xy' at character 1 is not a function", 1},
      {"2*#ab", "is not a function", 3},
      // nothing but primes after a prime
      {"x'y", "the character 'y' at character 3 cannot follow a prime (write x'*y", 3},
      {"x''2", "cannot follow a prime (write x''*2", 4},
      {"a+x1'b", "cannot follow a prime (write x1'*b", 6},
      // constants and the placeholder take no index
      {"ex", "'ex' at character 1: e is a constant and takes no index (write e*x", 1},
      {"e2", "e is a constant", 1},
      {"2*π2", "'π2' at character 3: π is a constant", 3},
      {"πa'", "π is a constant", 1},
      {"▯x", "▯ is the placeholder and takes no index", 1},
      // signed exponents, with the number in full where it can be written
      {"1e-5",
       "'1e-5' at character 1: an exponent with a sign cannot be read; write the "
       "number in full, as 0.00001",
       1},
      {"x+2.5e+3",
       "'2.5e+3' at character 3: an exponent with a sign cannot be read; write "
       "the number in full, as 2500",
       3},
      {"1E-3", "as 0.001", 1},
      {"1e-400", "write the number in full", 1},
      {"1e-x", "'1e' at character 1: a number cannot be followed", 1},
  };
  for (const auto& c : cases) {
    ReadResult r = Term::readText(c.text);
    EXPECT_FALSE(r) << c.text << " read as " << (r ? dump(*r.term) : "");
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.text << ": " << r.error;
    if (c.position > 0) {
      EXPECT_NE(r.error.find("character " + std::to_string(c.position)), std::string::npos)
          << c.text << ": " << r.error;
    }
  }
}

TEST(Reader, RefusesTextBeyondTheLimits) {
  std::string longText(10001, 'x');
  for (size_t i = 1; i < longText.size(); i += 2) longText[i] = '+';
  EXPECT_NE(Term::readText(longText).error.find("longer than 10000"), std::string::npos);
  longText.pop_back();
  longText.back() = 'x';
  EXPECT_TRUE(Term::readText(longText)) << "10000 characters are accepted";

  // The bound is per member: a document of two long members typed one by one reads back.
  const std::string member = longText.substr(0, 6001);
  EXPECT_TRUE(Term::readText(member + "_" + member));
  EXPECT_NE(Term::readText("x_" + longText + "+x").error.find("a member is longer than 10000"),
            std::string::npos);
  std::string members = "x";
  for (int i = 1; i < 100; ++i) members += "_x";
  EXPECT_TRUE(Term::readText(members)) << "100 members are accepted";
  EXPECT_NE(Term::readText(members + "_x").error.find("more than 100 members"), std::string::npos);

  const std::string deep = std::string(200, '(') + "x" + std::string(200, ')');
  EXPECT_TRUE(Term::readText(deep));
  const std::string tooDeep = std::string(201, '(') + "x" + std::string(201, ')');
  EXPECT_NE(Term::readText(tooDeep).error.find("deeper than 200"), std::string::npos);

  // Chains of powers, fractions and functions nest without brackets.
  std::string powers = "x";
  for (int i = 0; i < 2000; ++i) powers += "^x";
  EXPECT_NE(Term::readText(powers).error.find("nested too deeply"), std::string::npos);
  std::string functions;
  for (int i = 0; i < 1500; ++i) functions += "#sq";
  EXPECT_NE(Term::readText(functions + "x").error.find("nested too deeply"), std::string::npos);

  // A chain of fractions reads without brackets but is written with one per fraction: what
  // would be written deeper than the reader takes back is refused.
  std::string fractions = "x";
  for (int i = 0; i < 201; ++i) fractions += "/2";
  const ReadResult chain = Term::readText(fractions);
  ASSERT_TRUE(chain) << chain.error;
  EXPECT_TRUE(Term::readText(chain.term->termToText())) << "written with 200 brackets";
  EXPECT_NE(Term::readText(fractions + "/2").error.find("written, the brackets would be nested"),
            std::string::npos);

  // Long flat sums are not deep.
  std::string sum = "x^2";
  for (int i = 0; i < 2000; ++i) sum += "+x^2";
  EXPECT_TRUE(Term::readText(sum));
}

TEST(Reader, CountsPositionsInCharacters) {
  // π and ▯ are one character each, though several bytes.
  EXPECT_NE(Term::readText("π+▯+*").error.find("'*' at character 5"), std::string::npos);
}

TEST(Reader, ResolvesWithoutTheTrivialPass) {
  // Every level ends as a sum; the bare resolution keeps those sums.
  EXPECT_EQ(dump(*testing::resolveOnly("x")), "(+ v:x)");
  EXPECT_EQ(dump(*testing::resolveOnly("2*(x)")), "(+ (* i:2 (+ v:x)))");
  // Tokens without operands stay where they are instead of crashing.
  EXPECT_EQ(dump(*testing::resolveOnly("a,b)")), "(+ v:a <Sequence> v:b <BracketClose>)");
  EXPECT_EQ(dump(*testing::resolveOnly("*")), "(+ (*))");
  EXPECT_EQ(dump(*testing::resolveOnly("#sq")), "(+ (sq))");
  // An opening bracket without its closing one is dropped: an empty group,
  // and what follows stays on the bracket's level.
  EXPECT_EQ(dump(*testing::resolveOnly("2*(x+1")), "(+ (* i:2 (+)) v:x i:1)");
  EXPECT_EQ(dump(*testing::resolveOnly("((x)")), "(+ (+) (+ v:x))");
  // What the strict reader refuses, the bare resolution reads as it always did.
  EXPECT_EQ(dump(*testing::resolveOnly("#xy(2)")), "(+ (+ i:2))");
  EXPECT_EQ(dump(*testing::resolveOnly("ex")), "(+ v:e[x])");
  EXPECT_EQ(dump(*testing::resolveOnly("x'y")), "(+ v:x'')");
  // A stray UTF-8 lead byte does not swallow the bracket after it.
  EXPECT_EQ(dump(*testing::resolveOnly("(\xd1)")), "(+ (+ v:\xd1))");
}

TEST(SignedText, ReadsOnlyWhatTheWriterSigned) {
  TermPtr t = Term::textToTerm("x+1");
  const std::string signedText = t->termToSignedText(true);
  ASSERT_EQ(signedText.rfind("x+1__", 0), 0u);
  EXPECT_EQ(dump(*Term::signedTextToTerm(signedText, nullptr)), "(+ v:x i:1)");

  const struct {
    std::string text;
    const char* reason;
  } refused[] = {
      {"x+1__1", "check number"},
      {"x+1", "no check number"},
      {"__" + checkNumber(""), "no term"},
      {signedText + "__1", "more than one"},
      {"x+__" + checkNumber("x+"), "nothing on its right"},
  };
  for (const auto& r : refused) {
    ReadResult read = Term::readSignedText(r.text, nullptr);
    EXPECT_FALSE(read) << r.text;
    EXPECT_NE(read.error.find(r.reason), std::string::npos) << r.text << ": " << read.error;
  }
}

// A typed member of up to 10000 characters may be written longer (integers written out,
// brackets added); stored, it is a signed text and must read back all the same.
TEST(SignedText, WhatWasReadOnceReadsBackLongerThanTyped) {
  const auto sumOf = [](const std::string& chunk, size_t length = 10000) {
    std::string s = chunk;
    while (s.size() + chunk.size() + 1 <= length) s += "+" + chunk;
    return s;
  };
  std::string fractions = "1e11";
  for (int i = 0; i < 30; ++i) fractions += "/1e11";
  std::string roots = "#sq(8)";
  for (int i = 0; i < 30; ++i) roots += "/#sq(8)";
  const std::string typed[] = {sumOf(fractions), sumOf(roots),
                               "x=" + sumOf(fractions, 9990) + "_y=1"};
  for (const std::string& text : typed) {
    const ReadResult read = Term::readText(text);
    ASSERT_TRUE(read) << read.error;
    const std::string written = read.term->termToText();
    ASSERT_GT(written.size(), 10000u) << "the case must be written longer than typed";
    EXPECT_LT(written.size(), 40000u);
    EXPECT_NE(Term::readText(written).error.find("longer than 10000"), std::string::npos)
        << "a typed text keeps its bound";
    const std::string stored = read.term->termToSignedText(true);
    const ReadResult again = Term::readSignedText(stored, nullptr);
    ASSERT_TRUE(again) << again.error;
    EXPECT_EQ(again.term->termToText(), written);
    // Without the writer's check number the longer text is still refused.
    const ReadResult forged =
        Term::readSignedText(written + "__" + checkNumber(written + " "), nullptr);
    EXPECT_NE(forged.error.find("longer than 10000"), std::string::npos) << forged.error;
  }
}

TEST(SignedText, DuplicatesAreReadOnce) {
  std::unordered_set<std::string> seen;
  const std::string a = Term::textToTerm("a=b")->termToSignedText(true);
  const std::string b = Term::textToTerm("a=c")->termToSignedText(true);
  EXPECT_TRUE(Term::signedTextToTerm(a, &seen));
  EXPECT_TRUE(Term::signedTextToTerm(b, &seen));
  EXPECT_FALSE(Term::signedTextToTerm(a, &seen));
  EXPECT_TRUE(Term::signedTextToTerm(a, nullptr));
}

TEST(CheckNumber, IsStable) {
  // Stored documents carry these numbers; they must never change.
  EXPECT_EQ(checkNumber(""), "2166136261");
  EXPECT_EQ(checkNumber("x+1"), "47668143");
  EXPECT_EQ(checkNumber("π"), checkNumber("\xCF\x80"));
}

}  // namespace
}  // namespace quillo
