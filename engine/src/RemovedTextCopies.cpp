#include <engine/RemovedTextCopies.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include <common/HostOwners.h>
#include <common/HostText.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/CosStrings.h>
#include <engine/RedactingLog.h>
#include <platform/Unicode.h>

#include "RedactionCleanup.h"

namespace {

// A dictionary's keys and values, in the order the host gives them.
std::vector<std::pair<CosObj, CosObj>> DictionaryEntries(CosObj dict) {
  std::vector<std::pair<CosObj, CosObj>> entries;
  CosObjEnum(
      dict,
      [](CosObj key, CosObj value, void* list) -> ASBool {
        static_cast<std::vector<std::pair<CosObj, CosObj>>*>(list)->emplace_back(key, value);
        return true;
      },
      &entries);
  return entries;
}

// The most objects of one kind walked (outline items, tree nodes, fields, actions): a file
// holding more is hostile, and the walk stops there.
constexpr std::size_t kMostObjects = 1000000;

ASAtom Key(const char* name) { return ASAtomFromString(name); }

// The document's texts as they are collected: each object visited once.
class PlaceCollector {
 public:
  explicit PlaceCollector(std::vector<CDocumentTextPlace>& places) : m_places(places) {}

  // True the first time the object is met (a direct object is its own identity). A file of
  // more objects than any document holds is not read to its end: that is an error.
  bool FirstVisit(CosObj obj) { return FirstIn(m_visited, obj); }

  static bool IsDict(CosObj obj) { return CosObjGetType(obj) == CosDict; }
  static CosObj Get(CosObj dict, const char* key) {
    if (CosObjGetType(dict) == CosStream) dict = CosStreamDict(dict);
    if (CosObjGetType(dict) != CosDict) return CosObj{};
    return CosDictGet(dict, Key(key));
  }

  // A string or a name as text; a stream (a script, a rich text) decoded as a text string.
  void AddText(CosObj obj, const CString& place, bool written) {
    CStringW text;
    const CosType type = CosObjGetType(obj);
    if (type == CosString || type == CosName) {
      if (!GetCosTextW(obj, text, false)) return;
    } else if (type == CosStream) {
      if (!FirstVisit(obj) || !GetCosStreamText(obj, text, false)) return;
    } else {
      return;
    }
    if (!text.empty()) m_places.push_back(CDocumentTextPlace{place, std::move(text), written});
  }
  // The same for each string of an array (and of the arrays in it: a choice's pairs).
  void AddTexts(CosObj obj, const CString& place, bool written) {
    if (CosObjGetType(obj) != CosArray) {
      AddText(obj, place, written);
      return;
    }
    if (!FirstVisit(obj)) return;
    const ASTArraySize n = CosArrayLength(obj);
    for (ASTArraySize i = 0; i < n; ++i) AddTexts(CosArrayGet(obj, i), place, written);
  }
  // Marked-up text (rich text, XMP) with its tags and character references read as text.
  void AddMarkedUpText(CosObj obj, const CString& place) {
    CStringW text;
    const CosType type = CosObjGetType(obj);
    if (type == CosString) {
      if (!GetCosTextW(obj, text, false)) return;
    } else if (type == CosStream) {
      if (!FirstVisit(obj) || !GetCosStreamText(obj, text, false)) return;
    } else {
      return;
    }
    AddMarkedUp(text, place, true);
  }
  void AddMarkedUp(const CStringW& markup, const CString& place, bool written) {
    CStringW text = TextOfMarkup(markup);
    if (!text.empty()) m_places.push_back(CDocumentTextPlace{place, std::move(text), written});
  }

  // An action and those it leads to (/Next): its script and its link address.
  void AddAction(CosObj action, const CString& owner) {
    if (!IsDict(action) || !FirstVisit(action)) return;
    const CosObj kind = Get(action, "S");
    if (CosObjGetType(kind) == CosName) {
      const ASAtom name = CosNameValue(kind);
      if (name == Key("JavaScript")) AddText(Get(action, "JS"), owner + "JavaScript", false);
      if (name == Key("URI")) AddText(Get(action, "URI"), owner + "link address", false);
    }
    const CosObj next = Get(action, "Next");
    if (CosObjGetType(next) == CosArray) {
      if (!FirstVisit(next)) return;
      const ASTArraySize n = CosArrayLength(next);
      for (ASTArraySize i = 0; i < n; ++i) AddAction(CosArrayGet(next, i), owner);
    } else {
      AddAction(next, owner);
    }
  }
  // The actions of an additional-actions dictionary.
  void AddActions(CosObj actions, const CString& owner) {
    if (!IsDict(actions) || !FirstVisit(actions)) return;
    std::vector<CosObj> values;
    CosObjEnum(
        actions,
        [](CosObj, CosObj value, void* list) -> ASBool {
          static_cast<std::vector<CosObj>*>(list)->push_back(value);
          return true;
        },
        &values);
    for (const CosObj value : values) AddAction(value, owner);
  }

