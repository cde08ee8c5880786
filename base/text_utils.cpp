// Find, replace, escape and number formatting on UTF-8 texts.
#include "base/text_utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/utf8.h"

namespace quillo {

namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

// The code points of a text together with the byte at which each begins, so
// that unchanged stretches are copied byte for byte (malformed bytes survive).
struct Chars {
  std::u32string points;
  std::vector<size_t> offsets;  // one more entry than points: the text's size

  explicit Chars(std::string_view text) {
    points.reserve(text.size());
    offsets.reserve(text.size() + 1);
    for (size_t at = 0; at < text.size();) {
      const utf8::Unit unit = utf8::decodeAt(text, at);
      points.push_back(unit.codePoint);
      offsets.push_back(at);
      at += unit.size;
    }
    offsets.push_back(text.size());
  }

  size_t size() const { return points.size(); }
};

bool sameChar(char32_t a, char32_t b, bool caseSensitive) {
  return a == b || (!caseSensitive && utf8::foldCase(a) == utf8::foldCase(b));
}

size_t findFrom(std::u32string_view text, std::u32string_view what, size_t start,
                bool caseSensitive) {
  if (what.empty() || start >= text.size() || what.size() > text.size()) return kNone;
  for (size_t at = start; at + what.size() <= text.size(); ++at) {
    size_t matched = 0;
    while (matched < what.size() && sameChar(text[at + matched], what[matched], caseSensitive)) {
      ++matched;
    }
    if (matched == what.size()) return at;
  }
  return kNone;
}

// Clamps a character range to 0 <= from <= to <= size.
void clampRange(int& from, int& to, size_t size) {
  const int length = static_cast<int>(std::min<size_t>(size, std::numeric_limits<int>::max()));
  from = std::clamp(from, 0, length);
  to = std::clamp(to, from, length);
}

int toPosition(size_t at) {
  return at == kNone ? -1 : static_cast<int>(at);
}

}  // namespace

int TextUtils::findCharOfSet(std::string_view text, std::string_view set, int start) {
  if (start < 0) return -1;
  const std::u32string members = utf8::decode(set);
  size_t at = utf8::byteOffset(text, static_cast<size_t>(start));
  for (int position = start; at < text.size(); ++position) {
    const utf8::Unit unit = utf8::decodeAt(text, at);
    if (members.find(unit.codePoint) != std::u32string::npos) return position;
    at += unit.size;
  }
  return -1;
}

int TextUtils::findString(std::string_view text, std::string_view find, int start,
                          bool caseSensitive) {
  if (start < 0) return -1;
  return toPosition(
      findFrom(utf8::decode(text), utf8::decode(find), static_cast<size_t>(start), caseSensitive));
}

int TextUtils::findInString(std::string_view text, std::string_view find, int start) {
  return findString(text, find, start, true);
}

std::string TextUtils::subStringFrom(std::string_view text, int from, int to) {
  const Chars chars(text);
  clampRange(from, to, chars.size());
  const size_t begin = chars.offsets[from];
  return std::string(text.substr(begin, chars.offsets[to] - begin));
}

std::string TextUtils::replace(std::string& text, std::string_view old, std::string_view by,
                               bool caseSensitive) {
  return replace(text, old, by, true, caseSensitive);
}

std::string TextUtils::replace(std::string& text, std::string_view old, std::string_view by,
                               bool all, bool caseSensitive) {
  const Chars chars(text);
  const std::u32string what = utf8::decode(old);
  std::string result;
  size_t copied = 0;  // characters of the original already in result
  // Searching behind the inserted text is searching the original behind the
  // replaced occurrence, so one pass over the original suffices.
  for (size_t at = findFrom(chars.points, what, 0, caseSensitive); at != kNone;
       at = findFrom(chars.points, what, copied, caseSensitive)) {
    result.append(text, chars.offsets[copied], chars.offsets[at] - chars.offsets[copied]);
    result.append(by);
    copied = at + what.size();
    if (!all) break;
  }
  if (copied == 0) return text;
  result.append(text, chars.offsets[copied]);
  text = std::move(result);
  return text;
}

