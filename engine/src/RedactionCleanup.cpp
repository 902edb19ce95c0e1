// The clean-up the redaction pass makes after its pages: the structure tree, the resources
// of the page tree and what named the annotations it removed.
#include "RedactionCleanup.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostValues.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/ContentWalks.h>
#include <engine/DocumentRedaction.h>
#include <host/HostError.h>

namespace {

// ---- What the pass replaced or removed, made unreachable ----

ObjectId IdOf(CosObj obj) { return ObjectIdOf(obj); }

// The page tree's nodes above the page, nearest first (bounded: a looping tree ends).
std::vector<CosObj> PageAncestors(CosObj page) {
  std::vector<CosObj> nodes;
  std::set<ObjectId> seen;
  for (CosObj node = CosDictGet(page, Atom("Parent"));
       CosObjGetType(node) == CosDict && nodes.size() < 256;
       node = CosDictGet(node, Atom("Parent"))) {
    if (CosObjIsIndirect(node) && !seen.insert(IdOf(node)).second) break;
    nodes.push_back(node);
  }
  return nodes;
}

// The XObjects a page's content draws by name from the page's resources (those its forms
// draw come from the forms' own), and the patterns its paths and text paint with. `all` is
// set when one can't be told (an XObject of an unknown kind).
struct DrawnXObjects {
  std::set<ObjectId> ids;
  std::set<ObjectId> patterns;
  bool all = false;
};
bool CollectDrawnXObject(CElementLocation& /*location*/, PDEElement element, int type,
                         void* clientData) {
  auto& drawn = *static_cast<DrawnXObjects*>(clientData);
  CosObj object{};
  if (type == kPDEImage)
    object = PDEImageGetCosObj(element);
  else if (type == kPDEForm)
    object = PDEFormGetCosObj(element);
  else if (type == kPDEXObject)
    drawn.all = true;
  if (CosObjIsIndirect(object)) drawn.ids.insert(IdOf(object));
  if (type == kPDEText || type == kPDEPath) {
    for (ASInt32 i = 0;; ++i) {
      const CosObj pattern = PDEElementGetPattern(element, i);
      if (CosObjGetType(pattern) == CosNull) break;
      if (CosObjIsIndirect(pattern)) drawn.patterns.insert(IdOf(pattern));
    }
  }
  return true;
}

struct CopyState {
  CosObj to;
  const DrawnXObjects* drawn;
  const std::set<ObjectId>* givenUp = nullptr;  // when set, only these may be left out
};
// Copies one entry of a resource dictionary; the /XObject entry keeps only what is drawn.
ASBool CopyResourceEntry(CosObj key, CosObj value, void* clientData) {
  auto& state = *static_cast<CopyState*>(clientData);
  CosDictPut(state.to, CosNameValue(key), value);
  return true;
}
ASBool CopyDrawnXObject(CosObj key, CosObj value, void* clientData) {
  auto& state = *static_cast<CopyState*>(clientData);
  if (!CosObjIsIndirect(value) || state.drawn->all || state.drawn->ids.count(IdOf(value)) != 0 ||
      (state.givenUp != nullptr && state.givenUp->count(IdOf(value)) == 0))
    CosDictPut(state.to, CosNameValue(key), value);
  return true;
}

// A pattern stays named unless the owner never paints with it and it is one of `givenUp`
// (a redacted page painted with it before, and with a copy of it now) or its cell's
// resources name (at any depth) one of them.
ASBool CopyPaintedPattern(CosObj key, CosObj value, void* clientData) {
  auto& state = *static_cast<CopyState*>(clientData);
  bool keep =
      !CosObjIsIndirect(value) || state.drawn->all || state.drawn->patterns.count(IdOf(value)) != 0;
  if (!keep && state.givenUp->count(IdOf(value)) == 0) {
    std::set<ObjectId> seen{IdOf(value)};
    keep =
        CosObjGetType(value) != CosStream ||
        !NamesAnyOf(CosDictGet(CosStreamDict(value), Atom("Resources")), *state.givenUp, seen, 1);
  }
  if (keep) CosDictPut(state.to, CosNameValue(key), value);
  return true;
}

// A copy of `resources` whose /XObject names only what `drawn` holds (of `givenUp`, when
// given: other names stay, and /Pattern loses the patterns `drawn` does not paint with
// whose cells lead to one of `givenUp`).
CosObj ResourcesKeeping(CosDoc cosDoc, CosObj resources, const DrawnXObjects& drawn,
                        const std::set<ObjectId>* givenUp) {
  CopyState copy{CosNewDict(cosDoc, false, 8), &drawn, givenUp};
  CosObjEnum(resources, CopyResourceEntry, &copy);
  CopyState kept{CosNewDict(cosDoc, false, 8), &drawn, givenUp};
  CosObjEnum(CosDictGet(resources, Atom("XObject")), CopyDrawnXObject, &kept);
  CosDictPut(copy.to, Atom("XObject"), kept.to);
  const CosObj patterns = CosDictGet(resources, Atom("Pattern"));
  if (givenUp != nullptr && CosObjGetType(patterns) == CosDict) {
    CopyState painted{CosNewDict(cosDoc, false, 8), &drawn, givenUp};
    CosObjEnum(patterns, CopyPaintedPattern, &painted);
    CosDictPut(copy.to, Atom("Pattern"), painted.to);
  }
  return copy.to;
}

// The resources a page inherits, as its own: the same dictionary when it names no XObject
// or the page draws every one it names, else a copy whose /XObject names only those the
// page draws (so an image or form a redacted page gave up is not kept by a page that
// merely inherited its name).
CosObj OwnResources(CAcrobatPage& page, CosObj inherited) {
  const CosObj xobjects = CosDictGet(inherited, Atom("XObject"));
  int names = 0;
  if (CosObjGetType(xobjects) == CosDict)
    CosObjEnum(
        xobjects, [](CosObj, CosObj, void* n) -> ASBool { return ++*static_cast<int*>(n) < 1; },
        &names);
  if (names == 0) return inherited;
  DrawnXObjects drawn;
  if (!page.AcquireContent()) ASRaise(kASErrUnsupported);
  WalkContentNoForms(page.Content, CollectDrawnXObject, &drawn,
                     ASFixedMatrix{0x10000, 0, 0, 0x10000, 0, 0});
  page.ReleaseContent();
  return ResourcesKeeping(page.GetCosDoc(), inherited, drawn, nullptr);
}

// The forms a page draws, at any depth, each once; the page's content stays acquired
// while they are used.
bool CollectDrawnForm(CElementLocation& /*location*/, PDEElement element, int type,
                      void* clientData) {
  if (type == kPDEForm) static_cast<std::vector<PDEElement>*>(clientData)->push_back(element);
  return true;
}

bool Dropped(CosObj obj, const std::set<ObjectId>& drop) {
  return CosObjIsIndirect(obj) && drop.count(IdOf(obj)) != 0;
}

// A structure tree's object reference to a dropped object.
bool DroppedReference(CosObj kid, const std::set<ObjectId>& drop) {
  if (CosObjGetType(kid) != CosDict) return false;
  const CosObj type = CosDictGet(kid, Atom("Type"));
  return CosObjGetType(type) == CosName && CosNameValue(type) == Atom("OBJR") &&
         Dropped(CosDictGet(kid, Atom("Obj")), drop);
}

void RemoveDroppedFromArray(CosObj array, const std::set<ObjectId>& drop) {
  if (CosObjGetType(array) != CosArray) return;
  for (ASTArraySize i = CosArrayLength(array); i-- > 0;) {
    const CosObj item = CosArrayGet(array, i);
    if (Dropped(item, drop) || DroppedReference(item, drop)) CosArrayRemoveNth(array, i);
  }
}

// A structure element's (or the tree root's) kids and associated files lose what was
// dropped.
void RemoveDroppedFromElement(CosObj element, const std::set<ObjectId>& drop) {
  RemoveDroppedFromArray(CosDictGet(element, Atom("AF")), drop);
  const CosObj kids = CosDictGet(element, Atom("K"));
  if (DroppedReference(kids, drop) || Dropped(kids, drop)) {
    CosDictRemove(element, Atom("K"));
    return;
  }
  RemoveDroppedFromArray(kids, drop);
}

}  // namespace

