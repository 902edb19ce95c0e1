/*
 * Builds, edits, reads and checks the actions of bookmarks. The setters make a fresh Cos action
 * dictionary in the bookmark's own document and hand it to the bookmark, while naming a
 * destination, switching the new-window entry and giving a remote action a new view change the
 * existing dictionary in place. Changing a view reads the old destination, converts its numbers to
 * the new fit type using the page box and rotation, and writes an explicit destination array. The
 * checks walk the bookmark tree and collect messages for each bookmark, leaving the action's own
 * problems to ValidateAction. Host errors that are not fatal become plain failure results.
 */
#include <bookmarks/BookmarkActions.h>
#include <common/HostValues.h>

#include <cstring>
#include <map>

#include <bookmarks/AcrobatAction.h>
#include <bookmarks/BookmarkStructure.h>
#include <bookmarks/BookmarkTree.h>
#include <common/HostErrors.h>
#include <common/StringUtils.h>
#include <docmodel/CosStrings.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

// Marks a coordinate or zoom that has no value; NewNumberOrNull and NewDestArray turn it into a
// Cos null.
constexpr ASFixed kUndefined = static_cast<ASFixed>(0x80000000);

// Runs the body and turns a non-fatal host error into the failure value; fatal ones are thrown on
// by RethrowIfFatal, and exceptions of other types pass through. The result type is taken from the
// failure argument, so that argument must have the type the caller expects back.
template <typename Result, typename Body>
Result Guarded(Result failure, Body body) {
  try {
    return body();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return failure;
  }
}

// ---- Actions made as Cos dictionaries in the bookmark's document ----

// A new indirect action dictionary of the subtype.
CosObj NewActionDict(CosDoc cos, const char* subtype) {
  const CosObj dict = CosNewDict(cos, true, 4);
  // The dictionary is indirect, but the values put into it are direct, so they live inside it.
  CosDictPut(dict, Atom("S"), CosNewName(cos, false, Atom(subtype)));
  return dict;
}

// Stores the bytes unchanged with an explicit length, so zero bytes inside the string survive.
CosObj NewBytes(CosDoc cos, const CString& bytes) {
  return CosNewString(cos, false, bytes.data(), static_cast<ASTArraySize>(bytes.size()));
}

// Both ends of the fixed-point range, 0x80000000 and 0x7FFFFFFF, count as undefined. Zero is a
// real coordinate and is written as a number.
CosObj NewNumberOrNull(CosDoc cos, ASFixed value) {
  if (value == kUndefined || value == static_cast<ASFixed>(0x7FFFFFFF)) return CosNewNull();
  return CosNewFixed(cos, false, value);
}

// An explicit destination: the page (an object of `doc`, or a page number for another
// file) and the fit type with the numbers it takes; undefined numbers are null.
CosObj NewDestArray(CosDoc cos, CosObj page, const char* fit, const ASFixedRect& r, ASFixed zoom) {
  // Six slots hold the longest form: page, fit name and the four numbers of "FitR".
  const CosObj dest = CosNewArray(cos, false, 6);
  CosArrayPut(dest, 0, page);
  CosArrayPut(dest, 1, CosNewName(cos, false, Atom(fit)));
  std::vector<CosObj> numbers;
  const std::string f = fit;
  if (f == "XYZ") {
    // In a destination, a null zoom means that the viewer keeps its current one. Zero means the
    // same, so it is written as null too.
    const bool keepZoom =
        zoom == 0 || zoom == kUndefined || zoom == static_cast<ASFixed>(0x7FFFFFFF);
    numbers = {NewNumberOrNull(cos, r.left), NewNumberOrNull(cos, r.top),
               keepZoom ? CosNewNull() : CosNewFixed(cos, false, zoom)};
  } else if (f == "FitH" || f == "FitBH") {
    numbers = {NewNumberOrNull(cos, r.top)};
  } else if (f == "FitV" || f == "FitBV") {
    numbers = {NewNumberOrNull(cos, r.left)};
  } else if (f == "FitR") {
    // The file format fixes this order as left, bottom, right, top, which differs from the field
    // order of ASFixedRect.
    numbers = {NewNumberOrNull(cos, r.left), NewNumberOrNull(cos, r.bottom),
               NewNumberOrNull(cos, r.right), NewNumberOrNull(cos, r.top)};
  }
  // The numbers follow the page and the fit name, so "FitH" fills slot 2 only and "XYZ" fills
  // slots 2 to 4. "Fit", "FitB" and names not listed above get no numbers.
  for (size_t i = 0; i < numbers.size(); ++i)
    CosArrayPut(dest, static_cast<ASTArraySize>(2 + i), numbers[i]);
  return dest;
}

