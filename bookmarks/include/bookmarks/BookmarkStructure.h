#pragma once
// Changing the shape of a bookmark tree (deleting, moving a level in or out, linking again
// in place, opening or closing a subtree), reading a bookmark's position (level, place
// among its siblings, title path), copying a bookmark as a free Cos object, its colour and
// style, and private strings kept in the bookmark's own dictionary under "KRVN".
//
// Every operation answers false (0, an empty string) for an invalid bookmark and changes
// nothing then; none lets a host error reach its caller.

#include <vector>

#include <host/HostCalls.h>
#include <host/PDTypes.h>
#include <platform/Strings.h>

// Every descendant of the bookmark (not the bookmark itself) opened or closed.
bool SetBookmarkTreeOpen(PDBookmark bookmark, bool open);
// The number of ancestors: 0 the root, 1 a top-level bookmark; 0 for an invalid one.
int GetBookmarkLevel(PDBookmark bookmark);
// One-based place among the siblings; 0 for an invalid bookmark.
int GetBookmarkSiblingIndex(PDBookmark bookmark);
// The titles from the root down, each followed by the separator, then the bookmark's own
// (the root's title is empty, so a path starts with the separator). Control characters of
// the narrow titles become blanks; the UTF-16 titles are taken as they are.
void GetBookmarkPath(PDBookmark bookmark, CString& path, char separator);
void GetBookmarkPathW(PDBookmark bookmark, CStringW& path, char16_t separator);

// Deletes the bookmarks and all their descendants, leaves first, each once.
void DeleteBookmarks(const std::vector<PDBookmark>& bookmarks);
// Destroys every direct child (with its descendants).
bool DeleteBookmarkChildren(PDBookmark bookmark);
// Sorted by the bookmark value (greater first word first, then greater second word);
// with `unique`, each bookmark kept once.
void SortUniqueBookmarkHandles(std::vector<PDBookmark>& bookmarks, bool unique);
// The bookmark becomes a child of its previous sibling: the first child with `asFirst`
// (when that sibling has children), else the last. False without a previous sibling.
bool DemoteBookmark(PDBookmark bookmark, bool asFirst);
// The bookmark becomes the next sibling of its parent; false at the top level.
bool PromoteBookmark(PDBookmark bookmark);
// Unlinks the bookmark and links it again at the same place.
void RelinkBookmark(PDBookmark bookmark);
// Removes the bookmark's "SE" entry (and relinks it) when it has one.
bool RemoveBookmarkStructElement(PDBookmark bookmark);

// Colour and style flags (bit 0 italic, bit 1 bold).
bool GetBookmarkStyle(PDBookmark bookmark, PDColorValueRec& color, bool& bold, bool& italic);
bool SetBookmarkStyle(PDBookmark bookmark, const PDColorValueRec& color, bool bold, int italic);

// ---- Private data: the "KRVN" dictionary of the bookmark ----
bool HasBookmarkPrivateDict(PDBookmark bookmark);
// The dictionary, made (indirect) when the bookmark has none; false when it cannot be had.
bool GetBookmarkPrivateDict(PDBookmark bookmark, CosObj& dict);
// The string under the key up to its first zero byte; empty and false when there is none.
bool GetBookmarkPrivateString(PDBookmark bookmark, ASAtom key, CString& value);
// The string's bytes under the key; an empty value removes the key.
bool SetBookmarkPrivateString(PDBookmark bookmark, ASAtom key, const CString& value);

// A free copy of the bookmark (linked into no tree) in the same document: raw title,
// private data, open state, colour and style; the action with `copyAction`, the children
// (copied the same way) with `recursive`.
bool CopyBookmarkCos(PDBookmark source, PDBookmark& copy, bool recursive, bool copyAction);
// The file name a title stands for: the text in angle brackets when there are any, else
// the whole title; a trailing backslash marks a folder and goes. Made a valid file name.
bool ParseBookmarkFileTitle(PDBookmark bookmark, CString& name, bool& folder);
