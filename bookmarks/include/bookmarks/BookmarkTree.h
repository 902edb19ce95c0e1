#pragma once
// The toolkit's layer over the host's outline: titles in their three forms (raw PDF text,
// narrow host text, UTF-16), "GoTo" actions to pages, creating bookmarks (also a whole title
// path at once), finding bookmarks by title or by their depth-first number, and walking a
// tree with procedures. No function owns a bookmark; the document owns the tree.
//
// Three tests stay apart: valid (the host's test; true for the root), Cos-null (the
// bookmark's object is the Cos null object: the end of a sibling or child list) and the
// null bookmark (all zero), which lookups give when they find nothing.
//
// Every function tests validity first and answers false, an empty string or the null
// bookmark for an invalid bookmark; none lets a host error reach its caller.

#include <host/HostCalls.h>
#include <host/PDTypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

class CAcrobatDoc;

// ---- Tests ----
bool IsBookmarkValid(PDBookmark bookmark);
// The bookmark's object is the Cos null object (the end of a list).
bool IsBookmarkCosNull(PDBookmark bookmark);
// The bookmark's object is not the Cos null object.
bool IsBookmarkObjectValid(PDBookmark bookmark);
constexpr PDBookmark NullBookmark() { return PDBookmark{0, 0}; }

// ---- Titles ----
// The title in the host encoding; with `controlToBlank` every control character (a byte
// below 32, or 127) becomes a blank; trimmed of white space at both ends.
void GetBookmarkTitle(PDBookmark bookmark, CString& title, bool controlToBlank);
// The same without the trimming.
void GetBookmarkTitleUntrimmed(PDBookmark bookmark, CString& title, bool controlToBlank);
// The title through a host text of the raw title bytes; no blanking, no trimming.
void GetBookmarkTitleW(PDBookmark bookmark, CStringW& title);
// A new host text of the title (the caller destroys it); null for an invalid bookmark.
ASText GetBookmarkTitleText(PDBookmark bookmark);
// The raw title bytes; false for an invalid bookmark.
bool GetBookmarkTitleBytes(PDBookmark bookmark, CString& bytes);
// The narrow text in the host encoding, written as PDF text: UTF-16BE with a byte-order
// mark with `unicode`, else PDFDocEncoding. False for a null text or an invalid bookmark.
bool SetBookmarkTitle(PDBookmark bookmark, const char* text, bool unicode);
// The text as a PDF text string (PDFDocEncoding where it holds the text, else UTF-16BE).
bool SetBookmarkTitleW(PDBookmark bookmark, const CStringW& text);
// The source's raw title bytes onto the target; false unless both are valid.
bool CopyBookmarkTitle(PDBookmark target, PDBookmark source);

// ---- Actions and destinations ----
// The action becomes the bookmark's; false unless both are valid. The action it replaces
// is left alone (a link or another bookmark may still use it).
bool SetBookmarkAction(PDBookmark bookmark, PDAction action);
// A "GoTo" action to the page (zero-based) of the bookmark's own document, showing the
// whole page ("Fit"); false for an invalid bookmark or a page the document does not have.
bool SetBookmarkGoToPage(PDBookmark bookmark, ASInt32 pageIndex);
// The document that holds the bookmark; null for an invalid one.
PDDoc GetBookmarkDocument(PDBookmark bookmark);
// The bookmark is valid and its action is a valid "GoTo" ("GoToR") action.
bool IsGoToBookmark(PDBookmark bookmark);
bool IsGoToRBookmark(PDBookmark bookmark);
// The destination page of a "GoTo" bookmark; -1 and false otherwise.
bool GetBookmarkDestinationPage(PDBookmark bookmark, ASInt32& page);
// The page label of a "GoTo" bookmark's destination page; empty and false otherwise.
bool GetBookmarkDestinationLabel(PDBookmark bookmark, CStringW& label);
// The page a bookmark leads to in the document: a "GoTo" destination resolved there, or
// the number a "JavaScript" action assigns to "this.pageNum" (a number that does not fit
// a page index is refused). False for other actions.
bool GetBookmarkTargetPage(const CAcrobatDoc& doc, PDBookmark bookmark, ASInt32& page);

