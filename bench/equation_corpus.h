// The equation worksheet of bench/equation_corpus.tsv: lines EQUATION<tab>KIND<tab>SOLUTIONS,
// "# " starting a comment (an equation never holds a space).
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace quillo::bench {

struct Equation {
  int line = 0;
  std::string text;
  std::string kind;
  std::string solutions;
};

// Lines without three columns are left out; the corpus test names them.
inline std::vector<Equation> readEquationCorpus(const std::string& path) {
  std::vector<Equation> equations;
  std::ifstream in(path);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.empty() || line.starts_with("# ")) continue;
    const size_t tab1 = line.find('\t');
    if (tab1 == std::string::npos) continue;
    const size_t tab2 = line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    equations.push_back({number, line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1),
                         line.substr(tab2 + 1)});
  }
  return equations;
}

}  // namespace quillo::bench