bool NamesAnyOf(CosObj resources, const std::set<ObjectId>& ids, std::set<ObjectId>& seen,
                int depth) {
  if (CosObjGetType(resources) != CosDict || depth > 32) return false;
  struct Look {
    const std::set<ObjectId>* ids;
    std::set<ObjectId>* seen;
    int depth;
    bool found;
  } look{&ids, &seen, depth, false};
  for (const char* kind : {"XObject", "Pattern"}) {
    const CosObj named = CosDictGet(resources, Atom(kind));
    if (CosObjGetType(named) != CosDict) continue;
    CosObjEnum(
        named,
        [](CosObj, CosObj value, void* data) -> ASBool {
          auto& l = *static_cast<Look*>(data);
          if (!CosObjIsIndirect(value)) return true;
          const ObjectId id = IdOf(value);
          if (l.ids->count(id) != 0) {
            l.found = true;
            return false;
          }
          if (CosObjGetType(value) == CosStream && l.seen->insert(id).second &&
              NamesAnyOf(CosDictGet(CosStreamDict(value), Atom("Resources")), *l.ids, *l.seen,
                         l.depth + 1)) {
            l.found = true;
            return false;
          }
          return true;
        },
        &look);
    if (look.found) return true;
  }
  return false;
}

std::map<ObjectId, CosObj> PageAnnotations(CAcrobatDoc& document) {
  std::map<ObjectId, CosObj> annots;
  const int count = document.GetPageCount();
  for (int i = 0; i < count; ++i) {
    CAcrobatPage page;
    if (!document.AcquirePage(page, i)) ASRaise(kASErrUnsupported);
    const CosObj list = CosDictGet(PDPageGetCosObj(page.HostPage), Atom("Annots"));
    if (CosObjGetType(list) != CosArray) continue;
    for (ASTArraySize k = 0, n = CosArrayLength(list); k < n; ++k) {
      const CosObj annot = CosArrayGet(list, k);
      if (CosObjGetType(annot) == CosDict && CosObjIsIndirect(annot))
        annots.emplace(IdOf(annot), annot);
    }
  }
  return annots;
}

