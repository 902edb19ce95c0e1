// Cos objects as XML lines and back (through tinyxml2), the merging of dictionaries, and the
// key hash of maps keyed by Cos objects.
#include <docmodel/CosXml.h>

#include <tinyxml2.h>

#include <cstring>
#include <unordered_set>

#include <common/Base64.h>
#include <common/Escaping.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/StringUtils.h>
#include <docmodel/CosStrings.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

namespace {

// The object numbers of the indirect objects written in the current dump.
std::unordered_set<ASUns32>& WrittenIndirectObjects() {
  // One set serves the whole process and holds bare object numbers without their document. Numbers
  // left from one document would make unrelated objects of the next look already written, hence
  // the clearing in DumpScope.
  static std::unordered_set<ASUns32> written;
  return written;
}

// Empties the map of written objects when a dump starts and when it ends.
class DumpScope {
 public:
  // CosObjectToXml can also be called without a scope and then leaves its numbers behind, so
  // clearing at the end alone would not do. Scopes must not be nested: the inner one would empty
  // the record of the outer.
  DumpScope() { WrittenIndirectObjects().clear(); }
  ~DumpScope() { WrittenIndirectObjects().clear(); }
  DumpScope(const DumpScope&) = delete;
  DumpScope& operator=(const DumpScope&) = delete;
};

// The order here is the order of the output, and it decides which entry carries the full body of a
// shared object. Keys not listed, such as P or Parent, are left out of the annotation itself,
// though dictionaries nested below it are still enumerated in full.
constexpr const char* kAnnotKeys[] = {"Subtype", "Contents", "Rect", "NM", "M",  "F",   "BS", "C",
                                      "CA",      "T",        "TU",   "TM", "H",  "R",   "RC", "AC",
                                      "OC",      "Border",   "DA",   "BC", "BG", "MK",  "FT", "Ff",
                                      "V",       "DV",       "Opt",  "AS", "AP", "Kids"};

// The text of a name, unescaped.
CString NameText(CosObj name) { return ASAtomGetString(CosNameValue(name)); }

// Travels through CosObjEnum as its untyped client pointer. The entries add their XML to children,
// while expand and streamDict stay as the enclosing dictionary set them.
struct DictWrite {
  CString children;
  bool expand;
  bool streamDict;
};

ASBool WriteDictEntryXmlProc(CosObj key, CosObj value, void* clientData) {
  auto& write = *static_cast<DictWrite*>(clientData);
  CString name;
  // The escaped form is wanted here, because CosObjectToXml writes its key into the attribute
  // unchanged.
  GetCosNameOrString(key, name);
  // A stream's length is its data's: the reader leaves it to the new stream.
  if (write.streamDict && name == "Length") return true;
  CString entry;
  CosObjectToXml(value, entry, write.expand, name.c_str());
  write.children += entry;
  return true;
}

// The number of the page whose dictionary this is, or -1.
ASInt32 PageNumberOf(PDDoc doc, CosObj dict) {
  const ASInt32 pages = PDDocGetNumPages(doc);
  for (ASInt32 i = 0; i < pages; ++i) {
    PageOwner page(PDDocAcquirePage(doc, i));
    if (CosObjEqual(PDPageGetCosObj(page.get()), dict)) return i;
  }
  return -1;
}

CString StreamData(CosObj stream) {
  // Raw means the bytes as stored, filters still applied. They fit the stream's dictionary, which
  // is written beside them with its filter entries.
  StreamOwner stm(CosStreamOpenStm(stream, cosOpenRaw));
  CString data;
  char buffer[1024];
  for (;;) {
    const ASInt32 n = ASStmRead(buffer, 1, sizeof buffer, stm.get());
    if (n > 0) data.append(buffer, static_cast<size_t>(n));
    // A read that does not fill the buffer ends the loop, after its bytes have been added. Data of
    // exactly 1024 bytes takes one more read, which gives none.
    if (n < static_cast<ASInt32>(sizeof buffer)) break;
  }
  stm.reset();
  return data;
}

CString Base64Of(const CString& bytes) {
  CString out;
  Base64Encode(bytes.data(), bytes.size(), out, kBase64NoLineBreaks);
  return out;
}

// Turns an absent attribute into empty text, so callers can compare or convert without a null
// test; absent and empty become the same to them.
const char* Attribute(const tinyxml2::XMLElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value != nullptr ? value : "";
}

// Finds the object an earlier element with the same id produced. A null object means none is known
// yet, and CosObjectFromXml then builds it.
CosObj Registered(CXmlIdMap* ids, const tinyxml2::XMLElement* element) {
  if (ids == nullptr || std::strcmp(Attribute(element, "indirect"), "true") != 0)
    return CosNewNull();
  const auto found = ids->find(Attribute(element, "id"));
  return found != ids->end() ? found->second : CosNewNull();
}

void Register(CXmlIdMap* ids, const tinyxml2::XMLElement* element, bool indirect, CosObj obj) {
  if (ids != nullptr && indirect) (*ids)[Attribute(element, "id")] = obj;
}

struct MergeClient {
  CosObj target;
};

ASBool MergeDictEntryProc(CosObj key, CosObj value, void* clientData) {
  // The key under its own name (no escaping: a name may hold & < > " ').
  MergeCosDictEntry(static_cast<MergeClient*>(clientData)->target, CosNameValue(key), value);
  // True keeps the enumeration going. The result of the merge is dropped, so an entry whose kinds
  // clash stays as it was and the rest are still merged.
  return true;
}

}  // namespace

