// `quillo keys`: key codes through a fresh input line editor, the lines it prints and its
// usage errors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "tests/cli/cli_run.h"

namespace quillo {
namespace {

class KeysCommand : public FreshProcess {};

// Every code of the key table, written out here so that a code missing from the command's
// list shows up as well.
std::vector<int> keyTable() {
  std::vector<int> codes = {100, 101, 102, 103, 104, 120, 121, 122, 200, 209, 210, 211, 219,
                            220, 221, 222, 359, 360, 420, 510, 511, 520, 521, 600, 601};
  for (int c = 300; c <= 325; ++c) codes.push_back(c);
  for (int c = 400; c <= 409; ++c) codes.push_back(c);
  // The command's list is compared as one exact string in ascending order, so the single codes and
  // the two runs have to be merged.
  std::sort(codes.begin(), codes.end());
  return codes;
}

// Writes the expected list as the command prints it, with commas between the codes and none at the
// end.
std::string enabledExcept(const std::set<int>& disabled) {
  std::string line;
  for (int code : keyTable()) {
    if (disabled.count(code)) continue;
    if (!line.empty()) line += ',';
    line += std::to_string(code);
  }
  return line;
}

// Takes the set by value and returns it enlarged, so calls can be nested to join several runs of
// codes.
std::set<int> range(int from, int to, std::set<int> more = {}) {
  for (int c = from; c <= to; ++c) more.insert(c);
  return more;
}

// Disabled right after a function token: digits, point, letters and operators; ")" with no
// term before it and "=" away from the end.
std::set<int> afterFunction() {
  std::set<int> s = range(400, 409, range(300, 325, range(100, 104)));
  s.insert({420, 359, 360, 121, 122});
  return s;
}

// One run of the command: the codes typed, then what each printed line should hold. The disabled
// codes are listed because they are the shorter side; the printed line has the enabled ones.
struct KeysCase {
  const char* name;
  const char* codes;  // separated by spaces
  const char* row;
  int cursor;
  const char* brackets;
  std::set<int> disabled;
  const char* term;
};

TEST_F(KeysCommand, PrintsTheLineAfterTheKeys) {
  // 101, the minus, is missing here on purpose: a second minus stays possible and opens a bracket,
  // so 101 101 gives -(-▯.
  const std::set<int> leadingMinus = {100, 102, 103, 104, 121, 122};
  // The cursor counts tokens, not characters: #si(x puts it at 3, and 100000000 at 1. The term
  // line evens out the brackets of the row, so #si(x is read as #si(x) and 2+3) as 2+3. A key that
  // is disabled at that moment changes nothing, as the second point in 1.0 shows.
  const KeysCase cases[] = {
      {"sum", "402 100 403", "2+3", 3, "0 0 0 0", {521}, "2+3"},
      {"sine", "220 323", "#si(x", 3, "0 0 0 1", {521}, "#si(x)"},
      {"minus after operator", "402 102 101", "2*(-▯", 4, "0 0 0 1", leadingMinus, "2*(-▯)"},
      {"minus twice", "101 101", "-(-▯", 3, "0 0 0 1", leadingMinus, "-(-▯)"},
      {"cursor after leading minus", "101 520", "-▯", 1, "0 0 0 0", leadingMinus, "-▯"},
      {"only digit deleted", "402 510", "▯", 1, "0 0 0 0", {510, 521}, "▯"},
      {"empty row", "999", "", 0, "0 0 0 0", {121, 510, 520, 521}, "▯"},
      {"cleared", "323 100 511", "", 0, "0 0 0 0", {121, 510, 520, 521}, "▯"},
      {"after function", "220 520 520", "#si(▯", 1, "0 0 0 1", afterFunction(), "#si(▯)"},
      {"close without open", "402 100 403 121", "2+3)", 4, "1 0 0 0", {521}, "2+3"},
      {"brackets round equal", "120 323 122 402 121", "(x=2)", 5, "0 1 1 0", {122, 521}, "x=2"},
      {"ninth digit", "401 400 400 400 400 400 400 400 400", "100000000", 1, "0 0 0 0",
       range(400, 409, {521}), "100000000"},
      {"point typed", "401 420", "1.", 1, "0 0 0 0", {420, 521}, "1."},
      {"disabled second point", "401 420 400 420", "1.0", 1, "0 0 0 0", {420, 521}, "1.0"},
      {"unknown codes ignored", "-1 2147483647 -2147483648 402", "2", 1, "0 0 0 0", {521}, "2"},
  };
  for (const KeysCase& c : cases) {
    std::vector<std::string> args = {"keys"};
    std::istringstream codes(c.codes);
    for (std::string code; codes >> code;) args.push_back(code);
    const CliRun r = invoke(args);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.err, "") << c.name;
    EXPECT_EQ(r.out, std::string("row: ") + c.row + "\n" + "cursor: " + std::to_string(c.cursor) +
                         "\n" + "brackets: " + c.brackets + "\n" +
                         "enabled: " + enabledExcept(c.disabled) + "\n" + "term: " + c.term + "\n")
        << c.name;
  }
}

TEST_F(KeysCommand, LeavesTheDocumentsAlone) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quillo-keys-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const CliRun r = invoke({"--data-dir", dir.string(), "keys", "402", "100", "403"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

TEST_F(KeysCommand, RefusesWhatIsNotAKeyCode) {
  // 2147483648 and -2147483649 lie one outside the range of a 32-bit int and are refused, whereas
  // the limits themselves are accepted above and ignored as unknown codes. A minus sign is
  // allowed, a plus sign is not.
  const std::vector<std::vector<std::string>> cases = {
      {"keys"},
      {"keys", "abc"},
      {"keys", "12x"},
      {"keys", "402", "--foo"},
      {"keys", "2147483648"},
      {"keys", "-2147483649"},
      {"keys", "402", ""},
      {"keys", "1.5"},
      {"keys", "+1"},
  };
  for (const auto& args : cases) {
    const CliRun r = invoke(args);
    const std::string last = args.back();
    EXPECT_EQ(r.status, 2) << last;
    EXPECT_EQ(r.out, "") << last;
    EXPECT_NE(r.err.find("usage: quillo"), std::string::npos) << last;
  }
}

}  // namespace
}  // namespace quillo