// Builds an action in the bookmark's document and sets it; false when it cannot be made.
template <typename Build>
bool SetBuiltAction(PDBookmark bookmark, Build build) {
  // These checks run before the build, so a bad bookmark or missing document leaves no stray
  // objects behind.
  if (!IsBookmarkValid(bookmark)) return false;
  PDDoc doc = GetBookmarkDocument(bookmark);
  if (doc == nullptr) return false;
  return Guarded(false, [&] {
    // The builder gets this document's Cos document because the objects it makes must belong to
    // the file that holds the bookmark.
    const CosObj action = build(PDDocGetCosDoc(doc));
    if (CosObjGetType(action) != CosDict) return false;
    return SetBookmarkAction(bookmark, PDActionFromCosObj(action));
  });
}

// The destination is either a string, for a name defined in the other file, or an array from
// NewDestArray.
CosObj NewRemoteAction(CosDoc cos, const CStringW& file, CosObj dest) {
  const CosObj action = NewActionDict(cos, "GoToR");
  CosDictPut(action, Atom("F"), NewCosStringFromTextW(cos, file));
  CosDictPut(action, Atom("D"), dest);
  return action;
}

// ---- Views ----

struct Box {
  // Page edges in unrotated page space, filled from the crop box or from a fixed paper size.
  ASFixed L, T, R, B;
};

ASFixedRect Rect(ASFixed left, ASFixed top, ASFixed right, ASFixed bottom) {
  return ASFixedRect{left, top, right, bottom};
}

bool OneOf(const std::string& fit, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (fit == name) return true;
  return false;
}

