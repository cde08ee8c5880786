// Find, replace, escape and number formatting on UTF-8 texts. Positions and
// lengths count code points; -1 means that nothing was found.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillo {

// Out-of-range positions never fail: a search whose start is not inside the
// text finds nothing, and a range [from, to) is clamped so that
// 0 <= from <= to <= length (a `to` before `from` makes an empty range at
// `from`). An empty text to find is never found, so replacing it changes
// nothing. Case-insensitive comparison uses utf8::foldCase.
class TextUtils {
 public:
  TextUtils() = delete;

  // Position of the first character at or after start that is one of `set`.
  static int findCharOfSet(std::string_view text, std::string_view set, int start);
  // Position of the first occurrence of `find` at or after start.
  static int findString(std::string_view text, std::string_view find, int start,
                        bool caseSensitive);
  // findString, case-sensitive.
  static int findInString(std::string_view text, std::string_view find, int start);
  // The characters from `from` up to, not including, `to`.
  static std::string subStringFrom(std::string_view text, int from, int to);

  // Replaces every occurrence of `old` by `by`; each next search starts behind
  // the inserted text. Changes `text` and returns a copy of the result.
  static std::string replace(std::string& text, std::string_view old, std::string_view by,
                             bool caseSensitive);
  // As above, or only the first occurrence when `all` is false.
  static std::string replace(std::string& text, std::string_view old, std::string_view by, bool all,
                             bool caseSensitive);
  // Replaces the characters from `from` up to, not including, `to` by `by`.
  static std::string replace(std::string& text, int from, int to, std::string_view by);
  // Keeps replace(text, 0, 0, "x") from being read as a search for "".
  static std::string replace(std::string& text, int from, int to, const char* by) {
    return replace(text, from, to, std::string_view(by));
  }

  // Replaces the stretch from an occurrence of `startMarker` through the end
  // of the next `endMarker` behind it by `by`; once, or with `all` repeatedly,
  // each next search starting behind the inserted text. When the first start
  // marker is at position 0 nothing is replaced at all, and a start marker
  // without an end marker behind it is left alone.
  static std::string replaceFromString(std::string& text, std::string_view startMarker,
                                       std::string_view endMarker, std::string_view by, bool all,
                                       bool caseSensitive);

  // Escapes for HTML in place: "&", ">", "<", newline and tab.
  static std::string toHtml(std::string& text);
  // Removes in place every stretch from "<" through the next ">" behind it.
  static std::string removeTags(std::string& text);
  // The text without its last character; an empty text stays empty.
  static std::string removeLast(std::string_view text);
  // The value with 12 decimals and the trailing zeros removed; the decimal
  // point stays (5 gives "5."). Independent of the locale.
  static std::string getDecimalString(double value);

  // Percent-encoding of URL parts: every byte but the unreserved characters
  // (letters, digits, "-", ".", "_", "~") and the ASCII characters of `keep`.
  static std::string percentEncode(std::string_view text, std::string_view keep);
  // None when a "%" is not followed by two hexadecimal digits.
  static std::optional<std::string> percentDecode(std::string_view text);
};

}  // namespace quillo
