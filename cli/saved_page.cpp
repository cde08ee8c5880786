// Fonts written into a saved page.
#include "cli/saved_page.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>

namespace quillo::cli {

namespace {

// Copies a page and puts the bytes of each font it names in place of the reference, as a base64
// data address. withEmbeddedFonts goes through the page once from left to right: plainName decides
// whether a name may be read, readFile and mediaType give the content and its type, and base64
// encodes it. A reference whose name is refused or whose file cannot be opened is copied
// unchanged.
constexpr std::string_view kStart = "url('fonts/";

// Only names of the folder itself: a page never reaches above it.
bool plainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A name can hold a lone quote, since the caller ends it only at the pair "')"; such a name is
  // refused too.
  return name.find_first_of("/\\'") == std::string_view::npos;
}

// An empty file gives an empty string, not nullopt, so it is still embedded.
std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string_view mediaType(std::string_view name) {
  if (name.ends_with(".otf")) return "font/otf";
  if (name.ends_with(".ttf")) return "font/ttf";
  if (name.ends_with(".woff2")) return "font/woff2";
  if (name.ends_with(".woff")) return "font/woff";
  return "application/octet-stream";
}

}  // namespace

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four digits for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size() - 2 would wrap around for fewer than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // Without the cast to uint8_t a negative char would be sign-extended and spoil the higher
    // bits.
    const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 |
                       static_cast<uint8_t>(bytes[i + 1]) << 8 | static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += kDigits[v >> 6 & 63];
    out += kDigits[v & 63];
  }
  // One byte is left over: "M" (77) becomes "TQ==".
  if (i + 1 == bytes.size()) {
    const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1])
                                                                  << 8;
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += kDigits[v >> 6 & 63];
    out += '=';
  }
  return out;
}

std::string withEmbeddedFonts(std::string_view page, const std::filesystem::path& fontsDir) {
  std::string out;
  out.reserve(page.size());
  size_t at = 0;
  while (true) {
    const size_t start = page.find(kStart, at);
    if (start == std::string_view::npos) break;
    const size_t nameStart = start + kStart.size();
    const size_t end = page.find("')", nameStart);
    // With no closing "')" the rest, from this reference on, is copied as it is after the loop.
    if (end == std::string_view::npos) break;
    const std::string_view name = page.substr(nameStart, end - nameStart);
    const std::optional<std::string> bytes =
        plainName(name) ? readFile(fontsDir / std::string(name)) : std::nullopt;
    out += page.substr(at, start - at);
    if (bytes) {
      out += "url('data:";
      out += mediaType(name);
      out += ";base64,";
      out += base64(*bytes);
      out += "')";
    } else {
      out += page.substr(start, end + 2 - start);
    }
    // Goes on behind the reference in the source page, so embedded data is never searched.
    at = end + 2;
  }
  out += page.substr(at);
  return out;
}

}  // namespace quillo::cli
