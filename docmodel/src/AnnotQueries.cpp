// Page annotation queries and removal: by kind, intent, object number and place; texts of
// annotations; quadrilaterals; visibility and lock.
#include <algorithm>
#include <string_view>

#include <docmodel/AcrobatElement.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/ContentWalks.h>
#include <docmodel/CosStrings.h>
#include <docmodel/FixedGeometry.h>
#include <docmodel/LinkAnnot.h>
#include <docmodel/PageAnnots.h>

#include <common/HostErrors.h>
#include <common/HostValues.h>
#include <common/TextEncoding.h>
#include <host/HostError.h>

namespace {

CStringW Wide(std::string_view text) {
  // Host names and strings are turned into wide text so that they can be looked up in the callers'
  // CStringW sets.
  CStringW out;
  Utf8ToWide(text, out);
  return out;
}

// Keeps an element whose box, in page space, meets the area.
bool ElementIntersectsAreaProc(CElementLocation& location, PDEElement element, int /*type*/,
                               void* clientData) {
  // The client data must point to a rectangle in page space that outlives the walk. The element's
  // own box is brought there by location.matrix; the wrapper only borrows the element.
  const auto& area = *static_cast<const ASFixedRect*>(clientData);
  return CAcrobatElement(element).IntersectsRect(area, &location.matrix);
}

// Appends "Subj" and "Contents" of the annotation, each a non-empty Cos string.
void AppendSubjectAndContents(PDAnnot annot, CString& out) {
  const CosObj dict = PDAnnotGetCosObj(annot);
  for (const char* key : {"Subj", "Contents"}) {
    const CosObj value = CosDictGet(dict, Atom(key));
    // A missing entry reads as a null object, which is not a string, so it is skipped like an
    // entry of the wrong type.
    if (CosObjGetType(value) != CosString) continue;
    CString piece;
    if (!GetCosStringA(value, piece, true, true) || piece.empty()) continue;
    // The break goes between pieces, never before the first. As the text grows across annotations,
    // it separates them too: "A" and "B" give "A\r\nB".
    if (!out.empty()) out += "\r\n";
    out += piece;
  }
}

// The annotations of the page that pass `take`, first to last, with their text.
template <typename Take>
bool CollectTexts(CAcrobatPage& page, CString& out, const ASFixedRect& area, bool useArea,
                  Take take) {
  // Cleared first, and the result tells whether any text was found, so a page with no matching
  // text returns false just as a missing page does.
  out.clear();
  if (page.HostPage == nullptr) return false;
  ASFixedRect user = area;
  // The area comes in view coordinates while annotation rectangles are in user space, so it is
  // converted once before the loop.
  if (useArea) page.ViewRectToUserRect(area, user);
  const int count = page.GetAnnotCount();
  for (int i = 0; i < count; ++i) {
    const PDAnnot annot = page.GetAnnot(i);
    if (!PDAnnotIsValid(annot) || !take(annot)) continue;
    if (useArea) {
      ASFixedRect box{};
      PDAnnotGetRect(annot, &box);
      if (!FixedRectsIntersect(box, user)) continue;
    }
    AppendSubjectAndContents(annot, out);
  }
  return !out.empty();
}

}  // namespace

