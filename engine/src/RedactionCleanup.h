#pragma once
// The clean-up the redaction pass (DocumentRedaction.cpp) makes after its pages, so that
// nothing it replaced or removed stays reachable in the saved file. Each may raise a host
// error.

#include <cstddef>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>

// An indirect object's number and generation.
using ObjectId = std::pair<ASInt32, ASInt32>;
inline ObjectId ObjectIdOf(CosObj obj) {
  return {static_cast<ASInt32>(CosObjGetID(obj)), static_cast<ASInt32>(CosObjGetGeneration(obj))};
}

// Whether a resource dictionary names one of `ids` in its /XObject or /Pattern, or through
// the resources of a form or a pattern's cell it names (bounded; each looked at once:
// `seen` holds those looked at, `depth` starts at 0).
bool NamesAnyOf(CosObj resources, const std::set<ObjectId>& ids, std::set<ObjectId>& seen,
                int depth);

// The annotations on the document's pages (indirect ones: what other objects can name).
std::map<ObjectId, CosObj> PageAnnotations(CAcrobatDoc& document);

// What names the annotations the pass removed (the page's annotations before it, less
// those after) loses them: the structure tree's object references, the form's /Fields
// and /CO, and every /AF that names them or the files they carried (unless an annotation
// that stays carries the same file).
void ForgetRemovedAnnotations(CAcrobatDoc& document, const std::map<ObjectId, CosObj>& before);

// Every page gets the resources it inherits as its own entry and the page tree's nodes lose
// theirs: a redacted page was written with new resources of its own, and the old ones,
// left on a node, would keep what it no longer draws (a replaced image, a form before its
// text was removed) in the saved file. Other pages keep what they draw.
void PushDownInheritedResources(CAcrobatDoc& document);

// The XObjects (images and forms) the page's content draws, at any depth, and the patterns
// it paints with. Content the caller holds stays held.
std::set<ObjectId> DrawnXObjectIds(CAcrobatPage& page);

// `givenUp` holds what the redacted pages drew before and no longer draw (the originals of
// what they redacted): every page's and form's resource dictionary that names one of them
// without its owner drawing it (at any depth) gets a copy of its own without that name, and
// without the patterns it never paints with whose cells' resources name one, so that a page
// sharing its resources with a redacted page keeps no unredacted original (the save drops
// what nothing names). A page that draws one keeps it. Raised when a page's
// content could not be read (that page keeps its names).
void ForgetGivenUpXObjects(CAcrobatDoc& document, const std::set<ObjectId>& givenUp);

// ---- The structure tree ----

// The keys of a structure element whose texts may repeat what its content shows: its
// alternate description, its replacement text and the expansion of its abbreviation.
inline constexpr const char* kStructureAlternateTextKeys[] = {"Alt", "ActualText", "E"};

// The parent of an element at the top of the tree (the root's kids, and the elements only
// the /IDTree or /ParentTree names).
inline constexpr std::size_t kNoStructureParent = static_cast<std::size_t>(-1);

// The most entries (elements, arrays, references, identifiers) one walk of a structure
// tree reads; a tree holding more is hostile.
inline constexpr std::size_t kMostStructureEntries = 10000000;

// A structure element, as the walk of the tree meets it.
struct StructureElement {
  CosObj Dict;
  std::size_t Parent = kNoStructureParent;  // the index of the element it was reached from
  CosObj Page;  // its /Pg, else that of the nearest element above it with one; null if none
  // The pages (distinct, in order) its own kids lie on: marked-content identifiers on Page,
  // marked-content and object references on their /Pg or Page.
  std::vector<ObjectId> ContentPages;
};

// The elements of a structure tree root (null: none) in the order of the tree: the kids of
// its /K at any depth, then the elements that only its /IDTree or /ParentTree names (with
// what is below them). Each element is met once: one reached again (a second parent, a
// loop) is passed over, as is an array. The walk keeps its own list of what is left, so a
// tree of any depth costs no stack. A tree of more than kMostStructureEntries entries is
// malformed (raised, saying so).
std::vector<StructureElement> StructureElements(CosObj root);
