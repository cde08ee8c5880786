// Fuzz entry for the text reader: any input is read, cleaned, written back and
// read again. Nothing may crash, whatever the reader accepts, the writer's
// text must read back to the same text, and the direct reader agrees with the
// reading by tokens and passes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/term/reader_internal.h"
#include "engine/term/term.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quillo::Term;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quillo::ReadResult read = Term::readText(text);
  Term::textToExpression(text)->expressionToTerm();
  const quillo::ReadResult reference = quillo::reader::readByPasses(text);
  if (read.error != reference.error || !read != !reference ||
      (read && read.term->description() != reference.term->description())) {
    std::fprintf(stderr, "the readers differ: '%s' / '%s'\n", read.error.c_str(),
                 reference.error.c_str());
    std::abort();
  }
  if (!read) return 0;
  // As stored: a signed text, which may be longer than a typed one.
  const std::string written = read.term->termToText();
  quillo::ReadResult again = Term::readSignedText(read.term->termToSignedText(true), nullptr);
  if (!again || again.term->termToText() != written) {
    std::fprintf(stderr, "written text does not read back: '%s'\n", written.c_str());
    std::abort();
  }
  read.term->termToExpression(nullptr);
  read.term->description();
  return 0;
}