// An annotation goes if its object number, its intent or its subtype is listed; one match is
// enough. True is returned even when nothing matched.
bool RemovePageAnnotsByType(CAcrobatPage& page, const std::set<CStringW>& subtypes,
                            const std::set<CStringW>& intents, const std::set<ASInt32>& objNums,
                            bool removePopups) {
  std::set<ASInt32> popups;
  const ASAtom itKey = Atom("IT"), popupKey = Atom("Popup");
  // Runs from the last to the first, so a removal does not shift the indexes still to be visited.
  for (int i = page.GetAnnotCount() - 1; i >= 0; --i) {
    const PDAnnot annot = page.GetAnnot(i);
    if (!PDAnnotIsValid(annot)) continue;
    const CStringW subtype = Wide(ASAtomGetString(PDAnnotGetSubtype(annot)));
    const CosObj dict = PDAnnotGetCosObj(annot);
    const ASInt32 number = CosObjGetID(dict);
    ASInt32 popup = -1;
    // Read before the annotation is removed, while its dictionary is still at hand.
    if (CosDictKnown(dict, popupKey)) popup = CosObjGetID(CosDictGet(dict, popupKey));
    bool remove = objNums.count(number) != 0;
    if (!remove && CosDictKnown(dict, itKey)) {
      CString intent;
      if (GetCosNameOrString(CosDictGet(dict, itKey), intent))
        remove = intents.count(Wide(intent)) != 0;
    }
    if (!remove) remove = subtypes.count(subtype) != 0;
    if (!remove) continue;
    page.RemoveAnnot(i);
    // Only real object numbers are kept: -1 means that there is no popup, and 0 is the number of a
    // direct object, which could not be told from others.
    if (popup >= 1) popups.insert(popup);
  }
  // The popups go in a second pass by object number, since their indexes may have shifted. It gets
  // empty subtype and intent sets and false for removePopups, so it cannot recurse again.
  if (!popups.empty() && removePopups) return RemovePageAnnotsByType(page, {}, {}, popups, false);
  return true;
}

