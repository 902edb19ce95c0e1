#include <doctoolkit/TextQueryRanges.h>

#include <algorithm>

#include <common/RegularExpression.h>
#include <doctoolkit/PageConditions.h>

namespace {

// AddRangesForCriteria answers false both for a criteria it cannot run (not defined, a query
// that does not compile), whose range then simply finds nothing, and after a host error,
// which fails the expansion.
bool CanRun(const CPageRangeCriteria& criteria) {
  if (!criteria.IsDefined()) return false;
  if (criteria.Target == 2) return true;
  CRegularExpression expression;
  if (!expression.CompileTextQuery(criteria.FirstPageQuery)) return false;
  return criteria.Target != 3 || expression.CompileTextQuery(criteria.LastPageQuery);
}

}  // namespace

bool ExpandQueryRangesInGroup(CAcrobatDoc& doc, CGroupOfPageRanges& group) {
  CGroupOfPageRanges work = group;  // the group changes only when all went well
  for (size_t j = 0; j < work.Ranges.size();) {
    if (!work.Ranges[j].Query.Enable) {
      ++j;
      continue;
    }
    if (doc.HostDoc == nullptr) return false;
    const CPageRangeCriteria criteria = work.Ranges[j].Query;
    work.RemoveRangeAt(static_cast<int>(j));
    CGroupOfPageRanges found;
    if (!AddRangesForCriteria(doc, criteria, found, 0, -1)) {
      if (CanRun(criteria)) return false;
      continue;
    }
    if (!found.Ranges.empty()) {
      work.InsertRangesAt(static_cast<int>(j), found.Ranges);
      j += found.Ranges.size();  // found ranges are fixed: no criteria of their own
    }
  }
  group = std::move(work);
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
