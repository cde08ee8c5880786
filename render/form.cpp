// The glyph table: parsing the resource and looking glyphs up.
#include "render/form.h"

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/io.h"

namespace quillo {

namespace {

struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

std::unordered_map<std::string, Form, KeyHash, std::equal_to<>>& table() {
  static std::unordered_map<std::string, Form, KeyHash, std::equal_to<>> forms;
  return forms;
}

// Set once a table was built; the first look-up before that loads the
// resource, so that tools and tests need no launch sequence.
bool& loaded() {
  static bool done = false;
  return done;
}

std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (size_t at = line.find('_'); at != std::string_view::npos; at = line.find('_', start)) {
    fields.push_back(line.substr(start, at - start));
    start = at + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

void addLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::vector<std::string_view> f = splitFields(line);
  if (f.size() != 5) return;
  const float versatz = std::strtof(std::string(f[3]).c_str(), nullptr);
  const float width = std::strtof(std::string(f[4]).c_str(), nullptr);
  Form form = Form::gen(std::string(f[0]), std::string(f[1]), std::string(f[2]), Form::kDesignSize,
                        versatz, Box::gen(Pkt(0, 0, 0, 0), Pkt(0, width, Form::kBoxHeight, 0)));
  table()[form.name] = form;
  table()[form.text] = form;
}

}  // namespace

Form Form::gen(std::string name, std::string text, std::string style, float size, float versatz,
               BoxPtr aBox) {
  Form f;
  f.name = std::move(name);
  f.text = std::move(text);
  f.style = std::move(style);
  f.size = size;
  f.versatz = versatz;
  f.box = std::move(aBox);
  return f;
}

bool Form::initFonts() {
  const std::vector<std::string> lines = IO::readParts("DATA_FONTS", "txt", "\n");
  if (lines.empty()) return false;
  table().clear();
  loaded() = true;
  for (const std::string& line : lines) addLine(line);
  return true;
}

void Form::initFontsFromText(std::string_view text) {
  table().clear();
  loaded() = true;
  size_t start = 0;
  for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', start)) {
    addLine(text.substr(start, at - start));
    start = at + 1;
  }
  addLine(text.substr(start));
}

const Form* Form::getForm(std::string_view key) {
  if (!loaded()) {
    loaded() = true;
    initFonts();
  }
  const auto& forms = table();
  const auto it = forms.find(key);
  return it == forms.end() ? nullptr : &it->second;
}

BoxPtr Form::getScaledBox(float k) const {
  const double half = box->height() / 2.0 * k;
  return Box::gen(Pkt(0, 0, -half, 0), Pkt(0, box->width() * k, half, 0));
}

}  // namespace quillo