  // The leaves of a name tree (`keys`: the place of its names, when they are reported) and
  // their values.
  template <typename Value>
  void WalkNameTree(CosObj node, const CString& keys, Value value) {
    std::vector<CosObj> left{node};
    while (!left.empty()) {
      const CosObj next = left.back();
      left.pop_back();
      if (!IsDict(next) || !FirstVisit(next)) continue;
      const CosObj names = Get(next, "Names");
      if (CosObjGetType(names) == CosArray) {
        const ASTArraySize n = CosArrayLength(names);
        for (ASTArraySize i = 0; i + 1 < n; i += 2) {
          if (!keys.empty()) AddText(CosArrayGet(names, i), keys, false);
          value(CosArrayGet(names, i + 1));
        }
      }
      const CosObj kids = Get(next, "Kids");
      if (CosObjGetType(kids) == CosArray && FirstVisit(kids)) {
        const ASTArraySize n = CosArrayLength(kids);
        for (ASTArraySize i = n; i > 0; --i) left.push_back(CosArrayGet(kids, i - 1));
      }
    }
  }

  // A form field and its ancestors (a widget's parents are its field's). Fields are counted
  // apart from the rest: a widget that is its own field is read as an annotation too.
  void AddField(CosObj field) {
    while (IsDict(field)) {
      if (!FirstIn(m_fields, field)) return;
      AddText(Get(field, "T"), "form field name", false);
      AddText(Get(field, "TU"), "form field tooltip", true);
      AddText(Get(field, "TM"), "form field export name", true);
      AddTexts(Get(field, "V"), "form field value", true);
      AddTexts(Get(field, "DV"), "form field default value", true);
      AddTexts(Get(field, "Opt"), "form field choice", true);
      AddMarkedUpText(Get(field, "RV"), "form field rich text value");
      AddActions(Get(field, "AA"), "form field's ");
      field = Get(field, "Parent");
    }
  }
  // The fields of a field list and their kids.
  void AddFields(CosObj list) {
    std::vector<CosObj> left{list};
    while (!left.empty()) {
      const CosObj next = left.back();
      left.pop_back();
      if (CosObjGetType(next) == CosArray) {
        if (!FirstVisit(next)) continue;
        const ASTArraySize n = CosArrayLength(next);
        for (ASTArraySize i = n; i > 0; --i) left.push_back(CosArrayGet(next, i - 1));
        continue;
      }
      if (!IsDict(next)) continue;
      const CosObj kids = Get(next, "Kids");
      if (CosObjGetType(kids) == CosArray) left.push_back(kids);
      AddField(next);
    }
  }

  // The text of XML or XHTML: the character data, each tag a blank, the usual references
  // and numeric ones read as their characters.
  static CStringW TextOfMarkup(const CStringW& markup) {
    CStringW out;
    for (size_t i = 0; i < markup.size(); ++i) {
      const char16_t c = markup[i];
      if (c == u'<') {
        const size_t end = markup.find(u'>', i);
        if (end == CStringW::npos) break;
        out += u' ';
        i = end;
      } else if (c == u'&') {
        const size_t end = markup.find(u';', i);
        if (end == CStringW::npos || end - i > 10) {
          out += c;
          continue;
        }
        const CStringW name = markup.substr(i + 1, end - i - 1);
        char32_t decoded = 0;
        if (name == u"amp") decoded = u'&';
        if (name == u"lt") decoded = u'<';
        if (name == u"gt") decoded = u'>';
        if (name == u"quot") decoded = u'"';
        if (name == u"apos") decoded = u'\'';
        if (!name.empty() && name[0] == u'#') {
          const std::string digits = qs::platform::Utf16ToUtf8(name.substr(1));
          const bool hex = !digits.empty() && (digits[0] == 'x' || digits[0] == 'X');
          try {
            decoded = static_cast<char32_t>(
                std::stoul(hex ? digits.substr(1) : digits, nullptr, hex ? 16 : 10));
          } catch (const std::exception&) {
            decoded = 0;
          }
          if (decoded > 0x10FFFF || (decoded >= 0xD800 && decoded <= 0xDFFF)) decoded = 0;
        }
        if (decoded == 0) {
          out += c;
          continue;
        }
        qs::platform::AppendUtf16(out, decoded);
        i = end;
      } else {
        out += c;
      }
    }
    return out;
  }

