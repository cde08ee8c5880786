// Fuzz entry for the tag scanner: any text is scanned by every reader, and each element it
// finds, written again, must read back as that same element.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "storage/io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quillo::IO;
  using quillo::Tag;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<Tag> tags = IO::readTags(text);
  const std::vector<std::string> contents = IO::readTagContents(text);
  quillo::fuzz::check(contents.size() == tags.size(), "contents and tags differ in number", text);
  for (size_t i = 0; i < tags.size(); ++i) {
    const Tag& tag = tags[i];
    quillo::fuzz::check(contents[i] == tag.content, "contents and tags differ", tag.description());
    // A filter keeps the elements of its name that the whole scan finds, in order.
    std::vector<Tag> expected;
    for (const Tag& t : tags) {
      if (t.name == tag.name) expected.push_back(t);
    }
    quillo::fuzz::check(IO::readTags(text, tag.name) == expected, "filtered scan differs",
                        tag.description());
    const std::string written = IO::genTag(tag.name, tag.content);
    const std::vector<Tag> again = IO::readTags(written);
    quillo::fuzz::check(again.size() == 1 && again.front() == tag,
                        "written element does not read back", written);
    quillo::fuzz::check(IO::readTag(written, tag.name) == tag.content,
                        "readTag misses a written element", written);
    IO::getContent(tags, tag.name);
    IO::getContent(tags, tag.name, "item");
  }
  IO::readTag(text, "model");
  IO::readTag(text, "");
  return 0;
}