void ForgetRemovedAnnotations(CAcrobatDoc& document, const std::map<ObjectId, CosObj>& before) {
  const std::map<ObjectId, CosObj> after = PageAnnotations(document);
  std::set<ObjectId> drop;
  for (const auto& [id, annot] : before) {
    if (after.count(id) != 0) continue;
    drop.insert(id);
    const CosObj file = CosDictGet(annot, Atom("FS"));
    if (CosObjIsIndirect(file)) drop.insert(IdOf(file));
  }
  if (drop.empty()) return;
  for (const auto& [id, annot] : after) {
    const CosObj file = CosDictGet(annot, Atom("FS"));
    if (CosObjIsIndirect(file)) drop.erase(IdOf(file));
  }
  const CosObj catalog = document.GetCatalog();
  RemoveDroppedFromArray(CosDictGet(catalog, Atom("AF")), drop);
  const CosObj form = CosDictGet(catalog, Atom("AcroForm"));
  if (CosObjGetType(form) == CosDict) {
    RemoveDroppedFromArray(CosDictGet(form, Atom("Fields")), drop);
    RemoveDroppedFromArray(CosDictGet(form, Atom("CO")), drop);
  }
  for (int i = 0, count = document.GetPageCount(); i < count; ++i) {
    CAcrobatPage page;
    if (!document.AcquirePage(page, i)) ASRaise(kASErrUnsupported);
    RemoveDroppedFromArray(CosDictGet(PDPageGetCosObj(page.HostPage), Atom("AF")), drop);
  }
  const CosObj root = CosDictGet(catalog, Atom("StructTreeRoot"));
  if (CosObjGetType(root) == CosDict) {
    const std::vector<StructureElement> elements = StructureElements(root);
    RemoveDroppedFromElement(root, drop);
    for (const StructureElement& element : elements) RemoveDroppedFromElement(element.Dict, drop);
  }
}

void PushDownInheritedResources(CAcrobatDoc& document) {
  const int count = document.GetPageCount();
  std::vector<CosObj> pages;
  bool unread = false;
  for (int i = 0; i < count; ++i) {
    CAcrobatPage page;
    if (!document.AcquirePage(page, i)) ASRaise(kASErrUnsupported);
    const CosObj dict = PDPageGetCosObj(page.HostPage);
    pages.push_back(dict);
    if (CosDictKnown(dict, Atom("Resources"))) continue;
    for (const CosObj& node : PageAncestors(dict)) {
      const CosObj inherited = CosDictGet(node, Atom("Resources"));
      if (CosObjGetType(inherited) != CosDict) continue;
      // A page whose content can't be read keeps every name it inherits (it may draw any),
      // and the pass is told: what a redacted page gave up may still be named there.
      CosObj own = inherited;
      try {
        own = OwnResources(page, inherited);
      } catch (const HostError& e) {
        RethrowIfFatal(e);
        unread = true;
      }
      CosDictPut(dict, Atom("Resources"), own);
      break;
    }
  }
  for (const CosObj& dict : pages)
    for (const CosObj& node : PageAncestors(dict))
      if (CosDictKnown(node, Atom("Resources"))) CosDictRemove(node, Atom("Resources"));
  if (unread) ASRaise(kPDErrDamaged);
}