 private:
  using Visited = std::set<std::pair<ASUns32, ASUns32>>;
  static bool FirstIn(Visited& visited, CosObj obj) {
    if (visited.size() >= kMostObjects) ASRaise(kASErrGeneral);
    return visited.insert({obj.docWord, obj.objWord}).second;
  }

  std::vector<CDocumentTextPlace>& m_places;
  Visited m_visited;
  Visited m_fields;
};

CString CopyPageNumberText(int index) { return std::to_string(static_cast<long long>(index) + 1); }

void CollectCatalogPlaces(PlaceCollector& collect, CosObj root) {
  using P = PlaceCollector;
  // Outline items: titles, and their actions.
  const CosObj outlines = P::Get(root, "Outlines");
  std::vector<CosObj> items;
  if (P::IsDict(outlines) && collect.FirstVisit(outlines))
    items.push_back(P::Get(outlines, "First"));
  while (!items.empty()) {
    CosObj item = items.back();
    items.pop_back();
    // Siblings in order, each one's children after it.
    std::vector<CosObj> children;
    for (; P::IsDict(item) && collect.FirstVisit(item); item = P::Get(item, "Next")) {
      collect.AddText(P::Get(item, "Title"), "outline title", true);
      collect.AddAction(P::Get(item, "A"), "outline item's ");
      children.push_back(P::Get(item, "First"));
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) items.push_back(*it);
  }

  // Page labels: the prefix of each range, named by the range's first page.
  std::vector<CosObj> nodes{P::Get(root, "PageLabels")};
  while (!nodes.empty()) {
    const CosObj node = nodes.back();
    nodes.pop_back();
    if (!P::IsDict(node) || !collect.FirstVisit(node)) continue;
    const CosObj nums = P::Get(node, "Nums");
    if (CosObjGetType(nums) == CosArray) {
      const ASTArraySize n = CosArrayLength(nums);
      for (ASTArraySize i = 0; i + 1 < n; i += 2) {
        const CosObj start = CosArrayGet(nums, i);
        const CosObj label = CosArrayGet(nums, i + 1);
        const int page = CosObjGetType(start) == CosInteger ? CosIntegerValue(start) : 0;
        collect.AddText(P::Get(label, "P"), "page label of page " + CopyPageNumberText(page), true);
      }
    }
    const CosObj kids = P::Get(node, "Kids");
    if (CosObjGetType(kids) == CosArray) {
      const ASTArraySize n = CosArrayLength(kids);
      for (ASTArraySize i = n; i > 0; --i) nodes.push_back(CosArrayGet(kids, i - 1));
    }
  }

  // Destination names: the older dictionary's keys, and the names of the name tree.
  const CosObj dests = P::Get(root, "Dests");
  if (P::IsDict(dests) && collect.FirstVisit(dests)) {
    std::vector<CosObj> keys;
    CosObjEnum(
        dests,
        [](CosObj key, CosObj, void* list) -> ASBool {
          static_cast<std::vector<CosObj>*>(list)->push_back(key);
          return true;
        },
        &keys);
    for (const CosObj key : keys) collect.AddText(key, "destination name", false);
  }
  const CosObj names = P::Get(root, "Names");
  collect.WalkNameTree(P::Get(names, "Dests"), "destination name", [](CosObj) {});
  // Document JavaScript: its names and its scripts.
  collect.WalkNameTree(P::Get(names, "JavaScript"), "document JavaScript name",
                       [&collect](CosObj action) { collect.AddAction(action, "document "); });
  const CosObj open = P::Get(root, "OpenAction");
  if (P::IsDict(open)) collect.AddAction(open, "opening action's ");
  collect.AddActions(P::Get(root, "AA"), "document action's ");

  // Article threads: the entries of their information dictionaries.
  const CosObj threads = P::Get(root, "Threads");
  if (CosObjGetType(threads) == CosArray) {
    const ASTArraySize n = CosArrayLength(threads);
    for (ASTArraySize i = 0; i < n; ++i) {
      const CosObj info = P::Get(CosArrayGet(threads, i), "I");
      if (!P::IsDict(info) || !collect.FirstVisit(info)) continue;
      for (const auto& [key, value] : DictionaryEntries(info))
        collect.AddText(value, CString("article thread ") + ASAtomGetString(CosNameValue(key)),
                        true);
    }
  }

  // Form fields.
  collect.AddFields(P::Get(P::Get(root, "AcroForm"), "Fields"));
}

void CollectAnnotationPlaces(PlaceCollector& collect, CAcrobatDoc& document,
                             const CRedactingSettings* passMarks) {
  using P = PlaceCollector;
  const int pages = document.GetPageCount();
  for (int i = 0; i < pages; ++i) {
    CAcrobatPage page;
    if (!document.AcquirePage(page, i)) ASRaise(kASErrGeneral);
    const CString on = " on page " + CopyPageNumberText(i);
    const int count = page.GetAnnotCount();
    for (int k = 0; k < count; ++k) {
      const PDAnnot handle = page.GetAnnot(k);
      if (passMarks != nullptr && PDAnnotIsValid(handle) &&
          passMarks->IsSelectedRedactingAnnot(handle))
        continue;
      const CosObj annot = PDAnnotGetCosObj(handle);
      if (!P::IsDict(annot) || !collect.FirstVisit(annot)) continue;
      const CosObj subtype = P::Get(annot, "Subtype");
      const bool widget =
          CosObjGetType(subtype) == CosName && CosNameValue(subtype) == Key("Widget");
      collect.AddText(P::Get(annot, "Contents"), "annotation contents" + on, true);
      if (!widget) collect.AddText(P::Get(annot, "T"), "annotation author" + on, true);
      collect.AddText(P::Get(annot, "Subj"), "annotation subject" + on, true);
      collect.AddMarkedUpText(P::Get(annot, "RC"), "annotation rich text" + on);
      collect.AddAction(P::Get(annot, "A"), "annotation's ");
      collect.AddActions(P::Get(annot, "AA"), "annotation's ");
      const CosObj look = P::Get(annot, "MK");
      for (const char* caption : {"CA", "RC", "AC"})
        collect.AddText(P::Get(look, caption), "form field caption" + on, true);
      // A widget's own field entries, and its field's (a field the form does not list).
      if (widget) collect.AddField(annot);
    }
  }
}

// The alternate texts of the structure elements (what a redaction leaves of them: those over
// the pages it redacted lost theirs), each named by the page its element belongs to: its
// /Pg, else that of the nearest element above it with one, else the first page its own
// marked content lies on, else the first page the content of the elements below it lies on
// (a table or a section without pages of their own). An element none of these tells (one
// without content in a tree without pages, or whose /Pg is no page of the document) is
// named "(no page)".
void CollectStructurePlaces(PlaceCollector& collect, CAcrobatDoc& document, CosObj root) {
  using P = PlaceCollector;
  const std::vector<StructureElement> elements = StructureElements(P::Get(root, "StructTreeRoot"));
  bool anyText = false;
  for (const StructureElement& element : elements)
    for (const char* key : kStructureAlternateTextKeys)
      anyText = anyText || CosObjGetType(P::Get(element.Dict, key)) != CosNull;
  if (!anyText) return;
  std::map<ObjectId, int> pageIndex;
  for (int i = 0, count = document.GetPageCount(); i < count; ++i) {
    CAcrobatPage page;
    if (!document.AcquirePage(page, i)) ASRaise(kASErrGeneral);
    const CosObj dict = PDPageGetCosObj(page.HostPage);
    pageIndex.emplace(ObjectIdOf(dict), i);
  }
  const auto indexOf = [&pageIndex](const ObjectId& id) {
    const auto found = pageIndex.find(id);
    return found == pageIndex.end() ? -1 : found->second;
  };
  // The first page (in page order) of each element's own content, and of its content and
  // that of the elements below it: an element comes after the one above it in the walk, so
  // one pass from the last element up gathers each subtree.
  std::vector<int> ownPage(elements.size(), -1);
  std::vector<int> belowPage(elements.size(), -1);
  const auto earlier = [](int a, int b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); };
  for (std::size_t i = elements.size(); i-- > 0;) {
    for (const ObjectId& id : elements[i].ContentPages)
      ownPage[i] = earlier(ownPage[i], indexOf(id));
    belowPage[i] = earlier(belowPage[i], ownPage[i]);
    if (elements[i].Parent != kNoStructureParent)
      belowPage[elements[i].Parent] = earlier(belowPage[elements[i].Parent], belowPage[i]);
  }
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const CosObj page = elements[i].Page;
    int index = CosObjIsIndirect(page) ? indexOf(ObjectIdOf(page)) : -1;
    if (index < 0) index = ownPage[i] >= 0 ? ownPage[i] : belowPage[i];
    const CString place =
        "alternate text of a structure element " +
        (index < 0 ? CString("(no page)") : "(page " + CopyPageNumberText(index) + ")");
    for (const char* key : kStructureAlternateTextKeys)
      collect.AddText(P::Get(elements[i].Dict, key), place, true);
  }
}

}  // namespace