// The numbers of a new view: from the old view and the page box with `adapt`, else the
// given ones; see SetBookmarkView.
void NewViewNumbers(const std::string& newFit, const std::string& oldFit, int rotation,
                    const Box& box, const ASFixedRect& old, bool adapt, ASFixedRect& rect,
                    ASFixed& zoom) {
  const ASFixed U = kUndefined;
  // Whole-page fits take no numbers, so whatever the caller gave is dropped.
  const bool isFit = newFit == "Fit" || newFit == "FitB";
  if (isFit) {
    rect = Rect(U, U, U, U);
    zoom = U;
    return;
  }
  // Only "XYZ" carries a zoom; for it the caller's zoom stays, whether or not the rectangle is
  // adapted.
  if (newFit != "XYZ") zoom = U;
  // Brings the rotation into 0 to 359, negative values included: -90 becomes 270, and 450 becomes
  // 90.
  const int r = ((rotation % 360) + 360) % 360;
  // Without adapting, or with a rotation that is not a quarter turn, the caller's rectangle stays
  // as it is. It also stays when the old fit type matches none of the cases below.
  if (!adapt || r % 90 != 0) return;
  const int q = r / 90;
  const ASFixed L = box.L, T = box.T, R = box.R, B = box.B, oL = old.left, oT = old.top;
  if (newFit == "FitH" || newFit == "FitBH") {
    // The tables are indexed by quarter turns clockwise. On a page turned by 90 degrees the left
    // edge is shown on top, so going from "Fit" to "FitH" picks L, not T.
    const ASFixed fromFit[4] = {T, L, B, R}, fromXYZ[4] = {oT, oL, oT, oL}, fromV[4] = {T, R, B, L};
    if (OneOf(oldFit, {"Fit", "FitB"})) rect = Rect(U, fromFit[q], U, U);
    if (OneOf(oldFit, {"FitR", "FitH", "FitBH"})) rect = old;
    if (oldFit == "XYZ") rect = Rect(U, fromXYZ[q], U, U);
    if (OneOf(oldFit, {"FitV", "FitBV"})) rect = Rect(U, fromV[q], U, U);
  } else if (newFit == "FitV" || newFit == "FitBV") {
    // The edge shown on the left by quarter turns: at 90 degrees it is the bottom edge, at 180 the
    // right one, at 270 the top one.
    const ASFixed fromFit[4] = {L, B, R, T}, fromXYZ[4] = {oL, oT, oL, oT};
    if (OneOf(oldFit, {"FitV", "FitBV", "FitR"})) rect = old;
    // A "FitH" view has no left position to carry over, so it is treated like a whole-page view
    // and starts at the shown left edge.
    if (OneOf(oldFit, {"Fit", "FitB", "FitH", "FitBH"})) rect = Rect(fromFit[q], U, U, U);
    if (oldFit == "XYZ") rect = Rect(fromXYZ[q], U, U, U);
  } else if (newFit == "XYZ") {
    // (left, top) by rotation.
    const ASFixed fit[4][2] = {{L, T}, {L, B}, {R, B}, {R, T}};
    // The single number of the old "FitH" view replaces one coordinate of the corner. On a page
    // turned by 90 or 270 degrees it takes the x place, as in {oT, B}.
    const ASFixed h[4][2] = {{L, oT}, {oT, B}, {R, oT}, {oT, T}};
    // The mirror case for an old "FitV" view: at 90 or 270 degrees its number takes the y place.
    const ASFixed v[4][2] = {{oL, T}, {L, oL}, {oL, B}, {R, oL}};
    if (OneOf(oldFit, {"FitR", "XYZ"})) rect = old;
    if (OneOf(oldFit, {"Fit", "FitB"})) rect = Rect(fit[q][0], fit[q][1], U, U);
    if (OneOf(oldFit, {"FitH", "FitBH"})) rect = Rect(h[q][0], h[q][1], U, U);
    if (OneOf(oldFit, {"FitV", "FitBV"})) rect = Rect(v[q][0], v[q][1], U, U);
  } else if (newFit == "FitR") {
    // (left, right, top, bottom) by rotation.
    const ASFixed xyz[4][4] = {{oL, R, oT, B}, {oL, T, oT, R}, {oL, L, oT, T}, {oL, B, oT, L}};
    // For a Letter page, 612 by 792 points, turned by 90 degrees, the row {B, T, L, R} gives left
    // 0, right 792, top 0 and bottom 612: the page's width and height change places.
    const ASFixed fit[4][4] = {{L, R, T, B}, {B, T, L, R}, {R, L, B, T}, {T, B, R, L}};
    const ASFixed h[4][4] = {{L, R, oT, B}, {B, T, oT, R}, {R, L, oT, T}, {T, B, oT, L}};
    const ASFixed v[4][4] = {{oL, R, T, B}, {oL, T, L, R}, {oL, L, B, T}, {oL, B, R, L}};
    const ASFixed(*row)[4] = nullptr;
    if (oldFit == "FitR") rect = old;
    if (oldFit == "XYZ") row = xyz;
    if (OneOf(oldFit, {"Fit", "FitB"})) row = fit;
    if (OneOf(oldFit, {"FitH", "FitBH"})) row = h;
    if (OneOf(oldFit, {"FitV", "FitBV"})) row = v;
    // The rows hold left, right, top, bottom, but Rect takes left, top, right, bottom, hence index
    // 2 before index 1.
    if (row != nullptr) rect = Rect(row[q][0], row[q][2], row[q][1], row[q][3]);
  }
}

// The named destination an action goes to: "D" as a name or string; false otherwise.
bool NamedDestination(PDAction action, CString& name) {
  const CosObj d = CosDictGet(PDActionGetCosObj(action), Atom("D"));
  if (CosObjGetType(d) == CosName) {
    name = ASAtomGetString(CosNameValue(d));
    return true;
  }
  if (CosObjGetType(d) == CosString) {
    ASTArraySize length = 0;
    const char* bytes = CosStringValue(d, &length);
    // A name kept as a string may hold zero bytes, as UTF-16 text does, so the length is used and
    // not a terminator.
    name.assign(bytes, static_cast<size_t>(length));
    return true;
  }
  return false;
}

}  // namespace

// ---- Setting actions ----

bool SetBookmarkGoToRemoteNamed(PDBookmark bookmark, const CStringW& file, const CStringW& name) {
  return SetBuiltAction(bookmark, [&](CosDoc cos) {
    return NewRemoteAction(cos, file, NewCosStringFromTextW(cos, name));
  });
}

// The name's bytes go in unchanged, so they must already match the key in the target file; the
// wide form encodes the name as a text string instead. The file path is read as UTF-8.
bool SetBookmarkGoToRemoteNamedA(PDBookmark bookmark, const char* file, const char* name) {
  if (file == nullptr || name == nullptr) return false;
  return SetBuiltAction(bookmark, [&](CosDoc cos) {
    return NewRemoteAction(cos, qs::platform::Utf8ToUtf16(file), NewBytes(cos, name));
  });
}

