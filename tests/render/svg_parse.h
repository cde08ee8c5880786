// Test helper: parses produced SVG/HTML with libxml2 (proving it is
// well-formed XML) and lists its elements with attributes and text.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <string>
#include <vector>

namespace quillo::test {

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
  std::string attr(const std::string& key) const {
    const auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
  }
  // A declaration of the style attribute, "fill" → "#000000".
  std::string style(const std::string& key) const {
    const std::string s = attr("style");
    const size_t at = s.find(key + ":");
    if (at == std::string::npos) return {};
    const size_t start = at + key.size() + 1;
    const size_t end = s.find(';', start);
    std::string v = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!v.empty() && v.front() == ' ') v.erase(v.begin());
    return v;
  }
  int intAttr(const std::string& key) const { return std::stoi(attr(key)); }
};

struct Parsed {
  bool ok = false;
  std::vector<Element> elements;  // document order
  // The elements of one name.
  std::vector<Element> named(const std::string& n) const {
    std::vector<Element> out;
    for (const Element& e : elements) {
      if (e.name == n) out.push_back(e);
    }
    return out;
  }
  // The texts of the text elements in order.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Element& e : named("text")) out.push_back(e.text);
    return out;
  }
};

inline void collect(xmlNode* node, std::vector<Element>& out) {
  for (xmlNode* n = node; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    Element e;
    e.name = reinterpret_cast<const char*>(n->name);
    for (xmlAttr* a = n->properties; a; a = a->next) {
      xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
      std::string key = reinterpret_cast<const char*>(a->name);
      if (a->ns && a->ns->prefix)
        key = std::string(reinterpret_cast<const char*>(a->ns->prefix)) + ":" + key;
      e.attributes[key] = v ? reinterpret_cast<const char*>(v) : "";
      xmlFree(v);
    }
    xmlChar* content = xmlNodeGetContent(n);
    e.text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    out.push_back(e);
    collect(n->children, out);
  }
}

// A fragment is parsed inside a root element; a whole document as it is.
inline Parsed parseXml(const std::string& xml, bool fragment = true) {
  const std::string text = fragment ? "<root>" + xml + "</root>" : xml;
  Parsed p;
  xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "svg.xml", "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return p;
  p.ok = true;
  collect(xmlDocGetRootElement(doc), p.elements);
  xmlFreeDoc(doc);
  return p;
}

}  // namespace quillo::test
