// The JSON form of a plot (plot_json.h).
#include "engine/analysis/plot_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quillo {

namespace {

// Builds the JSON text by appending to one string that plotToJson creates and hands to the helpers
// by reference. Control runs from the whole plot down to its points, and each number passes
// through appendNumber, except integers, which go through std::to_string. Commas are written
// before an element whose index is above 0, so empty lists come out as []. The type table is
// shared by pktTypeKeys and, through it, by pktShownKeys and the point writer.
struct TypeKey {
  int32_t flag;
  const char* key;
};

// The row order fixes the order of the keys in the output, whatever the bit values are.
constexpr TypeKey kTypeKeys[] = {
    {Pkt::kYAxis, "Y_AXIS"},
    {Pkt::kRoot, "ROOT"},
    {Pkt::kMax, "MAX"},
    {Pkt::kMin, "MIN"},
    {Pkt::kInflex, "INFLEXION"},
    {Pkt::kAsympt, "ASYMPTOTE"},
    {Pkt::kInters, "INTERSECTION"},
    {Pkt::kStart, "GAP_START"},
    {Pkt::kEnd, "GAP_END"},
};

// JSON has no literal for NaN or infinity, hence null. std::to_chars ignores the locale and writes
// the shortest digits that read back to the same double, so 0.1 stays 0.1.
void appendNumber(std::string& out, double v) {
  if (!std::isfinite(v) || v == kErrorValue) {
    out += "null";
    return;
  }
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, ec == std::errc() ? end : buffer);
}

void appendText(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buffer[8];
      const int n = std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out.append(buffer, static_cast<size_t>(n));
    } else {
      out += c;
    }
  }
  out += '"';
}

// A missing corner is written as 0, 0 rather than null.
void appendCorner(std::string& out, const char* name, const PktPtr& p) {
  out += '"';
  out += name;
  out += "\":{\"x\":";
  appendNumber(out, p ? p->x : 0);
  out += ",\"y\":";
  appendNumber(out, p ? p->y : 0);
  out += '}';
}

void appendPkt(std::string& out, const Pkt& p) {
  out += "{\"x\":";
  appendNumber(out, p.x);
  out += ",\"y\":";
  if (pktHasY(p)) {
    appendNumber(out, p.y);
  } else {
    out += "null";
  }
  out += ",\"yD1\":";
  appendNumber(out, p.yD1);
  out += ",\"types\":";
  out += std::to_string(p.types);
  // These are the keys of all set types, not the filtered ones of pktShownKeys; without a match
  // the field is left out.
  const std::vector<const char*> keys = pktTypeKeys(p.types);
  if (!keys.empty()) {
    out += ",\"keys\":[";
    for (size_t k = 0; k < keys.size(); ++k) {
      if (k > 0) out += ',';
      out += '"';
      out += keys[k];
      out += '"';
    }
    out += ']';
  }
  out += '}';
}

}  // namespace

std::vector<const char*> pktTypeKeys(int32_t types) {
  std::vector<const char*> keys;
  for (const TypeKey& k : kTypeKeys)
    if ((types & k.flag) != 0) keys.push_back(k.key);
  return keys;
}

bool pktHasY(const Pkt& p) {
  return !p.isPktType(Pkt::kAsympt) && p.y != kErrorValue;
}

std::vector<const char*> pktShownKeys(const Pkt& p) {
  constexpr int32_t kWithoutY = Pkt::kAsympt | Pkt::kStart | Pkt::kEnd;
  // A point without y that carries kYAxis and kAsympt yields only ASYMPTOTE.
  return pktTypeKeys(pktHasY(p) ? p.types : p.types & kWithoutY);
}

// The box and the listed points are dereferenced unchecked, so they must not be null.
std::string plotToJson(const Plot& plot) {
  std::string out = "{\"box\":{";
  appendCorner(out, "von", plot.box->von);
  out += ',';
  appendCorner(out, "nach", plot.box->nach);
  out += "},\"xFactor\":";
  appendNumber(out, plot.xFactor);
  out += ",\"yFactor\":";
  appendNumber(out, plot.yFactor);
  out += ",\"fast\":";
  out += plot.fast ? "true" : "false";
  out += ",\"functions\":[";
  for (size_t f = 0; f < plot.functionList.size(); ++f) {
    const PlotFunction& function = plot.functionList[f];
    if (f > 0) out += ',';
    out += "{\"text\":";
    appendText(out, function.text);
    out += ",\"type\":" + std::to_string(function.type);
    out += ",\"grade\":" + std::to_string(function.grade) + "}";
  }
  out += "],\"specialPoints\":[";
  for (size_t i = 0; i < plot.specialPktList.size(); ++i) {
    if (i > 0) out += ',';
    appendPkt(out, *plot.specialPktList[i]);
  }
  out += "],\"graphs\":[";
  for (size_t g = 0; g < plot.graphList.size(); ++g) {
    if (g > 0) out += ',';
    // The last graph holds the intersections when several functions are drawn.
    const bool intersections = plot.functionList.size() > 1 && g + 1 == plot.graphList.size();
    out += "{\"intersections\":";
    // With two functions and three graphs, only g = 2 gets true; with one function, none does.
    out += intersections ? "true" : "false";
    out += ",\"points\":[";
    for (size_t i = 0; i < plot.graphList[g].size(); ++i) {
      if (i > 0) out += ',';
      appendPkt(out, *plot.graphList[g][i]);
    }
    out += "]}";
  }
  out += "]}";
  return out;
}

}  // namespace quillo
