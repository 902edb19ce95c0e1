#include <doctoolkit/TextQueryRanges.h>

#include <algorithm>

#include <doctoolkit/PageConditions.h>

bool ExpandQueryRangesInGroup(CAcrobatDoc& doc, CGroupOfPageRanges& group) {
  for (size_t j = 0; j < group.Ranges.size();) {
    if (!group.Ranges[j].Query.Enable) {
      ++j;
      continue;
    }
    const CPageRangeCriteria criteria = group.Ranges[j].Query;
    group.RemoveRangeAt(static_cast<int>(j));
    CGroupOfPageRanges found;
    if (AddRangesForCriteria(doc, criteria, found, 0, -1) && !found.Ranges.empty()) {
      group.InsertRangesAt(static_cast<int>(j), found.Ranges);
      j += found.Ranges.size();  // found ranges are fixed: no criteria of their own
    }
  }
  return true;
}

bool ExpandQueryRanges(CAcrobatDoc& doc, std::vector<CGroupOfPageRanges>& groups) {
  for (CGroupOfPageRanges& group : groups)
    if (!ExpandQueryRangesInGroup(doc, group)) return false;
  groups.erase(std::remove_if(groups.begin(), groups.end(),
                              [](const CGroupOfPageRanges& g) { return g.Ranges.empty(); }),
               groups.end());
  return true;
}
