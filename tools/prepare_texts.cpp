// Build step: prepares the localised dictionaries from the text sources.
// Usage: prepare_texts RESOURCE_DIR OUTPUT_DIR
// Reads RESOURCE_DIR/texts/DATA_MATH_TEXTS.xml and DATA_GUI_TEXTS.xml and
// writes FILE_DE_TEXTS.dict ... FILE_ES_TEXTS.dict into OUTPUT_DIR.
#include <iostream>

#include "storage/io.h"
#include "storage/texts.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: prepare_texts RESOURCE_DIR OUTPUT_DIR\n";
    return 2;
  }
  // What goes wrong is logged there as well, not in the user's data directory.
  quillo::IO::setLogDirectory(argv[2]);
  quillo::TextPreparation preparation;
  if (!preparation.initTexts(argv[1])) {
    std::cerr << "prepare_texts: cannot read the text sources in " << argv[1] << "/texts\n";
    return 1;
  }
  if (!preparation.saveTexts(argv[2])) {
    std::cerr << "prepare_texts: cannot write the dictionaries to " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
