/*
 * Reads, titles, creates, finds and counts the bookmarks of a PDF through the Acrobat host calls.
 * A HostError caught here goes to RethrowIfFatal first; what that lets pass becomes a false, null,
 * empty or partial result. Title readers share ReadTitleBytes and differ in how they decode its
 * bytes. Creation adds a child first, then sets title and destination on it, so the new bookmark
 * is in the tree before it is complete. Searches and walks remember visited handles by their two
 * words, which ends them on cyclic outlines; index lookup and counting build on these walks.
 */
#include <bookmarks/BookmarkTree.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <bookmarks/AcrobatAction.h>
#include <bookmarks/BookmarkActions.h>
#include <common/HostErrors.h>
#include <common/HostText.h>
#include <common/StringUtils.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/CosStrings.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

using Seen = std::set<std::pair<ASUns32, ASUns32>>;

// Without matchCase the comparison runs on lowered copies, so the arguments keep their case;
// titles of different length are told apart before anything is copied.
bool TitlesEqual(const CStringW& a, const CStringW& b, bool matchCase) {
  if (matchCase) return a == b;
  if (a.size() != b.size()) return false;
  CStringW lowerA = a, lowerB = b;
  MakeLowerInvariant(lowerA);
  MakeLowerInvariant(lowerB);
  return lowerA == lowerB;
}

bool IsNarrowSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Narrows the half-open range [begin, end) from both sides. " ab " gives begin 1 and end 3, so
// substr(1, 2) keeps "ab"; for all-blank text begin meets end and the result is empty.
void TrimNarrow(CString& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsNarrowSpace(text[begin])) ++begin;
  while (end > begin && IsNarrowSpace(text[end - 1])) --end;
  text = text.substr(begin, end - begin);
}

