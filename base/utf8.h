// UTF-8 decoding and encoding for the term texts, which count characters as
// Unicode code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillo::utf8 {

inline constexpr char32_t kReplacement = U'\uFFFD';

// One code point read from a text and the bytes it spans.
struct Unit {
  char32_t codePoint = kReplacement;
  size_t size = 0;
};

// Reads the code point that starts at byte `offset`. A malformed sequence
// (stray continuation byte, overlong form, surrogate, truncated sequence,
// value above U+10FFFF) reads as U+FFFD spanning the lead byte and the
// continuation bytes that were still acceptable, so every byte belongs to
// exactly one unit. At or past the end the size is 0.
Unit decodeAt(std::string_view text, size_t offset);

std::u32string decode(std::string_view text);

// Surrogates and values above U+10FFFF are written as U+FFFD.
std::string encode(std::u32string_view text);
std::string encode(char32_t codePoint);
void append(std::string& out, char32_t codePoint);

// Number of code points; malformed bytes count as decodeAt reads them.
size_t length(std::string_view text);

// Byte offset at which code point `index` starts; text.size() when the text
// has no more than `index` code points.
size_t byteOffset(std::string_view text, size_t index);

// Number of code points that start before byte `offset` (clamped to the text).
size_t codePointIndex(std::string_view text, size_t offset);

// Byte offset of the last code point; 0 for an empty text.
size_t lastStart(std::string_view text);

// Maps upper case to lower case for ASCII, Latin-1 Supplement, Latin
// Extended-A and Greek (U+0386 to U+03AB); final sigma folds to sigma so that
// Greek words compare equal. Everything else, ß included, is returned as is.
char32_t foldCase(char32_t codePoint);

}  // namespace quillo::utf8
