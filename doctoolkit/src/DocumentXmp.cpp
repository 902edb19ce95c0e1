// One Dublin Core property of a document's XMP metadata, read from the packet the host gives.
#include <doctoolkit/DocumentProperties.h>

#include <tinyxml2.h>

#include <cstring>
#include <string>

#include <common/HostErrors.h>
#include <common/HostText.h>
#include <platform/Unicode.h>

namespace {

constexpr char kDcNamespace[] = "http://purl.org/dc/elements/1.1/";
constexpr char kRdfNamespace[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;

// The namespace a prefix is bound to at the element (searched outwards); empty when unbound.
std::string NamespaceOf(const XMLElement* element, const std::string& prefix) {
  const std::string attribute = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
  for (const tinyxml2::XMLNode* node = element; node != nullptr; node = node->Parent()) {
    const XMLElement* e = node->ToElement();
    if (e == nullptr) continue;
    if (const char* uri = e->Attribute(attribute.c_str())) return uri;
  }
  return {};
}

// Splits a qualified name into prefix and local name.
void SplitName(const char* qualified, std::string& prefix, std::string& local) {
  const char* colon = std::strchr(qualified, ':');
  prefix = colon != nullptr ? std::string(qualified, colon) : std::string();
  local = colon != nullptr ? colon + 1 : qualified;
}

bool Is(const XMLElement* element, const char* uri, const char* local) {
  std::string prefix, name;
  SplitName(element->Name(), prefix, name);
  return name == local && NamespaceOf(element, prefix) == uri;
}

const char* Text(const XMLElement* element) {
  const char* text = element->GetText();
  return text != nullptr ? text : "";
}

// The value of a property element: its text, the default-language (else first) item of an
// alternative, or the items of a bag or sequence joined by "; ".
std::string PropertyValue(const XMLElement* property) {
  for (const XMLElement* child = property->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    const bool alt = Is(child, kRdfNamespace, "Alt");
    if (!alt && !Is(child, kRdfNamespace, "Seq") && !Is(child, kRdfNamespace, "Bag")) continue;
    std::string joined;
    const XMLElement* first = nullptr;
    for (const XMLElement* item = child->FirstChildElement(); item != nullptr;
         item = item->NextSiblingElement()) {
      if (!Is(item, kRdfNamespace, "li")) continue;
      if (alt) {
        if (first == nullptr) first = item;
        const char* lang = item->Attribute("xml:lang");
        if (lang != nullptr && std::strcmp(lang, "x-default") == 0) return Text(item);
        continue;
      }
      if (!joined.empty()) joined += "; ";
      joined += Text(item);
    }
    return alt ? (first != nullptr ? Text(first) : "") : joined;
  }
  return Text(property);
}

// The property as an element or as an attribute of an element, depth first.
bool FindProperty(const XMLElement* element, const char* name, std::string& value) {
  for (const XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
    std::string prefix, local;
    SplitName(a->Name(), prefix, local);
    if (!prefix.empty() && prefix != "xmlns" && local == name &&
        NamespaceOf(element, prefix) == kDcNamespace) {
      value = a->Value();
      return true;
    }
  }
  for (const XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    if (Is(child, kDcNamespace, name)) {
      value = PropertyValue(child);
      return true;
    }
    if (FindProperty(child, name, value)) return true;
  }
  return false;
}

}  // namespace

bool GetXmpDcProperty(const CAcrobatDoc& doc, const char* name, CStringW& value) {
  value.clear();
  if (doc.HostDoc == nullptr || name == nullptr || *name == '\0') return false;
  const ASText packet = PDDocGetXAPMetadata(doc.HostDoc);
  if (packet == nullptr) return false;
  CStringW wide;
  try {
    HostTextToWide(wide, packet);
  } catch (const HostError&) {
    ASTextDestroy(packet);
    throw;
  }
  ASTextDestroy(packet);
  std::string xml = qs::platform::Utf16ToUtf8(wide);
  // The packet's "<?xpacket ...?>" wrappers are processing instructions that the parser
  // takes for misplaced XML declarations (the closing one follows the root element).
  for (size_t at = xml.find("<?xpacket"); at != std::string::npos; at = xml.find("<?xpacket", at)) {
    const size_t end = xml.find("?>", at);
    xml.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
  }
  tinyxml2::XMLDocument parsed;
  if (parsed.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return false;
  const XMLElement* root = parsed.RootElement();
  std::string found;
  if (root == nullptr || !FindProperty(root, name, found)) return false;
  value = qs::platform::Utf8ToUtf16(found);
  return !value.empty();
}