// Writes one element and calls itself for children, directly for arrays and streams and through
// WriteDictEntryXmlProc for dictionaries. Each level catches its own host errors, so a child that
// fails adds nothing while its siblings are still written. Success always produces an element,
// which is why an empty out means failure. The key must already be fit for an attribute.
bool CosObjectToXml(CosObj obj, CString& out, bool expand, const char* key) {
  const char* indirectText = "false";
  ASUns32 id = 0;
  bool reference = false;
  try {
    if (CosObjIsIndirect(obj)) {
      indirectText = "true";
      id = static_cast<ASUns32>(CosObjGetID(obj));
      // Written before: a reference now, whatever the kind (a stream too, so a form that its
      // own resources name ends here).
      reference = !WrittenIndirectObjects().insert(id).second;
      // This ends cycles. If object 7 holds itself, the first visit records 7 and writes its
      // children; the inner visit finds 7 recorded and writes an element with id 7 and no
      // children.
      if (reference) expand = false;
    }
    out.clear();
    const char* type = "null";
    CString value, children;
    switch (CosObjGetType(obj)) {
      case CosInteger:
        type = "int";
        value = FormatText("%d", CosIntegerValue(obj));
        break;
      case CosFixed:
        type = "fixed";
        value = FormatText("%f", static_cast<double>(ASFixedToFloat(CosFixedValue(obj))));
        break;
      case CosBoolean:
        type = "bool";
        value = CosBooleanValue(obj) ? "true" : "false";
        break;
      case CosName:
        type = "name";
        // Comes back escaped, as the value is placed in an attribute without further treatment;
        // the XML parser undoes this on reading.
        GetCosNameOrString(obj, value);
        break;
      case CosString: {
        type = "text-base64";
        CByteArray bytes;
        // An empty string makes this return false and leaves bytes empty. The value is then empty
        // too, and the reader builds an empty string from it.
        CopyCosStringBytes(obj, bytes);
        EncodeBytesAsBase64(bytes, value);
        break;
      }
      case CosDict: {
        type = "dict";
        // A page is described by its number, rotation and crop box instead of its entries, so the
        // dump does not run on into the page tree and the page's content. The two children are not
        // named "element", so CosObjectFromXml passes over them.
        const CosObj kind = CosDictGet(obj, ASAtomFromString("Type"));
        if (CosObjGetType(kind) == CosName && NameText(kind) == "Page") {
          const PDDoc doc = PDDocFromCosDoc(CosObjGetDoc(obj));
          const ASInt32 number = PageNumberOf(doc, obj);
          value = FormatText("%d", number);
          // A page dictionary that belongs to no page of the document gets the value -1 and no
          // children.
          if (number >= 0) {
            PageOwner page(PDDocAcquirePage(doc, number));
            ASFixedRect crop{};
            PDPageGetBox(page.get(), ASAtomFromString("CropBox"), &crop);
            children = FormatText("<rotation key=\"Rotation\" angle=\"%d\" />",
                                  PDPageGetRotate(page.get()));
            children += FormatText(
                "<cropbox key=\"CropBox\" left=\"%f\" right=\"%f\" top=\"%f\" bottom=\"%f\"/>",
                static_cast<double>(ASFixedToFloat(crop.left)),
                static_cast<double>(ASFixedToFloat(crop.right)),
                static_cast<double>(ASFixedToFloat(crop.top)),
                static_cast<double>(ASFixedToFloat(crop.bottom)));
          }
        } else if (!CosObjIsIndirect(obj) || expand) {
          // Direct dictionaries are written out even without expand, because no other element
          // could stand for them. The key "streamdict", passed by the stream case below, marks the
          // dictionary whose Length is to be skipped.
          DictWrite write{CString(), expand, key != nullptr && std::strcmp(key, "streamdict") == 0};
          CosObjEnum(obj, WriteDictEntryXmlProc, &write);
          children = std::move(write.children);
        }
        break;
      }
      case CosArray:
        type = "array";
        if (!CosObjIsIndirect(obj) || expand) {
          const ASTArraySize n = CosArrayLength(obj);
          for (ASTArraySize i = 0; i < n; ++i) {
            CString item;
            // Items have no key: their order is their index. A null item is written as an element
            // of type null, so it keeps its place.
            CosObjectToXml(CosArrayGet(obj, i), item, expand, nullptr);
            children += item;
          }
        }
        break;
      case CosStream:
        type = "stream";
        if (!reference) {
          CString dict;
          // Expansion is forced here whatever the caller chose, since the reader gives a null
          // object for a stream element that lacks its data or its dictionary.
          CosObjectToXml(CosStreamDict(obj), dict, true, "streamdict");
          children = "\r\n<data>" + Base64Of(StreamData(obj)) + "</data>\r\n" + dict;
        }
        break;
      default:
        break;
    }
    if (key != nullptr) {
      out = FormatText(
          "<element type=\"%s\" indirect=\"%s\" id=\"%u\" value=\"%s\" key=\"%s\">%s</element>\r\n",
          type, indirectText, id, value.c_str(), key, children.c_str());
    } else {
      out =
          FormatText("<element type=\"%s\" indirect=\"%s\" id=\"%u\" value=\"%s\">%s</element>\r\n",
                     type, indirectText, id, value.c_str(), children.c_str());
    }
  } catch (const HostError& e) {
    // Fatal errors go on to the caller. Any other becomes empty output plus a note with the host's
    // message, so callers see just a false result.
    RethrowIfFatal(e);
    out.clear();
    CString text;
    GetHostErrorString(text);
    if (!text.empty()) {
      // Showing the note is a host call too and may raise in its turn; unless that error is fatal
      // it ends here.
      try {
        AVAlertNote(text.c_str());
      } catch (const HostError& alertError) {
        RethrowIfFatal(alertError);
      }
    }
  }
  return !out.empty();
}