std::vector<CDocumentTextPlace> CollectDocumentTextPlaces(CAcrobatDoc& document, bool withMetadata,
                                                          const CRedactingSettings* passMarks) {
  std::vector<CDocumentTextPlace> places;
  if (document.HostDoc == nullptr) return places;
  PlaceCollector collect(places);
  const CosDoc cosDoc = PDDocGetCosDoc(document.HostDoc);
  CollectCatalogPlaces(collect, CosDocGetRoot(cosDoc));
  CollectAnnotationPlaces(collect, document, passMarks);
  CollectStructurePlaces(collect, document, CosDocGetRoot(cosDoc));
  if (!withMetadata) return places;
  const CosObj info = CosDocGetInfoDict(cosDoc);
  if (PlaceCollector::IsDict(info)) {
    for (const auto& [key, value] : DictionaryEntries(info))
      collect.AddText(value, CString("document information ") + ASAtomGetString(CosNameValue(key)),
                      true);
  }
  if (ASText xmp = PDDocGetXAPMetadata(document.HostDoc); xmp != nullptr) {
    CStringW packet;
    HostTextToWide(packet, xmp);
    ASTextDestroy(xmp);
    collect.AddMarkedUp(packet, "XMP metadata", false);
  }
  return places;
}

void ReportRemovedTextCopies(CRedactingSettings& settings, CAcrobatDoc& document,
                             const CTextCopyFinder& removed) {
  if (removed.RemovedCount() == 0) return;
  const std::vector<CDocumentTextPlace> places =
      CollectDocumentTextPlaces(document, !settings.DeleteMetadata);
  std::vector<CStringW> texts;
  std::vector<bool> written;
  texts.reserve(places.size());
  for (const CDocumentTextPlace& place : places) {
    texts.push_back(place.Text);
    written.push_back(place.Written);
  }
  const std::vector<CTextCopyFinder::Copy> copies = removed.FindIn(texts, written);
  const bool withhold = settings.Log.WithholdsDocumentText();
  // Each place is a line of the log; places the warning names alike (the same kind of place
  // holding the same text, or any text when it is withheld) are one warning, counted.
  std::vector<CString> warnings;
  std::map<CString, int> placesOf;
  for (size_t i = 0; i < places.size(); ++i) {
    const CTextCopyFinder::Copy& copy = copies[i];
    if (!copy.Found) continue;
    const CString shown = qs::platform::Utf16ToUtf8(copy.Shown);
    const CString value = qs::platform::Utf16ToUtf8(removed.RemovedText(copy.Removed));
    const CString from = CopyPageNumberText(removed.RemovedPage(copy.Removed));
    const CString warning = "still in: " + places[i].Place + " " +
                            (withhold ? CString(kWithheldText) : "'" + shown + "'");
    CString detail;
    if (withhold) {
      detail = " (a copy of a value removed from page " + from + ")";
    } else if (copy.Whole) {
      detail = " (part of \"" + value + "\", removed from page " + from + ")";
    } else {
      detail = " (a copy of \"" + value + "\", removed from page " + from + ")";
    }
    settings.LogLine("Warning: " + warning + detail);
    if (placesOf[warning]++ == 0) warnings.push_back(warning);
  }
  for (const CString& warning : warnings) {
    const int count = placesOf[warning];
    settings.Log.AddWarning(count > 1 ? warning + " (" + std::to_string(count) + " places)"
                                      : warning);
  }
}
