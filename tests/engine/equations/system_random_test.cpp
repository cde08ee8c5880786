// Generated 2x2 and 3x3 systems: with one integer or fractional solution, dependent ones
// (a line of solutions) and contradictory ones. SOLVE_LIN_EQ_SYS must end each with the
// right values or the right code, and every member it leaves must hold at the solutions
// of the system it started from.
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "base/random.h"
#include "tests/engine/equations/system_check.h"
#include "tests/engine/rules/test_engine.h"
#include "tests/engine/term/term_dump.h"

namespace quillo {
namespace {

using testing::SystemExpectation;
using testing::SystemKind;
using testing::Values;
using testing::Verdict;

constexpr std::array<const char*, 3> kNames = {"x", "y", "z"};

using Row = std::vector<int64_t>;

int64_t nonZero(Random& r, int64_t from, int64_t to) {
  int64_t v = 0;
  while (v == 0) v = r.fromTo(from, to);
  return v;
}

// c/q written as the reader reads it: 7, -7/2.
std::string fraction(int64_t c, int64_t q) {
  const int64_t g = std::gcd(c, q);
  c /= g;
  q /= g;
  if (q < 0) {
    c = -c;
    q = -q;
  }
  return q == 1 ? std::to_string(c) : std::to_string(c) + "/" + std::to_string(q);
}

// a1*x+a2*y... = c/q; a zero coefficient leaves its summand out.
std::string equation(const Row& a, int64_t c, int64_t q) {
  std::string left;
  for (size_t j = 0; j < a.size(); ++j) {
    if (a[j] == 0) continue;
    if (a[j] < 0) {
      left += "-";
    } else if (!left.empty()) {
      left += "+";
    }
    if (a[j] != 1 && a[j] != -1) left += std::to_string(a[j] < 0 ? -a[j] : a[j]) + "*";
    left += kNames[j];
  }
  return (left.empty() ? "0" : left) + "=" + fraction(c, q);
}

int64_t dot(const Row& a, const Row& s) {
  int64_t d = 0;
  for (size_t j = 0; j < a.size(); ++j) d += a[j] * s[j];
  return d;
}

int64_t det(const std::vector<Row>& m) {
  if (m.size() == 2) return m[0][0] * m[1][1] - m[0][1] * m[1][0];
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Row randomRow(Random& r, size_t n) {
  Row a(n);
  for (int64_t& v : a) v = r.fromTo(-6, 7);
  return a;
}

struct Generated {
  std::string text;
  SystemExpectation expected;
};

std::string join(const std::vector<std::string>& members) {
  std::string text;
  for (const std::string& m : members) text += (text.empty() ? "" : "_") + m;
  return text;
}

Values valuesOf(const Row& p, int64_t q) {
  Values v;
  for (size_t j = 0; j < p.size(); ++j) v[kNames[j]] = static_cast<double>(p[j]) / q;
  return v;
}

// One solution p/q (q = 1: integers).
Generated unique(Random& r, size_t n, int64_t q) {
  std::vector<Row> m;
  do {
    m.clear();
    for (size_t i = 0; i < n; ++i) m.push_back(randomRow(r, n));
  } while (det(m) == 0);
  Row p(n);
  for (int64_t& v : p) v = r.fromTo(-9, 10);
  std::vector<std::string> members;
  for (const Row& a : m) members.push_back(equation(a, dot(a, p), q));
  return {join(members), {SystemKind::Unique, {valuesOf(p, q)}}};
}

bool everyVariableAppears(const std::vector<Row>& rows) {
  for (size_t j = 0; j < rows.front().size(); ++j)
    if (std::all_of(rows.begin(), rows.end(), [j](const Row& a) { return a[j] == 0; }))
      return false;
  return true;
}

// Rows orthogonal to a direction d: the solutions are the line s + t*d. With
// `shift` the last right side misses by it: no solution at all. Nothing when
// some variable is in no row (it would be no unknown of the system).
Generated singularTry(Random& r, size_t n, int64_t shift) {
  Row s(n);
  Row d(n);
  for (int64_t& v : s) v = r.fromTo(-5, 6);
  do {
    for (int64_t& v : d) v = r.fromTo(-3, 4);
  } while (std::all_of(d.begin(), d.end(), [](int64_t v) { return v == 0; }));
  std::vector<Row> rows;
  if (n == 2) {
    const Row u = {d[1], -d[0]};
    for (int i = 0; i < 2; ++i) {
      const int64_t k = nonZero(r, -3, 4);
      rows.push_back({k * u[0], k * u[1]});
    }
  } else {
    // two independent rows across d (cross products with unit vectors), and
    // a combination of them
    std::vector<Row> across;
    for (size_t e = 0; e < 3 && across.size() < 2; ++e) {
      Row unit(3, 0);
      unit[e] = 1;
      const Row c = {d[1] * unit[2] - d[2] * unit[1], d[2] * unit[0] - d[0] * unit[2],
                     d[0] * unit[1] - d[1] * unit[0]};
      if (std::all_of(c.begin(), c.end(), [](int64_t v) { return v == 0; })) continue;
      if (across.size() == 1) {
        const Row& a = across[0];
        const Row x = {a[1] * c[2] - a[2] * c[1], a[2] * c[0] - a[0] * c[2],
                       a[0] * c[1] - a[1] * c[0]};
        if (std::all_of(x.begin(), x.end(), [](int64_t v) { return v == 0; })) continue;
      }
      across.push_back(c);
    }
    const int64_t k1 = nonZero(r, -2, 3);
    const int64_t k2 = nonZero(r, -2, 3);
    rows = {across[0],
            across[1],
            {k1 * across[0][0] + k2 * across[1][0], k1 * across[0][1] + k2 * across[1][1],
             k1 * across[0][2] + k2 * across[1][2]}};
  }
  if (!everyVariableAppears(rows)) return {};
  std::vector<std::string> members;
  for (size_t i = 0; i < rows.size(); ++i)
    members.push_back(equation(rows[i], dot(rows[i], s) + (i + 1 == rows.size() ? shift : 0), 1));
  if (shift != 0) return {join(members), {SystemKind::Contradictory, {}}};
  Row s2 = s;
  Row s3 = s;
  for (size_t j = 0; j < n; ++j) {
    s2[j] += d[j];
    s3[j] -= 2 * d[j];
  }
  return {join(members),
          {SystemKind::Dependent, {valuesOf(s, 1), valuesOf(s2, 1), valuesOf(s3, 1)}}};
}

Generated singular(Random& r, size_t n, int64_t shift) {
  for (;;) {
    Generated g = singularTry(r, n, shift);
    if (!g.text.empty()) return g;
  }
}

TEST(SystemRandom, EverySystemEndsWithItsValuesOrItsCode) {
  Random random(15);
  int wrong = 0;
  for (int i = 0; i < 300; ++i) {
    const size_t n = i % 2 == 0 ? 2 : 3;
    Generated g;
    switch (i / 2 % 5) {
      case 0:
        g = unique(random, n, 1);
        break;
      case 1:
        g = unique(random, n, nonZero(random, 2, 7));
        break;
      case 2:
        g = singular(random, n, 0);
        break;
      case 3:
        g = singular(random, n, nonZero(random, -3, 4));
        break;
      default:
        g = unique(random, n, 1);
        break;
    }
    testing::TestEngine te("x", static_cast<uint32_t>(i));
    const testing::SystemRun run = testing::solveSystem(te.engine, testing::read(g.text.c_str()));
    ASSERT_TRUE(run.result) << g.text;
    const testing::SystemJudgement j = testing::judgeSystem(*run.result, g.expected);
    EXPECT_EQ(j.verdict, Verdict::Solved)
        << g.text << " -> " << run.result->termToText() << ": " << j.why;
    EXPECT_EQ(run.bugs, 0u) << g.text;
    EXPECT_FALSE(run.timedOut) << g.text;
    if (j.verdict != Verdict::Solved && ++wrong > 10) break;
  }
}

}  // namespace
}  // namespace quillo