// The page is written as a zero-based number, not a page object, because it lies in another file.
// It is not compared with that file's page count.
bool SetBookmarkGoToRemoteView(PDBookmark bookmark, const CStringW& file, ASInt32 page,
                               const char16_t* fit, const ASFixedRect& rect, ASFixed zoom) {
  if (fit == nullptr) return false;
  const CString fitName = qs::platform::Utf16ToUtf8(fit);
  return SetBuiltAction(bookmark, [&](CosDoc cos) {
    return NewRemoteAction(
        cos, file, NewDestArray(cos, CosNewInteger(cos, false, page), fitName.c_str(), rect, zoom));
  });
}

bool SetBookmarkGoToRemoteViewA(PDBookmark bookmark, const char* file, ASInt32 page,
                                const char* fit, const ASFixedRect& rect, ASFixed zoom) {
  if (file == nullptr || fit == nullptr) return false;
  return SetBookmarkGoToRemoteView(bookmark, qs::platform::Utf8ToUtf16(file), page,
                                   qs::platform::Utf8ToUtf16(fit).c_str(), rect, zoom);
}

// "Fit" takes no numbers, so the zero rectangle and zoom never reach the file.
bool SetBookmarkGoToRemotePage(PDBookmark bookmark, const char* file, ASInt32 page) {
  return SetBookmarkGoToRemoteViewA(bookmark, file, page, "Fit", ASFixedRect{0, 0, 0, 0}, 0);
}

bool SetBookmarkJavaScript(PDBookmark bookmark, const CStringW& script) {
  return SetBuiltAction(bookmark, [&](CosDoc cos) {
    const CosObj action = NewActionDict(cos, "JavaScript");
    CosDictPut(action, Atom("JS"), NewCosStringFromTextW(cos, script));
    return action;
  });
}

bool SetBookmarkJavaScriptA(PDBookmark bookmark, const char* script) {
  if (script == nullptr) return false;
  return SetBookmarkJavaScript(bookmark, qs::platform::Utf8ToUtf16(script));
}

bool SetBookmarkLaunch(PDBookmark bookmark, const CStringW& file) {
  return SetBuiltAction(bookmark, [&](CosDoc cos) {
    const CosObj action = NewActionDict(cos, "Launch");
    CosDictPut(action, Atom("F"), NewCosStringFromTextW(cos, file));
    return action;
  });
}

bool SetBookmarkNamedAction(PDBookmark bookmark, const CStringW& name) {
  return SetBookmarkNamedActionA(bookmark, qs::platform::Utf16ToUtf8(name).c_str());
}

// An empty name is refused here, which also covers the wide form above, since it ends in this
// call.
bool SetBookmarkNamedActionA(PDBookmark bookmark, const char* name) {
  if (name == nullptr || *name == '\0') return false;
  return SetBuiltAction(bookmark, [&](CosDoc cos) {
    const CosObj action = NewActionDict(cos, "Named");
    CosDictPut(action, Atom("N"), CosNewName(cos, false, Atom(name)));
    return action;
  });
}

bool SetBookmarkURI(PDBookmark bookmark, const CStringW& address) {
  return SetBookmarkURIA(bookmark, qs::platform::Utf16ToUtf8(address).c_str());
}

// The address is stored byte for byte without checking it. An empty one is accepted here and is
// reported later by ValidateAction.
bool SetBookmarkURIA(PDBookmark bookmark, const char* address) {
  if (address == nullptr) return false;
  return SetBuiltAction(bookmark, [&](CosDoc cos) {
    const CosObj action = NewActionDict(cos, "URI");
    CosDictPut(action, Atom("URI"), NewBytes(cos, address));
    return action;
  });
}

