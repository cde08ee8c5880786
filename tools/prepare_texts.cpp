// Build step: prepares the localised dictionaries from the text sources.
// Usage: prepare_texts RESOURCE_DIR OUTPUT_DIR
// Reads RESOURCE_DIR/texts/DATA_MATH_TEXTS.xml and DATA_GUI_TEXTS.xml and
// writes FILE_DE_TEXTS.dict ... FILE_ES_TEXTS.dict into OUTPUT_DIR.
#include <iostream>

#include "storage/paths.h"
#include "storage/texts.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: prepare_texts RESOURCE_DIR OUTPUT_DIR\n";
    return 2;
  }
  quillo::Paths::setResourceDirectory(argv[1]);
  quillo::Paths::setDocumentsDirectory(argv[2]);
  if (!quillo::Text::initTexts()) {
    std::cerr << "prepare_texts: cannot read the text sources in " << argv[1] << "/texts\n";
    return 1;
  }
  if (!quillo::Text::saveTexts()) {
    std::cerr << "prepare_texts: cannot write the dictionaries to " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
