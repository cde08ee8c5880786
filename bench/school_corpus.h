// The school worksheet of bench/school_corpus.tsv: lines TEXT<tab>TEACHER_FORM<tab>KIND,
// "# " starting a comment (a term never holds a space).
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace quillo::bench {

struct Exercise {
  std::string text;
  std::string teacher;
  std::string kind;
};

// Lines without three columns are left out; the corpus test names them.
inline std::vector<Exercise> readSchoolCorpus(const std::string& path) {
  std::vector<Exercise> exercises;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.starts_with("# ")) continue;
    const size_t tab1 = line.find('\t');
    if (tab1 == std::string::npos) continue;
    const size_t tab2 = line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    exercises.push_back(
        {line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)});
  }
  return exercises;
}

}  // namespace quillo::bench
