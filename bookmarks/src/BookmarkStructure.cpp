/*
 * Reads and changes the bookmark tree: levels, paths, moves, deletion, styles, copies and a
 * private dictionary kept in each bookmark's Cos object. Public functions first check the handle,
 * then mostly run their host calls inside Guarded, which turns a non-fatal host error into the
 * function's failure value. Functions that move a bookmark read its neighbours before unlinking
 * it, since the links are gone afterwards. The private string functions and the copy share one
 * dictionary key.
 */
#include <bookmarks/BookmarkStructure.h>

#include <algorithm>
#include <set>
#include <utility>

#include <bookmarks/BookmarkTree.h>
#include <common/Filename.h>
#include <common/HostErrors.h>
#include <common/RegexUtils.h>
#include <docmodel/CosStrings.h>
#include <host/HostError.h>

namespace {

// Names the private dictionary in a bookmark's own Cos dictionary. Reading, writing and copying
// all rely on it, so a changed value would no longer find entries already stored in documents.
const char* const kPrivateKey = "KRVN";

// Runs `body`; a host error gives `failure` (fatal ones go on to the caller).
template <typename Result, typename Body>
Result Guarded(Result failure, Body body) {
  try {
    return body();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return failure;
  }
}

// Text of nothing but white space becomes empty. In "  a b " the first kept character is at 2 and
// the last at 4, so three characters remain: "a b".
void TrimNarrow(CString& text) {
  const char* space = " \t\n\v\f\r";
  const size_t begin = text.find_first_not_of(space);
  if (begin == CString::npos) {
    text.clear();
    return;
  }
  text = text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

}  // namespace

// The callbacks capture nothing, so `open` chooses between two of them instead of being passed in.
// Both are converted to BookmarkProc to give the conditional one type.
bool SetBookmarkTreeOpen(PDBookmark bookmark, bool open) {
  if (!IsBookmarkValid(bookmark)) return false;
  EnumBookmarkTree(bookmark,
                   open ? BookmarkProc([](PDBookmark b, void*) {
                     PDBookmarkSetOpen(b, true);
                     return true;
                   })
                        : BookmarkProc([](PDBookmark b, void*) {
                            PDBookmarkSetOpen(b, false);
                            return true;
                          }),
                   nullptr, true);
  return true;
}

// Gives 0 for an invalid bookmark and after a host error as well, so 0 alone does not prove a
// place in the tree.
int GetBookmarkLevel(PDBookmark bookmark) {
  if (!IsBookmarkValid(bookmark)) return 0;
  return Guarded(0, [&] { return static_cast<int>(PDBookmarkGetIndent(bookmark)); });
}

// Counts from 1: a bookmark with two siblings before it gives 3. The result 0 means an invalid
// handle or a host error.
int GetBookmarkSiblingIndex(PDBookmark bookmark) {
  if (!IsBookmarkValid(bookmark)) return 0;
  return Guarded(0, [&] {
    int index = 1;
    std::set<std::pair<ASUns32, ASUns32>> seen;
    for (PDBookmark prev = PDBookmarkGetPrev(bookmark); IsBookmarkValid(prev);
         prev = PDBookmarkGetPrev(prev)) {
      // A handle seen before means that the sibling links run in a circle; without this stop the
      // loop would not end.
      if (!seen.insert({prev.docWord, prev.objWord}).second) break;
      ++index;
    }
    return index;
  });
}

namespace {

// Works for narrow and wide text alike; `title` fetches the title in the matching type. Parents
// are put in front while climbing, and the bookmark's own title comes last, so B under A with the
// separator '/' ends in "A/B". After a host error the path holds what was gathered so far.
template <typename Text, typename Title>
void BuildPath(PDBookmark bookmark, Text& path, typename Text::value_type separator, Title title) {
  path.clear();
  if (!IsBookmarkValid(bookmark)) return;
  Guarded(0, [&] {
    std::set<std::pair<ASUns32, ASUns32>> seen;
    for (PDBookmark up = PDBookmarkGetParent(bookmark); IsBookmarkValid(up);
         up = PDBookmarkGetParent(up)) {
      // Ends the climb if damaged parent links lead back to a bookmark already visited.
      if (!seen.insert({up.docWord, up.objWord}).second) break;
      path = title(up) + separator + path;
    }
    path += title(bookmark);
    return 0;
  });
}

}  // namespace

void GetBookmarkPath(PDBookmark bookmark, CString& path, char separator) {
  BuildPath(bookmark, path, separator, [](PDBookmark b) {
    CString title;
    GetBookmarkTitle(b, title, true);
    return title;
  });
}

void GetBookmarkPathW(PDBookmark bookmark, CStringW& path, char16_t separator) {
  BuildPath(bookmark, path, separator, [](PDBookmark b) {
    CStringW title;
    GetBookmarkTitleW(b, title);
    return title;
  });
}

// Deletes the given bookmarks with all their descendants, from the leaves upwards. The list may
// name both a parent and its child, or one bookmark twice, because duplicates are removed before
// the work starts.
void DeleteBookmarks(const std::vector<PDBookmark>& bookmarks) {
  std::vector<PDBookmark> work;
  for (const PDBookmark& bookmark : bookmarks) {
    if (IsBookmarkValid(bookmark)) CollectBookmarkDescendants(bookmark, work);
    work.push_back(bookmark);
  }
  SortUniqueBookmarkHandles(work, true);
  Guarded(0, [&] {
    // Each pass deletes the bookmarks that have no children left. If a parent is met before its
    // child, it stays in the list and goes in a later pass.
    while (!work.empty()) {
      bool deleted = false;
      // Running backwards lets the loop erase entry `i` without shifting the entries still to be
      // visited.
      for (size_t i = work.size(); i-- > 0;) {
        const PDBookmark bookmark = work[i];
        // Drops handles that were invalid from the start or became so through an earlier deletion.
        if (!PDBookmarkIsValid(bookmark)) {
          work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (!PDBookmarkHasChildren(bookmark)) {
          PDBookmarkUnlink(bookmark);
          PDBookmarkDestroy(bookmark);
          work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
          deleted = true;
        }
      }
      // A pass without a deletion means that no remaining bookmark can become childless, so
      // another one would change nothing.
      if (!deleted) break;
    }
    return 0;
  });
}

bool DeleteBookmarkChildren(PDBookmark bookmark) {
  if (!IsBookmarkValid(bookmark)) return false;
  return Guarded(false, [&] {
    PDBookmark child = PDBookmarkGetFirstChild(bookmark);
    while (IsBookmarkValid(child)) {
      // Fetched first, because the child cannot be asked for its sibling once it is destroyed.
      const PDBookmark next = PDBookmarkGetNext(child);
      PDBookmarkDestroy(child);
      child = next;
    }
    return true;
  });
}

// Sorts in descending order with both words taken as signed: a `docWord` of 0xFFFFFFFF counts as
// -1 and comes after 5. Sorting puts equal handles side by side, which std::unique needs to remove
// them.
void SortUniqueBookmarkHandles(std::vector<PDBookmark>& bookmarks, bool unique) {
  const auto before = [](const PDBookmark& a, const PDBookmark& b) {
    const auto first = [](const PDBookmark& x) { return static_cast<ASInt32>(x.docWord); };
    const auto second = [](const PDBookmark& x) { return static_cast<ASInt32>(x.objWord); };
    if (first(a) != first(b)) return first(a) > first(b);
    return second(a) > second(b);
  };
  std::sort(bookmarks.begin(), bookmarks.end(), before);
  if (unique) bookmarks.erase(std::unique(bookmarks.begin(), bookmarks.end()), bookmarks.end());
}

// Moves the bookmark one level down, under the sibling just before it. A first sibling has none,
// so the call fails and the tree stays as it was.
bool DemoteBookmark(PDBookmark bookmark, bool asFirst) {
  if (!IsBookmarkValid(bookmark)) return false;
  return Guarded(false, [&] {
    const PDBookmark prev = PDBookmarkGetPrev(bookmark);
    if (!PDBookmarkIsValid(prev)) return false;
    PDBookmarkUnlink(bookmark);
    // Going in front needs an existing child to be placed before; under a childless sibling both
    // modes come to the same.
    if (asFirst && PDBookmarkHasChildren(prev)) {
      PDBookmarkAddPrev(PDBookmarkGetFirstChild(prev), bookmark);
    } else {
      PDBookmarkAddChild(prev, bookmark);
    }
    return true;
  });
}

// Moves the bookmark one level up, to the place right after its former parent: from indent 2 it
// goes to indent 1.
bool PromoteBookmark(PDBookmark bookmark) {
  if (!IsBookmarkValid(bookmark)) return false;
  return Guarded(false, [&] {
    // A bookmark at indent 1 is already at the top, and its parent is the root, which can have no
    // siblings.
    if (PDBookmarkGetIndent(bookmark) <= 1) return false;
    const PDBookmark parent = PDBookmarkGetParent(bookmark);
    if (!PDBookmarkIsValid(parent)) return false;
    PDBookmarkUnlink(bookmark);
    PDBookmarkAddNext(parent, bookmark);
    return true;
  });
}

// Takes the bookmark out and puts it back in the same place. The previous sibling fixes the place
// if there is one, otherwise the next; the parent alone is enough for an only child.
void RelinkBookmark(PDBookmark bookmark) {
  if (!IsBookmarkValid(bookmark)) return;
  Guarded(0, [&] {
    const PDBookmark parent = PDBookmarkGetParent(bookmark);
    const PDBookmark prev = PDBookmarkGetPrev(bookmark);
    const PDBookmark next = PDBookmarkGetNext(bookmark);
    PDBookmarkUnlink(bookmark);
    if (PDBookmarkIsValid(prev)) {
      PDBookmarkAddNext(prev, bookmark);
    } else if (PDBookmarkIsValid(next)) {
      PDBookmarkAddPrev(next, bookmark);
    } else if (PDBookmarkIsValid(parent)) {
      PDBookmarkAddChild(parent, bookmark);
    }
    return 0;
  });
}

// True also when there was no "SE" entry; the bookmark is relinked only if one was removed.
bool RemoveBookmarkStructElement(PDBookmark bookmark) {
  if (!IsBookmarkValid(bookmark)) return false;
  return Guarded(false, [&] {
    const CosObj dict = PDBookmarkGetCosObj(bookmark);
    if (CosDictKnown(dict, ASAtomFromString("SE"))) {
      CosDictRemove(dict, ASAtomFromString("SE"));
      RelinkBookmark(bookmark);
    }
    return true;
  });
}

bool GetBookmarkStyle(PDBookmark bookmark, PDColorValueRec& color, bool& bold, bool& italic) {
  if (!IsBookmarkValid(bookmark)) return false;
  return Guarded(false, [&] {
    const ASInt32 flags = PDBookmarkGetFlags(bookmark);
    // Bit 1 is italic and bit 2 is bold, so flags of 3 mean both.
    italic = (flags & 1) != 0;
    bold = (flags & 2) != 0;
    PDBookmarkGetColor(bookmark, &color);
    return true;
  });
}

// Replaces the whole flag value: bold alone stores 2, both styles store 3, and other bits are
// cleared.
bool SetBookmarkStyle(PDBookmark bookmark, const PDColorValueRec& color, bool bold, int italic) {
  if (!IsBookmarkValid(bookmark)) return false;
  return Guarded(false, [&] {
    PDBookmarkSetFlags(bookmark, (italic != 0 ? 1 : 0) | (bold ? 2 : 0));
    PDBookmarkSetColor(bookmark, &color);
    return true;
  });
}

bool HasBookmarkPrivateDict(PDBookmark bookmark) {
  if (!IsBookmarkValid(bookmark)) return false;
  return Guarded(false, [&] {
    return CosDictKnown(PDBookmarkGetCosObj(bookmark), ASAtomFromString(kPrivateKey)) != 0;
  });
}

// Creates the dictionary when it is absent, so this call can change the document;
// HasBookmarkPrivateDict only looks. The result is false if the key holds something other than a
// dictionary.
bool GetBookmarkPrivateDict(PDBookmark bookmark, CosObj& dict) {
  dict = CosNewNull();
  if (!IsBookmarkValid(bookmark)) return false;
  return Guarded(false, [&] {
    const CosObj item = PDBookmarkGetCosObj(bookmark);
    const ASAtom key = ASAtomFromString(kPrivateKey);
    if (CosDictKnown(item, key)) {
      dict = CosDictGet(item, key);
    } else {
      dict = CosNewDict(CosObjGetDoc(item), true, 2);
      CosDictPut(item, key, dict);
    }
    return CosObjGetType(dict) == CosDict;
  });
}

// Reads without creating the dictionary. `value` stays empty when the dictionary or the key is
// absent or the entry is not a string.
bool GetBookmarkPrivateString(PDBookmark bookmark, ASAtom key, CString& value) {
  value.clear();
  if (!HasBookmarkPrivateDict(bookmark)) return false;
  return Guarded(false, [&] {
    const CosObj dict = CosDictGet(PDBookmarkGetCosObj(bookmark), ASAtomFromString(kPrivateKey));
    if (CosObjGetType(dict) != CosDict || !CosDictKnown(dict, key)) return false;
    const CosObj entry = CosDictGet(dict, key);
    if (CosObjGetType(entry) != CosString) return false;
    ASTArraySize length = 0;
    const char* bytes = CosStringValue(entry, &length);
    value.assign(bytes, static_cast<size_t>(length));
    value = value.c_str();  // up to the first zero byte
    return true;
  });
}

// An empty value removes the key instead of storing an empty string, so GetBookmarkPrivateString
// answers false afterwards.
bool SetBookmarkPrivateString(PDBookmark bookmark, ASAtom key, const CString& value) {
  CosObj dict;
  if (!GetBookmarkPrivateDict(bookmark, dict)) return false;
  return Guarded(false, [&] {
    if (value.empty()) {
      if (CosDictKnown(dict, key)) CosDictRemove(dict, key);
    } else {
      CosDictPut(dict, key,
                 CosNewString(CosObjGetDoc(dict), false, value.data(),
                              static_cast<ASTArraySize>(value.size())));
    }
    return true;
  });
}

namespace {

// Builds the copy on a new Cos dictionary in the source's own document. It has no parent yet; the
// recursive call's result is attached by its caller.
PDBookmark CopyOne(PDBookmark source, bool recursive, bool copyAction, int depth) {
  const CosObj sourceItem = PDBookmarkGetCosObj(source);
  const CosDoc cos = CosObjGetDoc(sourceItem);
  const PDBookmark copy = PDBookmarkFromCosObj(CosNewDict(cos, true, 10));
  CString title;
  GetBookmarkTitleBytes(source, title);
  // The length is passed along, so zero bytes inside the title, as UTF-16 text has them, do not
  // cut it short.
  PDBookmarkSetTitle(copy, title.data(), static_cast<ASInt32>(title.size()));
  const PDAction action = PDBookmarkGetAction(source);
  // Objects that the action refers to indirectly are shared and not copied, which works because
  // both bookmarks are in one document.
  if (copyAction && PDActionIsValid(action))
    PDBookmarkSetAction(copy,
                        PDActionFromCosObj(CosObjCopy(PDActionGetCosObj(action), cos, false)));
  const ASAtom key = ASAtomFromString(kPrivateKey);
  if (CosDictKnown(sourceItem, key))
    CosDictPut(PDBookmarkGetCosObj(copy), key, CosObjCopy(CosDictGet(sourceItem, key), cos, false));
  if (recursive && depth < 4096) {
    std::vector<PDBookmark> children;
    CollectBookmarkChildren(source, children);
    for (const PDBookmark& child : children)
      PDBookmarkAddChild(copy, CopyOne(child, recursive, copyAction, depth + 1));
  }
  // Set after the children are attached, since adding a child can change whether the copy is open.
  PDBookmarkSetOpen(copy, PDBookmarkIsOpen(source));
  PDColorValueRec color{};
  if (PDBookmarkGetColor(source, &color)) PDBookmarkSetColor(copy, &color);
  PDBookmarkSetFlags(copy, PDBookmarkGetFlags(source));
  return copy;
}

}  // namespace

// The copy is not linked into the tree; placing it is up to the caller. `copy` is assigned only
// once the whole copy has succeeded.
bool CopyBookmarkCos(PDBookmark source, PDBookmark& copy, bool recursive, bool copyAction) {
  if (!IsBookmarkValid(source)) return false;
  return Guarded(false, [&] {
    copy = CopyOne(source, recursive, copyAction, 0);
    return true;
  });
}

bool ParseBookmarkFileTitle(PDBookmark bookmark, CString& name, bool& folder) {
  name.clear();
  folder = false;
  if (!IsBookmarkValid(bookmark)) return false;
  CString title;
  GetBookmarkTitle(bookmark, title, true);
  CString inner;
  name = RegexGetSubMatch("<(.+)>", title, 1, inner) ? inner : title;
  if (!name.empty() && name.back() == '\\') {
    name.pop_back();
    folder = true;
  }
  CFilename file(name);
  file.MakeValid();
  name = file.GetPath();
  // Trimmed last, so that white space left at the ends by the steps above goes too.
  TrimNarrow(name);
  return true;
}