// White space as the C run time classifies wide characters.
bool IsWideSpace(char16_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

void TrimWide(CStringW& text) {
  size_t end = text.size();
  while (end > 0 && IsWideSpace(text[end - 1])) --end;
  size_t begin = 0;
  while (begin < end && IsWideSpace(text[begin])) ++begin;
  text = text.substr(begin, end - begin);
}

// The raw title bytes; false for an invalid bookmark.
bool ReadTitleBytes(PDBookmark bookmark, CString& bytes) {
  bytes.clear();
  if (!PDBookmarkIsValid(bookmark)) return false;
  // A null buffer asks the host for the length alone; the second call below copies the bytes.
  const ASInt32 length = PDBookmarkGetTitle(bookmark, nullptr, 0);
  // An empty title still counts as success, so that callers can tell it from an invalid bookmark.
  if (length <= 0) return true;
  // The host is told of one byte less than the buffer holds: a length of 5 gives 9 zeroed bytes
  // and a stated size of 8.
  std::vector<char> buffer(static_cast<size_t>(length) + 4, '\0');
  const ASInt32 copied = PDBookmarkGetTitle(bookmark, buffer.data(), length + 3);
  // The count decides the length, not a terminator: titles stored as UTF-16 contain zero bytes
  // that must survive.
  bytes.assign(buffer.data(), static_cast<size_t>(copied > 0 ? copied : 0));
  return true;
}

// The Cos object of page `pageIndex` of the document; raises for a page it does not have.
CosObj PageObject(PDDoc doc, ASInt32 pageIndex) {
  PDPage page = PDDocAcquirePage(doc, pageIndex);
  CosObj obj{0, 0};
  // The acquired page has to be released on both paths, so a failing call releases it before the
  // error goes on.
  try {
    obj = PDPageGetCosObj(page);
  } catch (...) {
    PDPageRelease(page);
    throw;
  }
  PDPageRelease(page);
  return obj;
}

// The decimal number after "this.pageNum" and the next "="; false when there is none or it
// does not fit a page index (it is refused, not wrapped).
bool ParsePageNumber(const CString& script, ASInt32& page) {
  const size_t found = script.find("this.pageNum");
  if (found == CString::npos) return false;
  // Whatever stands between the name and the sign is skipped. "this.pageNum = 4;" gives 4, since
  // strtoll passes the blank and stops at the semicolon; "this.pageNum == 4" fails, because the
  // text after the first sign starts with another one.
  const size_t equals = script.find('=', found + std::strlen("this.pageNum"));
  if (equals == CString::npos) return false;
  const char* start = script.c_str() + equals + 1;
  char* end = nullptr;
  // strtoll reports overflow through errno but does not reset it on success, so an old ERANGE
  // would otherwise refuse a good number.
  errno = 0;
  const long long value = std::strtoll(start, &end, 10);
  if (end == start || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
  page = static_cast<ASInt32>(value);
  return true;
}

// Goes down one level per path part, taking the child with that title or creating it. With "A\B"
// and only A present, A is found, B is created under it, and the callback runs once, for B with
// level 1. An invalid start comes back unchanged; a failure on the way yields the deepest bookmark
// reached, so the caller can't take the result as proof that the whole path exists.
template <typename Proc, typename Call>
PDBookmark FindOrCreateByPathImpl(PDBookmark start, const CStringW& path, Proc proc,
                                  Call callProc) {
  CStringArrayW parts;
  TokenizeToArrayW(path, u"\\", parts);
  if (!IsBookmarkValid(start)) return start;
  PDBookmark current = start;
  try {
    for (size_t i = 0; i < parts.size(); ++i) {
      // A copy is trimmed, so the callback receives the parts as they were split. A blank part is
      // skipped but still uses up its level number.
      CStringW part = parts[i];
      TrimWide(part);
      if (part.empty()) continue;
      CHostText text(part);
      ASInt32 length = 0;
      char* bytes = text.CopyPDText(&length);
      PDBookmark found{0, 0};
      try {
        // The depth of 1 keeps the search from going below the children of `current`; a deeper
        // bookmark with the same title must not match.
        found = PDBookmarkGetByTitle(current, bytes, length, 1);
      } catch (...) {
        // The buffer from CopyPDText belongs to this function and is freed whether or not the
        // lookup raises.
        ASfree(bytes);
        throw;
      }
      ASfree(bytes);
      if (!IsBookmarkValid(found)) {
        // Added without a title because AddNewChildBookmark takes narrow text; SetBookmarkTitleW
        // then writes the wide one.
        if (!AddNewChildBookmark(current, "", found)) return current;
        SetBookmarkTitleW(found, part);
        if (proc != nullptr) callProc(found, static_cast<int>(i), parts);
        // Runs after the callback, so a new bookmark ends up closed even if the callback opened
        // it.
        PDBookmarkSetOpen(found, false);
      }
      current = found;
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
  return current;
}

}  // namespace

// ---- Tests ----

bool IsBookmarkValid(PDBookmark bookmark) {
  try {
    return PDBookmarkIsValid(bookmark);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Serves as the end test of the sibling loops. A host error counts as null, which makes such a
// loop stop instead of following a broken link.
bool IsBookmarkCosNull(PDBookmark bookmark) {
  try {
    return CosObjEqual(PDBookmarkGetCosObj(bookmark), CosNewNull());
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return true;
  }
}

bool IsBookmarkObjectValid(PDBookmark bookmark) { return !IsBookmarkCosNull(bookmark); }

// ---- Titles ----

void GetBookmarkTitleUntrimmed(PDBookmark bookmark, CString& title, bool controlToBlank) {
  title.clear();
  try {
    CString bytes;
    if (!ReadTitleBytes(bookmark, bytes) || bytes.empty()) return;
    const ASUns32 n = static_cast<ASUns32>(bytes.size());
    // Leaves four host bytes per title byte, plus a zero that the conversion can't reach: for 3
    // bytes the buffer has 28 and the host is told 27. The assignment below relies on that
    // terminator.
    std::vector<char> host(4 * static_cast<size_t>(n) + 16, '\0');
    PDXlateToHostEx(bytes.data(), n, host.data(), 4 * n + 15);
    title = host.data();  // up to the first zero byte
    if (controlToBlank)
      for (char& c : title)
        if (IsControlChar(c)) c = ' ';
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    title.clear();
  }
}

void GetBookmarkTitle(PDBookmark bookmark, CString& title, bool controlToBlank) {
  // Trimming comes last, so control characters turned into blanks at either end are removed too.
  GetBookmarkTitleUntrimmed(bookmark, title, controlToBlank);
  TrimNarrow(title);
}

// Decodes the stored bytes directly to wide text without the detour through the host encoding,
// which can't hold every character. No trimming is done here.
void GetBookmarkTitleW(PDBookmark bookmark, CStringW& title) {
  title.clear();
  try {
    CString bytes;
    if (!ReadTitleBytes(bookmark, bytes)) return;
    PDTextToWide(title, bytes.data(), static_cast<ASInt32>(bytes.size()));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    title.clear();
  }
}

// Null stands for an invalid bookmark or a host error; an empty title is still converted. The
// caller owns the returned ASText.
ASText GetBookmarkTitleText(PDBookmark bookmark) {
  try {
    CString bytes;
    if (!ReadTitleBytes(bookmark, bytes)) return nullptr;
    return ASTextFromSizedPDText(bytes.data(), static_cast<ASInt32>(bytes.size()));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return nullptr;
  }
}

// Guarded form of ReadTitleBytes, which itself lets host errors out. True with empty bytes means a
// valid bookmark without title text.
bool GetBookmarkTitleBytes(PDBookmark bookmark, CString& bytes) {
  try {
    return ReadTitleBytes(bookmark, bytes);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    bytes.clear();
    return false;
  }
}

bool SetBookmarkTitle(PDBookmark bookmark, const char* text, bool unicode) {
  if (text == nullptr || !IsBookmarkValid(bookmark)) return false;
  try {
    const ASUns32 n = static_cast<ASUns32>(std::strlen(text));
    // The converted title can be longer than the input, hence the factor of four. The count
    // returned by the conversion is passed on, so zero bytes within the result don't cut the title
    // short.
    std::vector<char> pd(4 * static_cast<size_t>(n) + 16, '\0');
    const ASUns32 written =
        PDXlateToPDFDocEncEx(unicode, text, n, pd.data(), static_cast<ASUns32>(pd.size()));
    PDBookmarkSetTitle(bookmark, pd.data(), static_cast<ASInt32>(written));
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool SetBookmarkTitleW(PDBookmark bookmark, const CStringW& text) {
  if (!IsBookmarkValid(bookmark)) return false;
  try {
    CHostText host(text);
    ASInt32 length = 0;
    char* bytes = host.CopyPDText(&length);
    try {
      PDBookmarkSetTitle(bookmark, bytes, length);
    } catch (...) {
      ASfree(bytes);
      throw;
    }
    ASfree(bytes);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Moves the stored bytes without decoding them, so the title keeps its encoding. An empty source
// title empties the target's title as well.
bool CopyBookmarkTitle(PDBookmark target, PDBookmark source) {
  if (!IsBookmarkValid(target) || !IsBookmarkValid(source)) return false;
  try {
    CString bytes;
    ReadTitleBytes(source, bytes);
    PDBookmarkSetTitle(target, bytes.data(), static_cast<ASInt32>(bytes.size()));
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// ---- Actions and destinations ----

bool SetBookmarkAction(PDBookmark bookmark, PDAction action) {
  try {
    // The check comes before the change: with an invalid action the bookmark keeps the one it had.
    if (!PDBookmarkIsValid(bookmark) || !PDActionIsValid(action)) return false;
    PDBookmarkSetAction(bookmark, action);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool SetBookmarkGoToPage(PDBookmark bookmark, ASInt32 pageIndex) {
  if (!IsBookmarkValid(bookmark)) return false;
  PDDoc doc = GetBookmarkDocument(bookmark);
  if (doc == nullptr) return false;
  try {
    // [page /Fit]: the page and the fit name only.
    const CosDoc cos = PDDocGetCosDoc(doc);
    const CosObj dest = CosNewArray(cos, false, 2);
    // PageObject raises for a page the document lacks. That happens before the bookmark is
    // touched, so its previous action stays in place.
    CosArrayPut(dest, 0, PageObject(doc, pageIndex));
    CosArrayPut(dest, 1, CosNewName(cos, false, ASAtomFromString("Fit")));
    // The action dictionary is created as an indirect object; the names and the destination array
    // are direct and live inside it.
    const CosObj action = CosNewDict(cos, true, 2);
    CosDictPut(action, ASAtomFromString("S"), CosNewName(cos, false, ASAtomFromString("GoTo")));
    CosDictPut(action, ASAtomFromString("D"), dest);
    return SetBookmarkAction(bookmark, PDActionFromCosObj(action));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Gets from the bookmark to its document by way of the Cos object, so callers need not pass the
// document along.
PDDoc GetBookmarkDocument(PDBookmark bookmark) {
  try {
    if (!PDBookmarkIsValid(bookmark)) return nullptr;
    return PDDocFromCosDoc(CosObjGetDoc(PDBookmarkGetCosObj(bookmark)));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return nullptr;
  }
}

namespace {

// Atoms are interned strings, so comparing them compares the names. A bookmark without an action
// fails the validity test and gives false.
bool HasActionOfSubtype(PDBookmark bookmark, const char* subtype) {
  try {
    if (!PDBookmarkIsValid(bookmark)) return false;
    PDAction action = PDBookmarkGetAction(bookmark);
    return PDActionIsValid(action) && PDActionGetSubtype(action) == ASAtomFromString(subtype);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

}  // namespace

bool IsGoToBookmark(PDBookmark bookmark) { return HasActionOfSubtype(bookmark, "GoTo"); }

bool IsGoToRBookmark(PDBookmark bookmark) { return HasActionOfSubtype(bookmark, "GoToR"); }

// Handles GoTo only: the page of a GoToR action counts in another document. `page` is -1 when the
// bookmark has no such action or a host error occurs.
bool GetBookmarkDestinationPage(PDBookmark bookmark, ASInt32& page) {
  page = -1;
  if (!IsGoToBookmark(bookmark)) return false;
  try {
    CAcrobatAction action(PDBookmarkGetAction(bookmark), nullptr);
    if (!action.IsValid()) return false;
    return action.GetDestinationPage(page);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    page = -1;
    return false;
  }
}

bool GetBookmarkDestinationLabel(PDBookmark bookmark, CStringW& label) {
  label.clear();
  ASInt32 page = -1;
  // A destination can be read successfully and still carry a negative page, for which there is no
  // label to ask.
  if (!GetBookmarkDestinationPage(bookmark, page) || page < 0) return false;
  CAcrobatDoc doc(GetBookmarkDocument(bookmark), true);
  return doc.GetPageLabel(page, label);
}

// Goes further than GetBookmarkDestinationPage by also reading the page out of a JavaScript
// action. On the early failures `page` keeps the caller's value, so the result must be tested
// first.
bool GetBookmarkTargetPage(const CAcrobatDoc& doc, PDBookmark bookmark, ASInt32& page) {
  if (doc.HostDoc == nullptr || !IsBookmarkValid(bookmark)) return false;
  try {
    PDAction action = PDBookmarkGetAction(bookmark);
    if (!PDActionIsValid(action)) return false;
    const ASAtom subtype = PDActionGetSubtype(action);
    if (subtype == ASAtomFromString("GoTo")) {
      // Resolving turns a named destination into the explicit one of this document; only that has
      // a page to read.
      PDViewDest dest = PDViewDestResolve(PDActionGetDest(action), doc.HostDoc);
      if (!PDViewDestIsValid(dest)) return false;
      PDViewDestGetAttr(dest, &page, nullptr, nullptr, nullptr);
      return true;
    }
    if (subtype == ASAtomFromString("JavaScript")) {
      const CosObj dict = PDActionGetCosObj(action);
      if (CosObjGetType(dict) != CosDict) return false;
      const CosObj script = CosDictGet(dict, ASAtomFromString("JS"));
      CString text;
      // The script may be held as a name or a string. Other types, such as a stream or a missing
      // entry, end in false.
      if (CosObjGetType(script) == CosName) {
        text = ASAtomGetString(CosNameValue(script));
      } else if (CosObjGetType(script) == CosString) {
        ASTArraySize length = 0;
        const char* bytes = CosStringValue(script, &length);
        text.assign(bytes, static_cast<size_t>(length));
      } else {
        return false;
      }
      return ParsePageNumber(text, page);
    }
    return false;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// ---- Creation ----

bool AddNewChildBookmark(PDBookmark parent, const char* title, PDBookmark& added) {
  if (!IsBookmarkValid(parent)) return false;
  try {
    // A null title is treated as an empty one. `added` is written only when the host call
    // succeeds.
    added = PDBookmarkAddNewChild(parent, title != nullptr ? title : "");
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool AddChildBookmarkToPage(PDBookmark parent, const CStringW& title, ASInt32 pageIndex,
                            PDBookmark& added) {
  if (!AddNewChildBookmark(parent, "", added)) return false;
  // The result reports the destination, not the creation: if the page can't be set, false is
  // returned while `added` remains in the tree with its title.
  const bool result = SetBookmarkGoToPage(added, pageIndex);
  SetBookmarkTitleW(added, title);
  return result;
}

bool AddChildBookmarkToPageA(PDBookmark parent, const char* title, ASInt32 pageIndex,
                             PDBookmark& added) {
  if (!AddNewChildBookmark(parent, title, added)) return false;
  return SetBookmarkGoToPage(added, pageIndex);
}

// Appends the bookmark at the end of the top level, then moves it in front of the one that has
// number treeIndex. With A, its child A1, and B, index 2 puts it before B, and index 1 puts it
// before A1, hence under A. A negative index, or one past the end, leaves it last and is still a
// success.
bool InsertBookmark(CAcrobatDoc& doc, ASInt32 pageIndex, const CStringW& title, ASInt32 treeIndex) {
  if (doc.HostDoc == nullptr) return false;
  try {
    const PDBookmark root = PDDocGetBookmarkRoot(doc.HostDoc);
    // Must be read before the new bookmark is added; afterwards the root has a child in any case
    // and an empty outline could no longer be recognized.
    const PDBookmark firstChild = PDBookmarkGetFirstChild(root);
    PDBookmark added{0, 0};
    if (!AddChildBookmarkToPageA(root, " ", pageIndex, added)) return false;
    SetBookmarkTitleW(added, title);
    if (!SetBookmarkViewToXYZ(added)) return false;
    if (treeIndex < 0) return true;
    if (!IsBookmarkValid(firstChild)) return true;
    PDBookmark found{0, 0};
    if (!GetBookmarkByTreeIndex(root, treeIndex, found)) return true;
    // The numbers count the bookmarks the document had: the new one, last at the top
    // level, is the number one past them, and there it stays.
    if (PDBookmarkEqual(found, added)) return true;
    // The bookmark has to leave its old place before it can be linked in as the previous sibling
    // of `found`.
    PDBookmarkUnlink(added);
    PDBookmarkAddPrev(found, added);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool InsertBookmarkA(CAcrobatDoc& doc, ASInt32 pageIndex, const CString& title, ASInt32 treeIndex) {
  return InsertBookmark(doc, pageIndex, qs::platform::Utf8ToUtf16(title), treeIndex);
}

// The lambda drops level and parts for the simpler callback. A null `proc` is allowed:
// FindOrCreateByPathImpl tests it before calling the lambda.
PDBookmark FindOrCreateBookmarkByPath(PDBookmark start, const CStringW& path, BookmarkProc proc,
                                      void* userData) {
  return FindOrCreateByPathImpl(
      start, path, proc,
      [&](PDBookmark added, int, const CStringArrayW&) { proc(added, userData); });
}

PDBookmark FindOrCreateBookmarkByPathA(PDBookmark start, const CString& path, BookmarkProc proc,
                                       void* userData) {
  return FindOrCreateBookmarkByPath(start, qs::platform::Utf8ToUtf16(path), proc, userData);
}

PDBookmark FindOrCreateBookmarkByPathLevels(PDBookmark start, const CStringW& path,
                                            BookmarkLevelProc proc, void* userData) {
  return FindOrCreateByPathImpl(start, path, proc,
                                [&](PDBookmark added, int level, const CStringArrayW& parts) {
                                  proc(added, level, parts, userData);
                                });
}

PDBookmark FindOrCreateBookmarkByPathLevelsA(PDBookmark start, const CString& path,
                                             BookmarkLevelProc proc, void* userData) {
  return FindOrCreateBookmarkByPathLevels(start, qs::platform::Utf8ToUtf16(path), proc, userData);
}

// ---- Finding and walking ----

void FindBookmarkByTitle(PDBookmark start, PDBookmark& found, const CStringW& title,
                         bool matchCase) {
  // Cleared first, so a null handle means that nothing matched. `start` itself takes part in the
  // search, and the first match in pre-order wins.
  found = PDBookmark{0, 0};
  try {
    // Pre-order over the subtree of `start`: a stack of bookmarks still to visit.
    std::vector<PDBookmark> pending{start};
    Seen seen;
    while (!pending.empty()) {
      PDBookmark bookmark = pending.back();
      pending.pop_back();
      if (IsBookmarkCosNull(bookmark) || !PDBookmarkIsValid(bookmark)) continue;
      // A bookmark reached a second time is dropped, otherwise an outline that leads back to
      // itself would refill the stack without end.
      if (!seen.insert({bookmark.docWord, bookmark.objWord}).second) continue;
      CStringW text;
      GetBookmarkTitleW(bookmark, text);
      if (TitlesEqual(text, title, matchCase)) {
        found = bookmark;
        return;
      }
      // The children in order go on top of the stack, the first one last.
      std::vector<PDBookmark> children;
      Seen siblings;
      for (PDBookmark child = PDBookmarkGetFirstChild(bookmark); !IsBookmarkCosNull(child);
           child = PDBookmarkGetNext(child)) {
        if (!siblings.insert({child.docWord, child.objWord}).second) break;  // a cyclic list
        children.push_back(child);
      }
      // Children a, b, c are pushed as c, b, a; a is popped next and its whole subtree is searched
      // before b.
      for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    found = PDBookmark{0, 0};
  }
}

void FindBookmarkByTitleA(PDBookmark start, PDBookmark& found, const CString& title,
                          bool matchCase) {
  FindBookmarkByTitle(start, found, qs::platform::Utf8ToUtf16(title), matchCase);
}

namespace {

// Post-order hands over a bookmark after its children, which suits callbacks that destroy what
// they are given.
enum class Order { Pre, Post };

// One walk, each item visited once: an item that is its own child, or items listing each
// other as children, end where they come back (the walk would otherwise double at each
// level); `depth` still bounds the recursion of a very deep outline.
bool Walk(PDBookmark start, BookmarkProc proc, BookmarkProc descend, void* userData, bool skipStart,
          Order order, int depth, Seen& visited) {
  // The child loop below tests for null before it recurses, so this false can only concern the
  // bookmark the walk began with, or a null callback.
  if (proc == nullptr || IsBookmarkCosNull(start)) return false;
  // True means "carry on": a repeated bookmark is passed over without stopping the walk.
  if (!visited.insert({start.docWord, start.objWord}).second) return true;
  if (order == Order::Pre && !skipStart && !proc(start, userData)) return false;
  // The callback may just have destroyed this bookmark, so it is tested again before its children
  // are read.
  if (!IsBookmarkValid(start)) return true;
  // A refusal by `descend` prunes this subtree only, whereas false from `proc` ends the whole
  // walk. It is asked about a skipped start too.
  if (order == Order::Pre && descend != nullptr && !descend(start, userData)) return true;
  if (depth < 4096 && PDBookmarkHasChildren(start)) {
    // `visited` alone can't end a ring of siblings: Walk returns true for a known child and the
    // loop would go round again.
    Seen siblings;
    PDBookmark child = PDBookmarkGetFirstChild(start);
    while (!IsBookmarkCosNull(child)) {
      if (!siblings.insert({child.docWord, child.objWord}).second) break;  // a cyclic list
      // The next sibling is taken first: the visit may unlink or destroy the child.
      const PDBookmark next = PDBookmarkGetNext(child);
      if (!Walk(child, proc, descend, userData, false, order, depth + 1, visited)) return false;
      child = next;
    }
  }
  if (order == Order::Post && !skipStart) return proc(start, userData);
  return true;
}

// Starts each walk with an empty visited set. The guard sits outside the recursion, so a host
// error at any depth abandons the whole walk and gives false.
bool GuardedWalk(PDBookmark start, BookmarkProc proc, BookmarkProc descend, void* userData,
                 bool skipStart, Order order) {
  try {
    Seen visited;
    return Walk(start, proc, descend, userData, skipStart, order, 0, visited);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

}  // namespace

bool EnumBookmarkTree(PDBookmark start, BookmarkProc proc, void* userData, bool skipStart) {
  return GuardedWalk(start, proc, nullptr, userData, skipStart, Order::Pre);
}

bool EnumBookmarkTreePostOrder(PDBookmark start, BookmarkProc proc, void* userData,
                               bool skipStart) {
  return GuardedWalk(start, proc, nullptr, userData, skipStart, Order::Post);
}

bool EnumBookmarkTreeFiltered(PDBookmark start, BookmarkProc proc, BookmarkProc descend,
                              void* userData, bool skipStart) {
  return GuardedWalk(start, proc, descend, userData, skipStart, Order::Pre);
}

// Appends in pre-order, without the bookmark itself and without clearing `out`. True only says
// that the bookmark was valid; a walk cut short leaves what it had gathered so far.
bool CollectBookmarkDescendants(PDBookmark bookmark, std::vector<PDBookmark>& out) {
  if (!IsBookmarkValid(bookmark)) return false;
  EnumBookmarkTree(
      bookmark,
      [](PDBookmark b, void* data) {
        static_cast<std::vector<PDBookmark>*>(data)->push_back(b);
        return true;
      },
      &out, true);
  return true;
}

// Direct children only, in sibling order, appended to `out`. After a host error the children read
// up to then remain and the result is still true.
bool CollectBookmarkChildren(PDBookmark bookmark, std::vector<PDBookmark>& out) {
  if (!IsBookmarkValid(bookmark)) return false;
  try {
    Seen seen;
    for (PDBookmark child = PDBookmarkGetFirstChild(bookmark); !IsBookmarkCosNull(child);
         child = PDBookmarkGetNext(child)) {
      if (!seen.insert({child.docWord, child.objWord}).second) break;
      out.push_back(child);
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
  return true;
}

// Numbers the bookmarks in pre-order from 0, not counting the root: A, A1, A2, B are 0 to 3. For
// index 3, A with its 2 descendants is passed over and n becomes 3, which is B; for index 2,
// below[2 - 0 - 1] is A2. An invalid root leaves `found` untouched, a number past the end sets it
// to null.
bool GetBookmarkByTreeIndex(PDBookmark root, ASInt32 index, PDBookmark& found) {
  if (!IsBookmarkValid(root)) return false;
  std::vector<PDBookmark> topLevel;
  CollectBookmarkChildren(root, topLevel);
  // Wider than the index type, so adding up subtree sizes can't overflow.
  long long n = 0;
  for (const PDBookmark& top : topLevel) {
    if (!IsBookmarkValid(top)) break;
    if (index == n) {
      found = top;
      return true;
    }
    std::vector<PDBookmark> below;
    CollectBookmarkDescendants(top, below);
    const long long c = static_cast<long long>(below.size());
    if (n + c + 1 <= index) {
      n += c + 1;
      continue;
    }
    // Index -1 gets here at the first top-level bookmark, since neither test above holds;
    // subtracting would give a subscript below zero.
    if (index < n) break;  // a negative index
    found = below[static_cast<size_t>(index - n - 1)];
    return true;
  }
  found = NullBookmark();
  return false;
}

// The root is skipped, so an outline without bookmarks counts 0 and succeeds; false means there
// was no document or no valid root.
bool CountBookmarks(const CAcrobatDoc& doc, ASInt32& count) {
  count = 0;
  if (doc.HostDoc == nullptr) return false;
  PDBookmark root{0, 0};
  GetDocRootBookmark(root, doc.HostDoc);
  if (!IsBookmarkValid(root)) return false;
  EnumBookmarkTree(
      root,
      [](PDBookmark, void* data) {
        ++*static_cast<ASInt32*>(data);
        return true;
      },
      &count, true);
  return true;
}

void GetDocRootBookmark(PDBookmark& root, PDDoc doc) {
  // Set before anything can fail, so callers need only test `root`, as there is no other sign of
  // failure.
  root = NullBookmark();
  if (doc == nullptr) return;
  CAcrobatDoc borrowed(doc, true);
  try {
    root = borrowed.GetRootBookmark();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    root = NullBookmark();
  }
}