std::string TextUtils::replace(std::string& text, int from, int to, std::string_view by) {
  const Chars chars(text);
  clampRange(from, to, chars.size());
  const size_t begin = chars.offsets[from];
  text.replace(begin, chars.offsets[to] - begin, by);
  return text;
}

std::string TextUtils::replaceFromString(std::string& text, std::string_view startMarker,
                                         std::string_view endMarker, std::string_view by, bool all,
                                         bool caseSensitive) {
  const Chars chars(text);
  const std::u32string opening = utf8::decode(startMarker);
  const std::u32string closing = utf8::decode(endMarker);
  size_t at = findFrom(chars.points, opening, 0, caseSensitive);
  // A first start marker at the very beginning counts as none.
  if (at == 0 || at == kNone) return text;

  std::string result;
  size_t copied = 0;
  while (at != kNone) {
    const size_t end = findFrom(chars.points, closing, at + opening.size(), caseSensitive);
    // No later start marker can have an end marker behind it either.
    if (end == kNone) break;
    result.append(text, chars.offsets[copied], chars.offsets[at] - chars.offsets[copied]);
    result.append(by);
    copied = end + closing.size();
    if (!all) break;
    at = findFrom(chars.points, opening, copied, caseSensitive);
  }
  if (copied == 0) return text;
  result.append(text, chars.offsets[copied]);
  text = std::move(result);
  return text;
}

std::string TextUtils::toHtml(std::string& text) {
  // One pass gives the same text as replacing "&" first and then the others:
  // no replacement brings back a character handled before it.
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        result += "&#38;";
        break;
      case '>':
        result += "&#62;";
        break;
      case '<':
        result += "&#60;";
        break;
      case '\n':
        result += "<br/>";
        break;
      case '\t':
        result += "&nbsp;&nbsp;&nbsp;";
        break;
      default:
        result += c;
        break;
    }
  }
  text = std::move(result);
  return text;
}

std::string TextUtils::removeTags(std::string& text) {
  // Bytes suffice: "<" and ">" never occur inside a multi-byte sequence.
  std::string result;
  result.reserve(text.size());
  size_t copied = 0;
  while (copied < text.size()) {
    const size_t open = text.find('<', copied);
    if (open == std::string::npos) break;
    const size_t close = text.find('>', open + 1);
    if (close == std::string::npos) break;
    result.append(text, copied, open - copied);
    copied = close + 1;
  }
  result.append(text, std::min(copied, text.size()));
  text = std::move(result);
  return text;
}

std::string TextUtils::removeLast(std::string_view text) {
  return std::string(text.substr(0, utf8::lastStart(text)));
}

namespace {

// Below 1000 the double nearest to a whole count of millionths is written with 12 places
// as that count: its rounding error stays far under the 12th place. The numerical checks
// put such values in for every variable of every change, so they skip the conversion.
bool writeMillionths(double value, std::string& out) {
  if (std::signbit(value) || !(value < 1000)) return false;
  const double scaled = value * 1e6;
  if (!(scaled < 9e15)) return false;
  const auto count = static_cast<int64_t>(std::llround(scaled));
  if (static_cast<double>(count) / 1e6 != value) return false;
  out = std::to_string(count / 1000000);
  out += '.';
  int64_t fraction = count % 1000000;
  if (fraction == 0) return true;
  char digits[6];
  for (int i = 5; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  int length = 6;
  while (digits[length - 1] == '0') --length;
  out.append(digits, static_cast<size_t>(length));
  return true;
}

}  // namespace

std::string TextUtils::getDecimalString(double value) {
  if (std::string text; writeMillionths(value, text)) return text;
  // Fixed notation of the largest double with 12 decimals, sign included,
  // needs 309 + 1 + 12 + 1 characters.
  char buffer[340];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 12);
  if (written.ec != std::errc()) return {};
  std::string result(buffer, written.ptr);
  // inf and nan carry no decimal point and keep their text.
  if (result.find('.') != std::string::npos) {
    result.erase(result.find_last_not_of('0') + 1);
  }
  return result;
}

std::string TextUtils::percentEncode(std::string_view text, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                            c == '~';
    if (unreserved || (byte < 0x80 && keep.find(c) != std::string_view::npos)) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

std::optional<std::string> TextUtils::percentDecode(std::string_view text) {
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex(text[i + 1]);
    const int low = hex(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace quillo