// ---- Creation ----
// A new last child titled with the narrow text; false for an invalid parent.
bool AddNewChildBookmark(PDBookmark parent, const char* title, PDBookmark& added);
// A new last child leading to the page, titled with the text. False on a host error or
// when the page cannot be set (a bookmark made before that stays in the tree).
bool AddChildBookmarkToPage(PDBookmark parent, const CStringW& title, ASInt32 pageIndex,
                            PDBookmark& added);
bool AddChildBookmarkToPageA(PDBookmark parent, const char* title, ASInt32 pageIndex,
                             PDBookmark& added);
// A new bookmark leading to the page (view "XYZ" at the page's top left, zoom kept), put
// before the bookmark of the tree index (depth-first number among the bookmarks the
// document had); last at the top level for a negative index or one past them all.
bool InsertBookmark(CAcrobatDoc& doc, ASInt32 pageIndex, const CStringW& title, ASInt32 treeIndex);
bool InsertBookmarkA(CAcrobatDoc& doc, ASInt32 pageIndex, const CString& title, ASInt32 treeIndex);

using BookmarkProc = bool (*)(PDBookmark bookmark, void* userData);
using BookmarkLevelProc = bool (*)(PDBookmark bookmark, int level, const CStringArrayW& parts,
                                   void* userData);
// The bookmark at the end of a "\"-separated title path below `start`, each part found
// among the current bookmark and its direct children or created (closed) as a last child;
// the procedure is called on each bookmark created. Blank parts are skipped.
PDBookmark FindOrCreateBookmarkByPath(PDBookmark start, const CStringW& path, BookmarkProc proc,
                                      void* userData);
PDBookmark FindOrCreateBookmarkByPathA(PDBookmark start, const CString& path, BookmarkProc proc,
                                       void* userData);
PDBookmark FindOrCreateBookmarkByPathLevels(PDBookmark start, const CStringW& path,
                                            BookmarkLevelProc proc, void* userData);
PDBookmark FindOrCreateBookmarkByPathLevelsA(PDBookmark start, const CString& path,
                                             BookmarkLevelProc proc, void* userData);

// ---- Finding and walking ----
// The first bookmark in pre-order below `start` (`start` included) whose title equals the
// text (ordinal with `matchCase`, else ignoring case); the null bookmark when none does.
// A bookmark met a second time (a damaged, cyclic outline) is not walked again.
void FindBookmarkByTitle(PDBookmark start, PDBookmark& found, const CStringW& title,
                         bool matchCase);
void FindBookmarkByTitleA(PDBookmark start, PDBookmark& found, const CString& title,
                          bool matchCase);
// Pre-order walk (post-order for the second); each next sibling is taken before the
// current bookmark is visited, so a procedure may unlink, move or destroy the bookmark it
// is given. False when a procedure returned false (the walk stops) or there is none.
bool EnumBookmarkTree(PDBookmark start, BookmarkProc proc, void* userData, bool skipStart);
bool EnumBookmarkTreePostOrder(PDBookmark start, BookmarkProc proc, void* userData, bool skipStart);
// As EnumBookmarkTree; a bookmark's children are visited only when `descend` (if given)
// returns true for it.
bool EnumBookmarkTreeFiltered(PDBookmark start, BookmarkProc proc, BookmarkProc descend,
                              void* userData, bool skipStart);
// Every bookmark below, depth first, each before its descendants; false for an invalid one.
bool CollectBookmarkDescendants(PDBookmark bookmark, std::vector<PDBookmark>& out);
bool CollectBookmarkChildren(PDBookmark bookmark, std::vector<PDBookmark>& out);
// The bookmark of a depth-first number (0 the first top-level bookmark); the null bookmark
// and false past the last. False and `found` untouched for an invalid root.
bool GetBookmarkByTreeIndex(PDBookmark root, ASInt32 index, PDBookmark& found);
// All bookmarks below the root; false with 0 when there is no valid root.
bool CountBookmarks(const CAcrobatDoc& doc, ASInt32& count);
// The root bookmark of a host document.
void GetDocRootBookmark(PDBookmark& root, PDDoc doc);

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