// The entry point for a complete dump. The recursion uses CosObjectToXml instead, because a new
// scope at each level would forget the objects already written.
bool DumpCosObjectToXml(CosObj obj, CString& out, bool expand, const char* key) {
  DumpScope scope;
  return CosObjectToXml(obj, out, expand, key);
}

// Opens no scope of its own, so entries written one after another share the record of written
// objects: an object under two keys has its body under the first and a bare reference under the
// second.
bool CosDictEntryToXml(CosObj dict, const CString& key, CString& out, bool expand) {
  out.clear();
  if (CosObjGetType(dict) != CosDict) return false;
  const ASAtom atom = ASAtomFromString(key.c_str());
  if (!CosDictKnown(dict, atom)) return false;
  const CosObj value = CosDictGet(dict, atom);
  if (CosObjGetType(value) == CosNull) return false;
  return CosObjectToXml(value, out, expand, key.c_str());
}

bool AppendCosDictEntryXml(CosObj dict, const CString& key, CString& out, bool expand) {
  // The entry is built apart because CosDictEntryToXml clears its output, which here already holds
  // earlier entries.
  CString entry;
  if (!CosDictEntryToXml(dict, key, entry, expand)) return false;
  out += entry;
  return true;
}

// Adds to out without clearing it, and skips keys that are absent or null. A host error that is
// not fatal stops the loop but keeps what was written, and the result is still true.
bool DumpCosObjectsToXml(CosObj dict, const CStringArray& keys, CString& out, bool expand) {
  DumpScope scope;
  try {
    for (const CString& key : keys) AppendCosDictEntryXml(dict, key, out, expand);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
  return true;
}

bool CosAnnotDictToXml(CosObj dict, CString& out) {
  const CStringArray keys(std::begin(kAnnotKeys), std::end(kAnnotKeys));
  return DumpCosObjectsToXml(dict, keys, out, true);
}

bool AnnotToXml(PDAnnot annot, CString& out) {
  out.clear();
  const CosObj dict = PDAnnotGetCosObj(annot);
  if (CosObjGetType(dict) == CosNull) return false;
  return CosAnnotDictToXml(dict, out);
}

// The reverse of CosObjectToXml, with ids tying repeated elements to one object. Only streams,
// arrays and dictionaries are made indirect and registered; the simple types become new direct
// objects at each mention, which works because their elements always carry the value. Unknown
// types give a null object.
CosObj CosObjectFromXml(CosDoc doc, const tinyxml2::XMLElement* element, CXmlIdMap* ids) {
  if (element == nullptr) return CosNewNull();
  const std::string type = Attribute(element, "type");
  const bool indirect = std::strcmp(Attribute(element, "indirect"), "true") == 0;
  if (ids != nullptr && indirect) {
    // Looked up before anything is built. A later mention of a dictionary has no children, so
    // building from it would give an empty dictionary instead of the shared one; the full element
    // must therefore come first, as it does in a dump.
    const CosObj known = Registered(ids, element);
    if (CosObjGetType(known) != CosNull) return known;
  }
  const char* value = Attribute(element, "value");
  // Plain text as the value, a form that CosObjectToXml does not write; it uses text-base64 for
  // strings.
  if (type == "text") return NewCosStringFromText(doc, value, true);
  if (type == "text-base64") {
    CByteArray bytes;
    DecodeBase64ToBytes(value, bytes);
    return CosNewString(doc, false, reinterpret_cast<const char*>(bytes.data()),
                        static_cast<ASTArraySize>(bytes.size()));
  }
  if (type == "name") return CosNewName(doc, false, ASAtomFromString(value));
  if (type == "int") {
    int number = 0;
    // A missing or malformed number gives a null object rather than 0, so a dictionary entry with
    // such a value is left out.
    if (element->QueryIntAttribute("value", &number) == tinyxml2::XML_SUCCESS)
      return CosNewInteger(doc, false, number);
    return CosNewNull();
  }
  if (type == "fixed") {
    double number = 0;
    if (element->QueryDoubleAttribute("value", &number) == tinyxml2::XML_SUCCESS)
      return CosNewFixed(doc, false, ASFloatToFixed(number));
    return CosNewNull();
  }
  if (type == "bool") return CosNewBoolean(doc, false, std::strcmp(value, "true") == 0);
  if (type == "stream") {
    const tinyxml2::XMLElement* data = element->FirstChildElement("data");
    const tinyxml2::XMLElement* dictElement = element->FirstChildElement("element");
    if (data == nullptr || dictElement == nullptr) return CosNewNull();
    CByteArray bytes;
    DecodeBase64ToBytes(data->GetText() != nullptr ? data->GetText() : "", bytes);
    // The data as stored; the stream exists (and is registered) before its dictionary is
    // read, so an entry of the dictionary may name the stream itself.
    StreamOwner source(ASMemStmRdOpen(reinterpret_cast<const char*>(bytes.data()),
                                      static_cast<ASUns32>(bytes.size())));
    const CosObj stream = CosNewStream(doc, indirect, source.get(), 0, true, CosNewNull(),
                                       CosNewNull(), static_cast<ASInt32>(bytes.size()));
    source.reset();
    Register(ids, element, indirect, stream);
    const CosObj dict = CosStreamDict(stream);
    for (const tinyxml2::XMLElement* child = dictElement->FirstChildElement("element");
         child != nullptr; child = child->NextSiblingElement("element"))
      ReadCosDictEntryFromXml(dict, child, ids);
    // The writer skips this key, but XML from another source may hold one that disagrees with the
    // decoded data.
    CosDictRemove(dict, ASAtomFromString("Length"));
    return stream;
  }
  if (type == "array") {
    const CosObj array = CosNewArray(doc, indirect, 1);
    // Registered before the children are read, so that a child naming this array finds it instead
    // of starting a second one.
    Register(ids, element, indirect, array);
    // Counts null children too: for the items 1, null and 3 the last is put at index 2, not 1.
    ASTArraySize index = 0;
    for (const tinyxml2::XMLElement* child = element->FirstChildElement("element");
         child != nullptr; child = child->NextSiblingElement("element"))
      CosArrayPut(array, index++, CosObjectFromXml(doc, child, ids));
    return array;
  }
  if (type == "dict") {
    const CosObj dict = CosNewDict(doc, indirect, 4);
    Register(ids, element, indirect, dict);
    for (const tinyxml2::XMLElement* child = element->FirstChildElement("element");
         child != nullptr; child = child->NextSiblingElement("element"))
      ReadCosDictEntryFromXml(dict, child, ids);
    return dict;
  }
  return CosNewNull();
}

bool ReadCosDictEntryFromXml(CosObj dict, const tinyxml2::XMLElement* element, CXmlIdMap* ids) {
  if (element == nullptr || CosObjGetType(dict) != CosDict) return false;
  const char* key = Attribute(element, "key");
  if (*key == '\0') return false;
  const CosObj value = CosObjectFromXml(CosObjGetDoc(dict), element, ids);
  // A null value is the same as an absent key in PDF, so nothing is stored and an entry already in
  // the dictionary stays.
  if (CosObjGetType(value) == CosNull) return false;
  CosDictPut(dict, ASAtomFromString(key), value);
  return true;
}

// The id map lives for this one call, so ids link elements within the text but not across texts.
// Only the first top-level element is read. True means that the XML was parsed; out can still be a
// null object if the element's type is unknown.
bool CosObjectFromXmlText(CosDoc doc, const CString& xml, CosObj& out) {
  out = CosNewNull();
  tinyxml2::XMLDocument parsed;
  if (parsed.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return false;
  const tinyxml2::XMLElement* first = parsed.FirstChildElement();
  if (first == nullptr) return false;
  CXmlIdMap ids;
  out = CosObjectFromXml(doc, first, &ids);
  return true;
}

// Existing simple values win, arrays are joined and dictionaries are merged in depth. Merging A 5,
// K [3] and B 7 into A 1 and K [1 2] gives A 1, K [1 2 3] and B 7. The result is false only when
// one side is an array or dictionary and the other is of a different type.
bool MergeCosDictEntry(CosObj dict, ASAtom key, CosObj value) {
  if (!CosDictKnown(dict, key)) {
    CosDictPut(dict, key, value);
    return true;
  }
  const CosType type = CosObjGetType(value);
  if (type != CosDict && type != CosArray) return true;  // the existing value stays
  const CosObj existing = CosDictGet(dict, key);
  if (CosObjGetType(existing) != type) return false;
  if (type == CosArray) {
    // The count is fixed before the loop. Were both sides the same array, a count read anew each
    // time would grow with it and never be reached. Equal items are added again, not filtered out.
    const ASTArraySize n = CosArrayLength(value);
    for (ASTArraySize i = 0; i < n; ++i)
      CosArrayInsert(existing, CosArrayLength(existing), CosArrayGet(value, i));
  } else {
    MergeCosDict(existing, value);
  }
  return true;
}

// Each entry goes back to MergeCosDictEntry, which returns here for nested dictionaries. Clashing
// entries do not show in the result, which is always true.
bool MergeCosDict(CosObj target, CosObj source) {
  MergeClient client{target};
  CosObjEnum(source, MergeDictEntryProc, &client);
  return true;
}

// Drops the low four bits of each word and adds the rest: 0x120 and 0x35 give 0x12 + 0x3 = 0x15.
// Keys that differ only in those bits share a hash and are told apart by EqualCosObjKeys. The sum
// is unsigned, so it wraps instead of overflowing.
std::uint32_t HashCosObjKey(CosObj key) {
  const auto low = static_cast<std::int32_t>(key.docWord) >> 4;
  const auto high = static_cast<std::int32_t>(key.objWord) >> 4;
  return static_cast<std::uint32_t>(low) + static_cast<std::uint32_t>(high);
}

// Compares the two words of the handles, not the contents of the objects. A null pointer equals
// nothing, not even another null.
bool EqualCosObjKeys(const CosObj* a, const CosObj* b) {
  return a != nullptr && b != nullptr && a->docWord == b->docWord && a->objWord == b->objWord;
}

bool EncodeBytesAsBase64(const CByteArray& bytes, CString& out) {
  out.clear();
  Base64Encode(bytes.data(), bytes.size(), out, kBase64NoLineBreaks);
  return true;
}

bool DecodeBase64ToBytes(const CString& text, CByteArray& out) {
  out.clear();
  return Base64Decode(text, out);
}