std::set<ObjectId> DrawnXObjectIds(CAcrobatPage& page) {
  DrawnXObjects drawn;
  const bool held = page.ContentAcquired;
  if (!page.AcquireContent()) ASRaise(kASErrUnsupported);
  WalkContentElements(page.Content, CollectDrawnXObject, &drawn,
                      ASFixedMatrix{0x10000, 0, 0, 0x10000, 0, 0});
  if (!held) page.ReleaseContent();
  drawn.ids.insert(drawn.patterns.begin(), drawn.patterns.end());
  return drawn.ids;
}

void ForgetGivenUpXObjects(CAcrobatDoc& document, const std::set<ObjectId>& givenUp) {
  if (givenUp.empty()) return;
  const ASFixedMatrix identity{0x10000, 0, 0, 0x10000, 0, 0};
  bool unread = false;
  std::set<ObjectId> formsDone;
  for (int i = 0, count = document.GetPageCount(); i < count; ++i) {
    CAcrobatPage page;
    if (!document.AcquirePage(page, i)) ASRaise(kASErrUnsupported);
    const CosObj dict = PDPageGetCosObj(page.HostPage);
    const CosObj resources = CosDictGet(dict, Atom("Resources"));
    std::set<ObjectId> seen;
    if (CosObjGetType(resources) != CosDict || !NamesAnyOf(resources, givenUp, seen, 0)) continue;
    // A page whose content can't be read keeps every name (it may draw any); the pass is
    // told.
    try {
      if (!page.AcquireContent()) ASRaise(kASErrUnsupported);
    } catch (const HostError& e) {
      RethrowIfFatal(e);
      unread = true;
      continue;
    }
    try {
      // Names the page draws at any depth stay: a form without resources of its own draws
      // from the page's.
      DrawnXObjects drawn;
      WalkContentElements(page.Content, CollectDrawnXObject, &drawn, identity);
      if (!drawn.all)
        CosDictPut(dict, Atom("Resources"),
                   ResourcesKeeping(page.GetCosDoc(), resources, drawn, &givenUp));
      // The forms it draws may share that dictionary, or name what was given up in theirs.
      std::vector<PDEElement> forms;
      WalkContentElements(page.Content, CollectDrawnForm, &forms, identity);
      for (PDEElement form : forms) {
        const CosObj stream = PDEFormGetCosObj(form);
        if (CosObjGetType(stream) != CosStream || !formsDone.insert(IdOf(stream)).second) continue;
        const CosObj formDict = CosStreamDict(stream);
        const CosObj own = CosDictGet(formDict, Atom("Resources"));
        std::set<ObjectId> formSeen;
        if (CosObjGetType(own) != CosDict || !NamesAnyOf(own, givenUp, formSeen, 0)) continue;
        DrawnXObjects inner;
        const PDEOwner content(PDEFormGetContent(form));
        WalkContentElements(content.get(), CollectDrawnXObject, &inner, identity);
        if (!inner.all)
          CosDictPut(formDict, Atom("Resources"),
                     ResourcesKeeping(page.GetCosDoc(), own, inner, &givenUp));
      }
    } catch (const HostError& e) {
      RethrowIfFatal(e);
      unread = true;
    }
    page.ReleaseContent();
  }
  if (unread) ASRaise(kPDErrDamaged);
}