namespace {

// The bookmark's action, an empty "GoTo" action set first when it has none; its Cos object.
bool ActionForNaming(PDBookmark bookmark, CosObj& action) {
  if (!IsBookmarkValid(bookmark)) return false;
  PDAction current = PDBookmarkGetAction(bookmark);
  if (!PDActionIsValid(current)) {
    PDDoc doc = GetBookmarkDocument(bookmark);
    if (doc == nullptr) return false;
    current = PDActionFromCosObj(NewActionDict(PDDocGetCosDoc(doc), "GoTo"));
    // The new action is attached before it has a "D"; NameDestination then adds that entry through
    // the Cos object returned here.
    if (!SetBookmarkAction(bookmark, current)) return false;
  }
  action = PDActionGetCosObj(current);
  return CosObjGetType(action) == CosDict;
}

template <typename MakeName>
bool NameDestination(PDBookmark bookmark, MakeName makeName) {
  return Guarded(false, [&] {
    CosObj action;
    if (!ActionForNaming(bookmark, action)) return false;
    // Only "D" is replaced, and in place: the subtype and the other entries stay, and whatever
    // else refers to this same dictionary sees the new destination too.
    CosDictPut(action, Atom("D"), makeName(CosObjGetDoc(action)));
    return true;
  });
}

}  // namespace

bool SetBookmarkNamedDestA(PDBookmark bookmark, const char* name) {
  return SetBookmarkNamedDest(bookmark, name, false);
}

bool SetBookmarkNamedDest(PDBookmark bookmark, const char* name, bool unicode) {
  if (name == nullptr) return false;
  return NameDestination(bookmark,
                         [&](CosDoc cos) { return NewCosStringFromText(cos, name, unicode); });
}

bool SetBookmarkNamedDestW(PDBookmark bookmark, const CStringW& name, bool unicode) {
  if (!unicode)
    return SetBookmarkNamedDest(bookmark, qs::platform::Utf16ToUtf8(name).c_str(), false);
  return NameDestination(bookmark, [&](CosDoc cos) {
    // The byte-order mark marks the string as UTF-16BE. NamedDestinationDefined tries the same
    // form when it looks a name up.
    CString bytes = "\xFE\xFF";
    for (char16_t unit : name) {
      // High byte first: "A" (U+0041) becomes 00 41. A character outside the basic plane is
      // already two units and is written as its surrogate pair.
      bytes.push_back(static_cast<char>(unit >> 8));
      bytes.push_back(static_cast<char>(unit & 0xFF));
    }
    return NewBytes(cos, bytes);
  });
}

// Mode 0 removes the entry, which leaves the choice to the viewer; 1 stores true and any other
// value stores false. The action dictionary is changed in place, and a bookmark without an action
// gives false.
bool SetBookmarkNewWindow(PDBookmark bookmark, int mode) {
  if (!IsBookmarkValid(bookmark)) return false;
  return Guarded(false, [&] {
    const PDAction action = PDBookmarkGetAction(bookmark);
    if (!PDActionIsValid(action)) return false;
    const CosObj dict = PDActionGetCosObj(action);
    if (mode == 0) {
      CosDictRemove(dict, Atom("NewWindow"));
    } else {
      CosDictPut(dict, Atom("NewWindow"), CosNewBoolean(CosObjGetDoc(dict), false, mode == 1));
    }
    return true;
  });
}

bool RemoveBookmarkAction(PDBookmark bookmark, bool recursive) {
  if (!IsBookmarkValid(bookmark)) return false;
  // The outcome is deliberately not looked at: a non-fatal error on one bookmark does not keep the
  // children from being handled, and the result is still true.
  Guarded(0, [&] {
    PDBookmarkRemoveAction(bookmark);
    return 0;
  });
  if (recursive) {
    std::vector<PDBookmark> children;
    CollectBookmarkChildren(bookmark, children);
    for (const PDBookmark& child : children) RemoveBookmarkAction(child, true);
  }
  return true;
}

bool RebuildBookmarkAction(PDBookmark bookmark) {
  if (!IsBookmarkValid(bookmark)) return false;
  if (BookmarkTreeHasAction(bookmark, false)) {
    const bool rebuilt = Guarded(false, [&] {
      const CosObj old = PDActionGetCosObj(PDBookmarkGetAction(bookmark));
      // The copy is made in the same document and becomes the bookmark's action, so the bookmark
      // no longer shares its dictionary with other users of the old one.
      const CosObj copy = CosObjCopy(old, CosObjGetDoc(old), false);
      return SetBookmarkAction(bookmark, PDActionFromCosObj(copy));
    });
    if (!rebuilt) return false;
  }
  // Relinking also happens when there was no action to copy, but not after a failed copy.
  RelinkBookmark(bookmark);
  return true;
}

