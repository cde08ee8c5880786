// The glyph table: parsing its lines and looking glyphs up.
#include "render/form.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace quillo {

namespace {

// Each '_' ends a field, so empty fields count: "a_b__0_5" gives "a", "b", "", "0" and "5". The
// views point into the caller's line and last no longer than its characters.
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

BoxPtr Form::getScaledBox(float k) const {
  const double half = box->height() / 2.0 * k;
  return Box::gen(Pkt(0, 0, -half, 0), Pkt(0, box->width() * k, half, 0));
}

void GlyphTable::addLine(std::string_view line) {
  // fromText() cuts at '\n' only, so a line with a CRLF end arrives with the '\r' still on its
  // last field.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::vector<std::string_view> f = splitFields(line);
  if (f.size() != 5) return;
  // strtof needs a terminated string, which a view into the line is not, hence the copies. A field
  // that is no number reads as 0.
  const float versatz = std::strtof(std::string(f[3]).c_str(), nullptr);
  const float width = std::strtof(std::string(f[4]).c_str(), nullptr);
  Form form = Form::gen(std::string(f[0]), std::string(f[1]), std::string(f[2]), Form::kDesignSize,
                        versatz, Box::gen(Pkt(0, 0, 0, 0), Pkt(0, width, Form::kBoxHeight, 0)));
  // Stored under both keys, so getForm() finds the glyph by either; assigning replaces what an
  // earlier line left there.
  forms_[form.name] = form;
  forms_[form.text] = form;
}

GlyphTable GlyphTable::fromText(std::string_view text) {
  GlyphTable table;
  size_t start = 0;
  for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', start)) {
    table.addLine(text.substr(start, at - start));
    start = at + 1;
  }
  // The rest after the last '\n' is a line too; when the text ends in '\n' it is empty and
  // addLine() drops it.
  table.addLine(text.substr(start));
  return table;
}

const GlyphTable& GlyphTable::shipped() {
  static const GlyphTable table = fromText(shippedGlyphText());
  return table;
}

const Form* GlyphTable::getForm(std::string_view key) const {
  // KeyHash and equal_to<> are transparent, so the view is looked up without building a
  // std::string.
  const auto it = forms_.find(key);
  return it == forms_.end() ? nullptr : &it->second;
}

}  // namespace quillo