std::vector<StructureElement> StructureElements(CosObj root) {
  std::vector<StructureElement> elements;
  if (CosObjGetType(root) != CosDict) return elements;
  // What is left to walk: an entry of a /K (an element, an array, a marked-content
  // reference or identifier), the element it belongs to and the page that element inherits.
  struct Left {
    CosObj obj;
    std::size_t owner;
    CosObj page;
  };
  std::vector<Left> left;
  std::set<ObjectId> visited;  // indirect elements, arrays and tree nodes: each walked once
  std::size_t walked = 0;
  const auto count = [&walked] {
    if (++walked > kMostStructureEntries)
      RaiseMalformed("the structure tree holds more than " + std::to_string(kMostStructureEntries) +
                     " elements, references and nodes; it was not walked to its end");
  };
  const auto pushArray = [&](CosObj array, std::size_t owner, CosObj page, bool pairs) {
    if (CosObjIsIndirect(array) && !visited.insert(IdOf(array)).second) return;
    // Pushed last to first, so that they are walked in order; a tree's /Nums or /Names
    // holds a key before each value.
    for (ASTArraySize i = CosArrayLength(array); i-- > 0;)
      if (!pairs || i % 2 == 1) left.push_back({CosArrayGet(array, i), owner, page});
  };
  // The number and name trees that also lead to elements (a file may name there elements
  // its /K does not reach): their leaves' values, walked after the tree from /K.
  for (const char* treeKey : {"IDTree", "ParentTree"}) {
    std::vector<CosObj> nodes{CosDictGet(root, Atom(treeKey))};
    std::vector<Left> values;
    while (!nodes.empty()) {
      const CosObj node = nodes.back();
      nodes.pop_back();
      if (CosObjGetType(node) != CosDict) continue;
      if (CosObjIsIndirect(node) && !visited.insert(IdOf(node)).second) continue;
      count();
      for (const char* leaves : {"Nums", "Names"}) {
        const CosObj array = CosDictGet(node, Atom(leaves));
        if (CosObjGetType(array) != CosArray) continue;
        for (ASTArraySize i = 1; i < CosArrayLength(array); i += 2)
          values.push_back({CosArrayGet(array, i), kNoStructureParent, CosObj{}});
      }
      const CosObj kids = CosDictGet(node, Atom("Kids"));
      if (CosObjGetType(kids) == CosArray)
        for (ASTArraySize i = CosArrayLength(kids); i-- > 0;) nodes.push_back(CosArrayGet(kids, i));
    }
    left.insert(left.end(), values.rbegin(), values.rend());
  }
  left.push_back({CosDictGet(root, Atom("K")), kNoStructureParent, CosObj{}});
  const auto addContentPage = [&](std::size_t owner, CosObj page) {
    if (owner == kNoStructureParent || !CosObjIsIndirect(page)) return;
    std::vector<ObjectId>& pages = elements[owner].ContentPages;
    const ObjectId id = IdOf(page);
    for (const ObjectId& known : pages)
      if (known == id) return;
    pages.push_back(id);
  };
  while (!left.empty()) {
    const Left next = left.back();
    left.pop_back();
    count();
    const CosType type = CosObjGetType(next.obj);
    if (type == CosInteger) {  // a marked-content identifier on the element's page
      if (next.page != CosObj{}) addContentPage(next.owner, next.page);
      continue;
    }
    if (type == CosArray) {
      pushArray(next.obj, next.owner, next.page, false);
      continue;
    }
    if (type != CosDict) continue;
    const CosObj ownPage = CosDictGet(next.obj, Atom("Pg"));
    const CosObj page = CosObjGetType(ownPage) == CosDict ? ownPage : next.page;
    // A marked-content or object reference: named by its /Type, or, where a file leaves
    // that out, a dictionary with an identifier or an object and no structure type.
    const CosObj kind = CosDictGet(next.obj, Atom("Type"));
    const bool reference =
        CosObjGetType(kind) == CosName
            ? CosNameValue(kind) == Atom("MCR") || CosNameValue(kind) == Atom("OBJR")
            : !CosDictKnown(next.obj, Atom("S")) &&
                  (CosDictKnown(next.obj, Atom("MCID")) || CosDictKnown(next.obj, Atom("Obj")));
    if (reference) {  // marked content or an annotation, on its own page or the element's
      if (page != CosObj{}) addContentPage(next.owner, page);
      continue;
    }
    if (CosObjIsIndirect(next.obj) && !visited.insert(IdOf(next.obj)).second) continue;
    const std::size_t index = elements.size();
    elements.push_back(StructureElement{next.obj, next.owner, page, {}});
    left.push_back({CosDictGet(next.obj, Atom("K")), index, page});
  }
  return elements;
}

void RemoveStructureAlternateTexts(CAcrobatDoc& document, const std::vector<ASInt32>& pages) {
  if (document.HostDoc == nullptr || pages.empty()) return;
  const CosObj root = CosDictGet(document.GetCatalog(), Atom("StructTreeRoot"));
  if (CosObjGetType(root) != CosDict) return;
  std::set<ObjectId> redacted;
  for (ASInt32 index : pages) {
    CAcrobatPage page;
    if (document.AcquirePage(page, index)) redacted.insert(IdOf(PDPageGetCosObj(page.HostPage)));
  }
  // An element with content on one of the pages, and every element above it.
  const std::vector<StructureElement> elements = StructureElements(root);
  std::vector<bool> over(elements.size(), false);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    bool onPage = false;
    for (const ObjectId& page : elements[i].ContentPages)
      onPage = onPage || redacted.count(page) != 0;
    for (std::size_t up = i; onPage && up != kNoStructureParent && !over[up];
         up = elements[up].Parent)
      over[up] = true;
  }
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (!over[i]) continue;
    for (const char* key : kStructureAlternateTextKeys)
      if (CosDictKnown(elements[i].Dict, Atom(key))) CosDictRemove(elements[i].Dict, Atom(key));
  }
}