// Searches depth first and stops at the first match. ASAtomNull as the subtype matches any valid
// action, and a non-fatal error while reading an action counts as no match.
bool BookmarkTreeHasActionType(PDBookmark bookmark, ASAtom subtype, bool recursive) {
  if (!IsBookmarkValid(bookmark)) return false;
  const bool here = Guarded(false, [&] {
    const PDAction action = PDBookmarkGetAction(bookmark);
    return PDActionIsValid(action) &&
           (subtype == ASAtomNull || PDActionGetSubtype(action) == subtype);
  });
  if (here) return true;
  if (!recursive) return false;
  std::vector<PDBookmark> children;
  CollectBookmarkChildren(bookmark, children);
  for (const PDBookmark& child : children)
    if (BookmarkTreeHasActionType(child, subtype, true)) return true;
  return false;
}

bool BookmarkTreeHasAction(PDBookmark bookmark, bool recursive) {
  return BookmarkTreeHasActionType(bookmark, ASAtomNull, recursive);
}

// ---- Views ----

bool SetBookmarkView(PDBookmark bookmark, const char* fit, const ASFixedRect& rect, ASFixed zoom,
                     bool fromPageBox, bool rewriteNamed) {
  if (fit == nullptr || !IsBookmarkValid(bookmark)) return false;
  PDDoc doc = GetBookmarkDocument(bookmark);
  if (doc == nullptr) return false;
  return Guarded(false, [&] {
    const PDAction action = PDBookmarkGetAction(bookmark);
    if (!PDActionIsValid(action)) return false;
    const ASAtom subtype = PDActionGetSubtype(action);
    const CosDoc cos = PDDocGetCosDoc(doc);
    const bool remote = subtype == Atom("GoToR");
    // Only these two action types carry a view that can be rewritten.
    if (!remote && subtype != Atom("GoTo")) return false;

    // The old view.
    PDViewDest old = PDActionGetDest(action);
    // A named destination is looked up in this document to get its page and numbers. That makes no
    // sense for a remote action, whose names belong to the other file.
    if (!remote) old = PDViewDestResolve(old, doc);
    if (!PDViewDestIsValid(old)) return false;
    ASInt32 page = -1;
    ASAtom oldFitAtom = ASAtomNull;
    ASFixedRect oldRect{};
    ASFixed oldZoom = 0;
    PDViewDestGetAttr(old, &page, &oldFitAtom, &oldRect, &oldZoom);
    Box box{0, 0, 0, 0};
    int rotation = 0;
    // The number is what a remote action needs; for a local one the page object replaces it below.
    CosObj pageObject = CosNewInteger(cos, false, page);
    if (!remote) {
      // A destination whose page is gone cannot be given a new view.
      if (page < 0) return false;
      PDPage target = PDDocAcquirePage(doc, page);
      try {
        ASFixedRect crop{};
        PDPageGetCropBox(target, &crop);
        box = Box{crop.left, crop.top, crop.right, crop.bottom};
        rotation = PDPageGetRotate(target);
        pageObject = PDPageGetCosObj(target);
      } catch (...) {
        // The acquired page has to be released on the error path as well; the error then goes on
        // to Guarded.
        PDPageRelease(target);
        throw;
      }
      PDPageRelease(target);
    } else {
      // The other file is not opened, so its page size is assumed: 612 by 792 points in 16.16
      // fixed point, with rotation 0.
      box = Box{0, 792 << 16, 612 << 16, 0};  // Letter
    }
    ASFixedRect newRect = rect;
    ASFixed newZoom = zoom;
    NewViewNumbers(fit, ASAtomGetString(oldFitAtom), rotation, box, oldRect, fromPageBox, newRect,
                   newZoom);
    const CosObj dest = NewDestArray(cos, pageObject, fit, newRect, newZoom);

    if (remote) {
      CosDictPut(PDActionGetCosObj(action), Atom("D"), dest);
      return true;
    }
    CString name;
    if (NamedDestination(action, name)) {
      // Changing a named destination moves every link that uses the name, so the caller has to ask
      // for it.
      if (!rewriteNamed) return false;
      const PDNameTree tree = PDDocGetNameTree(doc, Atom("Dests"));
      if (!PDNameTreeIsValid(tree)) return false;
      const CosObj value = PDNameTreeGet(tree, name.data(), static_cast<ASInt32>(name.size()));
      // Only a name that is already defined is rewritten; no new one is added to the tree.
      if (CosObjGetType(value) == CosNull) return false;
      // The entry is stored under the same key bytes. The bookmark's action still goes to the name
      // and needs no change.
      PDNameTreePut(tree, NewBytes(cos, name), dest);
      return true;
    }
    const CosObj goTo = NewActionDict(cos, "GoTo");
    CosDictPut(goTo, Atom("D"), dest);
    // The old action is left as it is: a link may share it.
    return SetBookmarkAction(bookmark, PDActionFromCosObj(goTo));
  });
}

