#pragma once
// The toolkit's layer over the host's outline: titles, "GoTo" tests and destination pages,
// and finding bookmarks by title. No function owns a bookmark; the document owns the tree.

#include <host/HostCalls.h>
#include <host/PDTypes.h>
#include <platform/Strings.h>

// The title through a host text of the raw title bytes; empty for an invalid bookmark.
void GetBookmarkTitleW(PDBookmark bookmark, CStringW& title);
// The bookmark is valid and its action is a valid "GoTo" action.
bool IsGoToBookmark(PDBookmark bookmark);
// The destination page of a "GoTo" bookmark; -1 and false otherwise.
bool GetBookmarkDestinationPage(PDBookmark bookmark, ASInt32& page);
// The first bookmark in pre-order below `start` (`start` included) whose title equals the
// text (ordinal with `matchCase`, else ignoring case); the null bookmark (all zero) when
// none does. A bookmark met a second time (a damaged, cyclic outline) is not walked again.
void FindBookmarkByTitle(PDBookmark start, PDBookmark& found, const CStringW& title,
                         bool matchCase);
void FindBookmarkByTitleA(PDBookmark start, PDBookmark& found, const CString& title,
                          bool matchCase);

// The value of the bookmark page map: the section of pages that a bookmark opens.
class CBookmarkInfo {
 public:
  ASInt32 FirstPage = -1;
  ASInt32 LastPage = -1;
  ASInt32 Level = 0;
  ASInt32 Reserved1 = 0;
  CString Text1;
  CString Text2;
  bool Flag = false;
  ASInt32 Reserved2 = 0;
};
