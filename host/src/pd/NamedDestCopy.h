#pragma once
// Named destinations that travel with pages copied into another document.

#include <vector>

#include "pd/PDImpl.h"

namespace qs::host::pd {

// `copies` are the new pages of `target` (with their copied annotations) made from pages
// first..first+copies.size()-1 of `source`, another document. A link or "GoTo" action of
// those annotations whose destination is a name (a name object or a string) that `source`
// resolves to one of the copied pages gets that name in `target`, leading to the copy: in
// the target's /Dests dictionary when it has one, else in its /Dests name tree (made when
// it has none). A name the target already holds is taken by a new one ("name_1",
// "name_2", ...). The copied annotations are rewritten to the name the target gives, as a
// name object when it went into the dictionary and as a string when it went into the tree
// (where readers look for each). Names that lead to pages not copied are left as they are.
void CarryNamedDestinations(PDDocRec& target, PDDocRec& source, ASInt32 first,
                            const std::vector<QPDFObjectHandle>& copies);

}  // namespace qs::host::pd
