#pragma once
// Page ranges defined by a text query, turned into fixed page ranges: every range of a group
// whose criteria is enabled is replaced, in place, by the ranges its query finds in the
// document.

#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <jobs/PageRanges.h>

// Replaces each query range of the group by what AddRangesForCriteria finds over all pages
// (nothing when it finds nothing, or when its criteria is not defined or does not compile).
// True without query ranges; false, with the group unchanged, when a query range meets no
// document or a host error.
bool ExpandQueryRangesInGroup(CAcrobatDoc& doc, CGroupOfPageRanges& group);
// ExpandQueryRangesInGroup for every group in order (false at the first failure), then every
// group left without ranges is removed.
bool ExpandQueryRanges(CAcrobatDoc& doc, std::vector<CGroupOfPageRanges>& groups);