// Fills a flat list x, y, x, y. If a host error stops the reading, false is returned and the pairs
// read so far remain in the list.
bool GetAnnotQuadPoints(PDAnnot annot, std::vector<ASFixed>& out) {
  out.clear();
  try {
    if (!PDAnnotIsValid(annot)) return false;
    const CosObj quad = CosDictGet(PDAnnotGetCosObj(annot), Atom("QuadPoints"));
    if (CosObjGetType(quad) != CosArray) return false;
    const ASTArraySize n = CosArrayLength(quad);
    // Only whole pairs are taken: of 9 numbers the first 8 are used and the last is dropped.
    for (ASTArraySize i = 0; i + 1 < n; i += 2) {
      const ASFixed x = CosFixedValue(CosArrayGet(quad, i));
      const ASFixed y = CosFixedValue(CosArrayGet(quad, i + 1));
      out.push_back(x);
      out.push_back(y);
    }
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CAcrobatPage::RemoveAnnotsOverArea(const ASFixedRect& area, double minimumRatio,
                                        const CString& subtype, bool allSubtypes, int& removed) {
  // Counts the annotations removed by this call and is set to 0 even when there is no page.
  removed = 0;
  if (HostPage == nullptr) return false;
  const ASAtom wanted = ASAtomFromString(subtype.c_str());
  for (int i = GetAnnotCount() - 1; i >= 0; --i) {
    const PDAnnot annot = GetAnnot(i);
    if (!PDAnnotIsValid(annot)) continue;
    if (!allSubtypes && PDAnnotGetSubtype(annot) != wanted) continue;
    ASFixedRect box{};
    PDAnnotGetRect(annot, &box);
    // The limit is inclusive: an annotation whose ratio equals minimumRatio is removed.
    if (minimumRatio <= FixedRectOverlapRatio(area, box)) {
      RemoveAnnot(i);
      ++removed;
    }
  }
  return true;
}

// The area is in page space and is not converted from view coordinates. Whatever partly meets it
// stays whole. Annotations are pruned even if the content walk fails; the result reports the walk
// alone.
bool CAcrobatPage::RemoveOutsideArea(const ASFixedRect& area) {
  if (HostPage == nullptr) return false;
  // The walk takes its client data as a non-const pointer, so it gets a copy rather than the
  // caller's rectangle.
  ASFixedRect copy = area;
  const bool walked = DeletePageElementsWhere(*this, ElementIntersectsAreaProc, &copy);
  for (int i = GetAnnotCount() - 1; i >= 0; --i) {
    const PDAnnot annot = GetAnnot(i);
    if (!PDAnnotIsValid(annot)) continue;
    ASFixedRect box{};
    PDAnnotGetRect(annot, &box);
    if (!FixedRectsIntersect(box, area)) RemoveAnnot(i);
  }
  return walked;
}

bool CAcrobatPage::RemoveAllContentAndAnnots() {
  if (!AcquireContent()) return false;
  for (ASInt32 i = PDEContentGetNumElems(Content) - 1; i >= 0; --i)
    PDEContentRemoveElem(Content, i);
  // The content stays acquired and is written to the page only by ReleaseContent, CommitContent or
  // Close, whereas the annotations below are removed at once.
  ContentChanged = true;
  for (int i = GetAnnotCount() - 1; i >= 0; --i)
    if (PDAnnotIsValid(GetAnnot(i))) RemoveAnnot(i);
  return true;
}

bool CAcrobatPage::GetAnnotsText(CString& out, const ASFixedRect& area, bool useArea,
                                 bool skipFreeText) {
  const ASAtom freeText = Atom("FreeText");
  // The area is in view coordinates and is ignored unless useArea is set. With skipFreeText,
  // annotations of that subtype are left out whatever text they hold.
  return CollectTexts(*this, out, area, useArea, [&](PDAnnot annot) {
    return !(skipFreeText && PDAnnotGetSubtype(annot) == freeText);
  });
}

bool CAcrobatPage::GetAnnotSubjectsAndContents(CString& out, const ASFixedRect& area, bool useArea,
                                               const std::vector<ASAtom>& subtypes) {
  return CollectTexts(*this, out, area, useArea, [&](PDAnnot annot) {
    const ASAtom subtype = PDAnnotGetSubtype(annot);
    // An empty list matches no subtype, so the call then returns false with no text.
    return std::find(subtypes.begin(), subtypes.end(), subtype) != subtypes.end();
  });
}

// False also means that no page is attached, so it does not prove that a link is there.
bool CAcrobatPage::IsFreeOfLinksOverRect(const ASFixedRect& rect) const {
  if (HostPage == nullptr) return false;
  const ASAtom link = Atom("Link");
  const int count = GetAnnotCount();
  for (int i = 0; i < count; ++i) {
    const PDAnnot annot = GetAnnot(i);
    if (!PDAnnotIsValid(annot) || PDAnnotGetSubtype(annot) != link) continue;
    ASFixedRect box{};
    PDAnnotGetRect(annot, &box);
    // The limit is exclusive: a link with a ratio of exactly 0.95 does not count as covering.
    if (FixedRectOverlapRatio(rect, box) > 0.95) return false;
  }
  return true;
}

bool CAcrobatPage::HasAnnotOverRect(const ASFixedRect& rect) const {
  if (HostPage == nullptr) return false;
  return PageHasLinkOverRect(HostPage, rect, true, 0.95);
}

// With colorMode 0 the colour is ignored. With 1 only annotations of the given colour change. With
// any other value the rest get the opposite state: for visible true and locked false, matching
// ones are shown and unlocked, the others hidden and locked.
bool CAcrobatPage::SetAnnotVisibilityAndLock(ASAtom subtype, const CColorValue& color,
                                             int colorMode, bool visible, bool locked,
                                             bool changeVisibility, bool changeLock) {
  if (HostPage == nullptr) return false;
  const int count = GetAnnotCount();
  for (int i = 0; i < count; ++i) {
    const PDAnnot annot = GetAnnot(i);
    if (!PDAnnotIsValid(annot) || PDAnnotGetSubtype(annot) != subtype) continue;
    bool show = visible, lock = locked;
    if (colorMode != 0) {
      PDColorValueRec host{};
      CColorValue own;
      // An annotation without a colour keeps the default CColorValue and is compared as such.
      if (PDAnnotGetColor(annot, &host)) {
        own.space = static_cast<ASInt16>(host.space);
        for (int c = 0; c < 4; ++c) own.component[c] = host.value[c];
      }
      if (!own.IsEqual(color)) {
        if (colorMode == 1) continue;
        show = !visible;
        lock = !locked;
      }
    }
    PDAnnotFlags flags = PDAnnotGetFlags(annot);
    // Each change touches one bit and only when asked for, so the other flags of the annotation
    // survive.
    if (changeVisibility) flags = show ? (flags & ~pdAnnotHidden) : (flags | pdAnnotHidden);
    if (changeLock) flags = lock ? (flags | pdAnnotLock) : (flags & ~pdAnnotLock);
    PDAnnotSetFlags(annot, flags);
  }
  return true;
}
