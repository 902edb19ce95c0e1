#pragma once
// The clean-up the redaction pass (DocumentRedaction.cpp) makes after its pages, so that
// nothing it replaced or removed stays reachable in the saved file. Each may raise a host
// error.

#include <map>
#include <set>
#include <utility>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>

// An indirect object's number and generation.
using ObjectId = std::pair<ASInt32, ASInt32>;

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