bool SetBookmarkViewToXYZKeep(PDBookmark bookmark, const ASFixedRect& rect) {
  // The zoom 0x10000 is 1.0 in 16.16 fixed point, so it is written as a number and not as null.
  // The rectangle matters only when the old view cannot be converted.
  return SetBookmarkView(bookmark, "XYZ", rect, 0x10000, true, false);
}

bool SetBookmarkViewToFit(PDBookmark bookmark, const ASFixedRect& rect) {
  return SetBookmarkView(bookmark, "Fit", rect, 0, true, false);
}

bool SetBookmarkViewToFitBH(PDBookmark bookmark, const ASFixedRect& rect) {
  return SetBookmarkView(bookmark, "FitBH", rect, 0x10000, true, false);
}

bool SetBookmarkViewToFitH(PDBookmark bookmark, const ASFixedRect& rect) {
  return SetBookmarkView(bookmark, "FitH", rect, 0x10000, true, false);
}

bool SetBookmarkViewToXYZRect(PDBookmark bookmark, const ASFixedRect& rect) {
  // Nothing is adapted: the left and top given here are written as they are, and the zero zoom
  // becomes null.
  return SetBookmarkView(bookmark, "XYZ", rect, 0, false, false);
}

// The page only supplies the box; the bookmark keeps its own destination page. The view starts at
// the box's left and top, and a named destination is rewritten for all its users.
bool SetBookmarkViewToPageBox(PDBookmark bookmark, PDPage page, ASAtom box) {
  ASFixedRect rect{0, 0, 0, 0};
  const bool found = Guarded(false, [&] { return PDPageGetBox(page, box, &rect) != 0; });
  if (!found) return false;
  return SetBookmarkView(bookmark, "XYZ", rect, 0, false, true);
}

bool SetBookmarkViewToXYZ(PDBookmark bookmark) {
  return SetBookmarkView(bookmark, "XYZ", ASFixedRect{0, 0, 0, 0}, 0, true, true);
}

// ---- Text form and checks ----

int ActionKindCode(ASAtom subtype) {
  // The code is the position in this table plus one: "GoTo" is 1, "URI" is 7, "ResetForm" is 13.
  // New entries belong at the end, with the loop bound raised, or existing codes would shift.
  static const char* const kinds[] = {"GoTo",  "GoToR", "Launch",   "Thread",     "Sound",
                                      "Movie", "URI",   "Hide",     "ImportData", "JavaScript",
                                      "Named", "GoToE", "ResetForm"};
  for (int i = 0; i < 13; ++i)
    if (subtype == Atom(kinds[i])) return i + 1;
  return 0;
}

bool CBookmarkTextDefinition::FromBookmark(CBookmarkTextDefinition& record, PDBookmark bookmark,
                                           char16_t separator, bool recursive) {
  (void)separator;
  // The record is emptied before the bookmark is checked, so a failed call leaves no values from
  // an earlier use.
  record.IndentLevel = 0;
  record.ActionKind = 0;
  record.Title.clear();
  record.ActionText.clear();
  record.Extra.clear();
  record.Children.clear();
  if (!IsBookmarkValid(bookmark)) return false;
  GetBookmarkTitleW(bookmark, record.Title);
  record.IndentLevel = GetBookmarkLevel(bookmark);
  // If the action cannot be read, the kind stays 0, the same as for no action or a type not in the
  // table.
  Guarded(0, [&] {
    const PDAction action = PDBookmarkGetAction(bookmark);
    if (PDActionIsValid(action)) record.ActionKind = ActionKindCode(PDActionGetSubtype(action));
    return 0;
  });
  if (recursive) {
    std::vector<PDBookmark> children;
    CollectBookmarkChildren(bookmark, children);
    for (const PDBookmark& child : children) {
      CBookmarkTextDefinition childRecord;
      // A child that is not valid is left out together with its branch, without failing the
      // parent.
      if (FromBookmark(childRecord, child, separator, true)) record.Children.push_back(childRecord);
    }
  }
  return true;
}

