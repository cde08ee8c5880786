// UTF-8 decoding and encoding for the term texts.
#include "base/utf8.h"

namespace quillo::utf8 {

Unit decodeAt(std::string_view text, size_t offset) {
  if (offset >= text.size()) return {kReplacement, 0};
  const auto byteAt = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byteAt(offset);
  if (lead < 0x80) return {lead, 1};

  // The accepted range of the first continuation byte excludes overlong
  // forms, surrogates and values above U+10FFFF.
  size_t continuations = 0;
  char32_t value = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kReplacement, 1};
  }

  size_t size = 1;
  for (; size <= continuations; ++size) {
    if (offset + size >= text.size()) return {kReplacement, size};
    const unsigned char next = byteAt(offset + size);
    if (next < low || next > high) return {kReplacement, size};
    low = 0x80;
    high = 0xBF;
    value = (value << 6) | (next & 0x3F);
  }
  return {value, size};
}

std::u32string decode(std::string_view text) {
  std::u32string result;
  result.reserve(text.size());
  for (size_t offset = 0; offset < text.size();) {
    const Unit unit = decodeAt(text, offset);
    result.push_back(unit.codePoint);
    offset += unit.size;
  }
  return result;
}

void append(std::string& out, char32_t codePoint) {
  if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
    codePoint = kReplacement;
  }
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

std::string encode(std::u32string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char32_t codePoint : text) append(result, codePoint);
  return result;
}

std::string encode(char32_t codePoint) {
  std::string result;
  append(result, codePoint);
  return result;
}

size_t length(std::string_view text) {
  return codePointIndex(text, text.size());
}

size_t byteOffset(std::string_view text, size_t index) {
  size_t offset = 0;
  for (size_t i = 0; i < index && offset < text.size(); ++i) {
    offset += decodeAt(text, offset).size;
  }
  return offset;
}

size_t codePointIndex(std::string_view text, size_t offset) {
  size_t count = 0;
  for (size_t at = 0; at < offset && at < text.size(); ++count) {
    at += decodeAt(text, at).size;
  }
  return count;
}

size_t lastStart(std::string_view text) {
  if (text.empty()) return 0;
  const size_t end = text.size();
  // A byte that is not a continuation byte always begins a unit, and a unit
  // spans at most four bytes; if the unit of the nearest such byte stops short
  // of the end, the last byte stands alone.
  for (size_t back = 1; back <= 4 && back <= end; ++back) {
    const size_t at = end - back;
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
      return at + decodeAt(text, at).size == end ? at : end - 1;
    }
  }
  return end - 1;
}

char32_t foldCase(char32_t c) {
  if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 0x20 : c;
  if (c < 0x100) {
    // À..Þ without the multiplication sign; ß has no single-letter capital here.
    return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 0x20 : c;
  }
  if (c < 0x180) {
    if (c == 0x130) return U'i';  // İ
    if (c == 0x178) return 0xFF;  // Ÿ
    // Pairs start on even code points, except in the two stretches that are
    // shifted by the lone ĸ (U+0138) and ŉ (U+0149).
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    const bool evenUpper = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    if (oddUpper && c % 2 == 1) return c + 1;
    if (evenUpper && c % 2 == 0) return c + 1;
    return c;
  }
  switch (c) {
    case 0x386:
      return 0x3AC;
    case 0x388:
    case 0x389:
    case 0x38A:
      return c + 0x25;
    case 0x38C:
      return 0x3CC;
    case 0x38E:
    case 0x38F:
      return c + 0x3F;
    case 0x3C2:
      return 0x3C3;
    default:
      break;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  return c;
}

}  // namespace quillo::utf8
