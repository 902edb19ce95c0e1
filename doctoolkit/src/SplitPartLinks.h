#pragma once
// Where the pages of a split plan end up in the finished part files, and the links and
// bookmarks of a part renumbered to match.
//
// The links and bookmarks of a part are rebuilt while the part holds only its group's pages
// (behind its placeholder): one that leads into another part file names the page by its
// position among that group's pages. Each part is then finished: a cover page, the deletion
// of its first or last page and a cover document change what comes before a page, or take
// it away. This layout knows each part's final front from the job's options, so that every
// link and bookmark leads to the same page as in the source; one that leads to a page no part
// file holds leads to that page of the source file instead, as a link to a page outside the
// plan does.

#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/BookmarkSplitCopy.h>
#include <doctoolkit/SplitJobSettings.h>
#include <host/CosTypes.h>
#include <platform/Strings.h>

class CSplitPartLinks {
 public:
  // The layout of every part of the plan under the job's options (the cover document is
  // opened to count its pages).
  CSplitPartLinks(CAcrobatDoc& source, const SplitPlan& plan, const CSplitJobSettings& settings);

  // The zero-based index in the finished file of group `group` of the page at `position`
  // of the group's pages; -1 when the file does not hold it.
  int FinalIndex(int group, int position) const;

  // Before page `index` of the part of group `group` is deleted (the part as it stands
  // after its cover page; `firstGone` when its first page was deleted before): every "GoTo"
  // of the part that leads to it leads to that page of the source file instead. Host
  // errors rise.
  void RedirectDeletedPage(CAcrobatDoc& part, int group, int index, bool firstGone) const;

  // Every "GoToR" of the part that leads to another part file by position gets the page's
  // index in that finished file, or leads to the page in the source file when no part file
  // holds it. Host errors rise.
  void RenumberPartFileLinks(CAcrobatDoc& part, int group) const;

 private:
  // For each group: the index of each position's page among the pages the group's ranges
  // add (padding pages count), -1 for a position whose page the copy leaves out.
  struct CGroupLayout {
    std::vector<int> contentOf;
    int contentCount = 0;
  };

  // The group whose Filename the "GoToR" names (relative names against the part's folder);
  // -1 for any other file.
  int TargetGroup(CAcrobatDoc& part, int group, CosObj action) const;
  // The action leads to page `page` of the source file, with the view `dest` (an array
  // whose first element is replaced; a null one keeps the action's own "D" array).
  void LeadToSource(CAcrobatDoc& part, CosObj action, int page, CosObj dest) const;
  // The source page of position `position` of the group; -1 past its pages.
  int SourcePage(int group, int position) const;

  CAcrobatDoc& m_source;
  const SplitPlan& m_plan;
  std::vector<CGroupLayout> m_groups;
  int m_coverPage = 0;
  bool m_deleteFirst = false;
  bool m_deleteLast = false;
  int m_coverDocumentPages = 0;
};