bool ValidateBookmark(PDBookmark bookmark, CStringArrayW& messages, ASUns32 flags) {
  messages.clear();
  // The null test comes first, so the Cos object is asked for its document only when there is one.
  const bool hasDocument = !IsBookmarkCosNull(bookmark) && Guarded(false, [&] {
    return CosObjGetDoc(PDBookmarkGetCosObj(bookmark)) != nullptr;
  });
  if (!hasDocument) {
    messages.push_back(u"Invalid document handle specified.");
    return false;
  }
  if (!IsBookmarkValid(bookmark)) {
    messages.push_back(u"Invalid bookmark object.");
    return false;
  }
  CStringW title;
  GetBookmarkTitleW(bookmark, title);
  const size_t first = title.find_first_not_of(u" \t\r\n\v\f");
  if (first == CStringW::npos) messages.push_back(u"Empty bookmark title.");
  if (BookmarkTreeHasAction(bookmark, false)) {
    // The action's own problems (its page, named destination, file or web address, as the
    // flags ask) join the title's.
    const PDAction action = Guarded(PDAction{0, 0}, [&] { return PDBookmarkGetAction(bookmark); });
    const PDDoc doc = Guarded(static_cast<PDDoc>(nullptr), [&] {
      return PDDocFromCosDoc(CosObjGetDoc(PDBookmarkGetCosObj(bookmark)));
    });
    CAcrobatAction held(action, doc);
    // ValidateAction adds to the list and returns whether it is empty, so a blank title found
    // above makes the result false even when the action has no problem.
    return ValidateAction(held, flags, messages);
  }
  messages.push_back(u"Empty bookmark action.");
  return false;
}

namespace {

struct CheckContext {
  // Maps a page number, as text, to the title of the first bookmark found going there.
  std::map<CStringW, CStringW> pages;
  bool (*proc)(PDBookmark, void*) = nullptr;
  void* userData = nullptr;
  std::vector<CBookmarkCheckResult>* results = nullptr;
  ASUns32 flags = 0;
};

bool CheckStep(PDBookmark bookmark, void* data) {
  CheckContext& context = *static_cast<CheckContext*>(data);
  CStringArrayW messages;
  // The returned flag is not needed, since the messages carry the result. This call clears the
  // list, so the duplicate-page message has to be added after it.
  ValidateBookmark(bookmark, messages, context.flags);
  ASInt32 page = -1;
  if ((context.flags & kCheckDuplicatePages) != 0 && GetBookmarkDestinationPage(bookmark, page)) {
    const CStringW pageText = qs::platform::Utf8ToUtf16(std::to_string(page));
    CStringW title;
    GetBookmarkTitleW(bookmark, title);
    const auto found = context.pages.find(pageText);
    if (found != context.pages.end()) {
      // People count pages from 1.
      messages.push_back(u"Bookmark points to a page (" +
                         qs::platform::Utf8ToUtf16(std::to_string(page + 1)) +
                         u") that is referenced by another bookmark: " + found->second);
    } else {
      // Only the first bookmark is stored, so with three bookmarks on one page the second and the
      // third both name the first. The key is zero-based: page 5 in a message is stored as "4".
      context.pages.emplace(pageText, title);
    }
  }
  if (!messages.empty()) context.results->push_back(CBookmarkCheckResult{bookmark, messages});
  // The caller's function runs for each visited bookmark, with or without problems, and its answer
  // is passed back to the walk.
  return context.proc(bookmark, context.userData);
}

}  // namespace

bool ValidateBookmarkTree(PDDoc doc, std::vector<CBookmarkCheckResult>& results, ASUns32 flags,
                          bool (*proc)(PDBookmark bookmark, void* userData), void* userData) {
  // Refused before the results are cleared, so the caller's earlier results survive this failure.
  if (proc == nullptr) return false;
  results.clear();
  PDBookmark root{0, 0};
  GetDocRootBookmark(root, doc);
  CheckContext context;
  context.proc = proc;
  context.userData = userData;
  context.results = &results;
  context.flags = flags;
  // The return value is that of the walk, not a verdict on the bookmarks; the problems are in the
  // results. The context lives on this stack frame, which is enough because it is used only during
  // the call.
  return EnumBookmarkTree(root, CheckStep, &context, true);
}
