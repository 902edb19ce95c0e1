// The action object: its kinds, queries and setters.
#include <bookmarks/AcrobatAction.h>
#include <common/HostValues.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tinyxml2.h>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostText.h>
#include <common/RegexUtils.h>
#include <common/RelativePaths.h>
#include <common/TextEncoding.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/CosStrings.h>
#include <docmodel/CosXml.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

#include "ActionInternal.h"

using namespace qs::action;

namespace qs::action {

// Host atoms are unique for each string, so comparing two handles compares the whole subtype
// names, case included.
bool IsSubtype(const CAcrobatAction& action, const char* subtype) {
  return action.GetSubtype() == Atom(subtype);
}

// The second search cannot fail, because the first has already found a non-blank character. For "
// ab " the first search gives 2 and the last 3, so 3 - 2 + 1 = 2 characters are kept. Blank text
// gives an empty string.
CString TrimA(const CString& text) {
  const size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == CString::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// Works like TrimA, but also strips the no-break space U+00A0, which TrimA leaves alone because it
// works on single bytes.
CStringW TrimW(const CStringW& text) {
  const CStringW blanks = u" \t\r\n\f\v\u00A0";
  const size_t first = text.find_first_not_of(blanks);
  if (first == CStringW::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

CStringW TrimRightW(const CStringW& text) {
  const size_t last = text.find_last_not_of(u" \t\r\n\f\v\u00A0");
  return last == CStringW::npos ? CStringW() : text.substr(0, last + 1);
}

// Folds only A to Z, so other letters keep their case. The length never changes, so a position
// found in the lowered copy is valid in the original, which ResolveTargetFilePath depends on when
// it cuts off a scheme.
CStringW LowerW(CStringW text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

CString LowerA(CString text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

CStringW Wide(const CString& utf8) { return qs::platform::Utf8ToUtf16(utf8); }
CString Narrow(const CStringW& utf16) { return qs::platform::Utf16ToUtf8(utf16); }

// Formats in two passes: the first measures, the second writes. Measuring uses up an argument
// list, hence the copy. "#page=%d" with 5 measures 7, and the second pass may write 8 bytes, the
// last being the string's own terminator. A format error or an empty result gives an empty string.
CStringW FormatW(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  CString text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return Wide(text);
}

// Converts to 16.16 fixed point, dropping any finer fraction: 1.5 becomes 98304. Values too large
// are held at the maximum. Values of -32768 and below become kUndefinedCoordinate, which
// CoordinateObj writes as a null object and IsInheritZoom takes as "keep the zoom".
ASFixed DoubleToFixed(double value) {
  const double scaled = value * 65536.0;
  if (scaled >= 2147483647.0) return 0x7FFFFFFF;
  if (scaled <= -2147483648.0) return kUndefinedCoordinate;
  return static_cast<ASFixed>(scaled);
}

CString AtomText(ASAtom atom) {
  if (atom == ASAtomNull) return {};
  const char* text = ASAtomGetString(atom);
  return text != nullptr ? CString(text) : CString();
}

// The caller owns the path name that comes back and has to release it; the callers here hand it
// straight to a PathNameOwner. Null stands for no document as well as for a host error that is not
// fatal.
ASPathName AcquireDocFilePath(PDDoc doc) {
  if (doc == nullptr) return nullptr;
  try {
    return ASFileAcquirePathName(PDDocGetFile(doc));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return nullptr;
  }
}

// Looks for a letter followed by letters, digits, "+", "-" or "." up to a colon. "mailto:x" has a
// scheme, while "docs/a:b" has none because the slash ends the scan first. A drive path such as
// "C:\a.pdf" also counts, so GetURI puts no base in front of it.
bool HasUriScheme(const CStringW& uri) {
  const CStringW text = TrimW(uri);
  size_t i = 0;
  if (text.empty() ||
      !((text[0] >= u'a' && text[0] <= u'z') || (text[0] >= u'A' && text[0] <= u'Z')))
    return false;
  for (i = 1; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u':') return true;
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                    (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
    if (!ok) return false;
  }
  return false;
}

}  // namespace qs::action

namespace {

// The position of a name is its kind number, and both conversions below index by it. Inserting or
// reordering entries shifts the kinds, so a new subtype belongs at the end, with the loop bound in
// ActionSubtypeToKind raised to reach it.
const char* const kSubtypes[] = {"",           "GoTo",  "GoToR", "Launch",   "Thread",
                                 "Sound",      "Movie", "URI",   "Hide",     "ImportData",
                                 "JavaScript", "Named", "GoToE", "ResetForm"};

CosObj ActionObj(const CAcrobatAction& action) { return PDActionGetCosObj(action.HostAction); }

bool IsDict(CosObj obj) { return CosObjGetType(obj) == CosDict; }

// The text of a string or a name (a string decoded as PDF text).
bool NameOrTextW(CosObj obj, CStringW& out) {
  out.clear();
  const CosType type = CosObjGetType(obj);
  if (type == CosName) {
    out = Wide(AtomText(CosNameValue(obj)));
    return true;
  }
  if (type == CosString) return GetCosTextW(obj, out, true);
  return false;
}

// The file specification's string: "F" itself, or the first present of "F", "DOS", "Mac",
// "Unix", "UF" of a dictionary.
CosObj FileSpecString(CosObj action) {
  if (!IsDict(action)) return CosNewNull();
  CosObj spec = CosDictGet(action, Atom("F"));
  if (CosObjGetType(spec) == CosString) return spec;
  if (CosObjGetType(spec) != CosDict) return CosNewNull();
  for (const char* key : {"F", "DOS", "Mac", "Unix", "UF"}) {
    CosObj value = CosDictGet(spec, Atom(key));
    if (CosObjGetType(value) == CosString) return value;
  }
  return CosNewNull();
}

// A coordinate of a destination array: a fixed number, or null when undefined.
CosObj CoordinateObj(CosDoc doc, ASFixed value) {
  if (value == kUndefinedCoordinate) return CosNewNull();
  return CosNewFixed(doc, false, value);
}

}  // namespace

// ---- Kinds, fit types and view modes ----

const char* ActionKindToSubtype(ASUns32 kind) {
  if (kind >= 1 && kind <= 12) return kSubtypes[kind];
  return "GoTo";
}

// The comparison is exact, so "uri" is not "URI". "URI" matches at position 7 and gives kind 7.
// Null, empty and unlisted subtypes all give kActionOther.
ASUns32 ActionSubtypeToKind(const char* subtype) {
  if (subtype == nullptr || *subtype == '\0') return kActionOther;
  for (ASUns32 kind = 1; kind <= 13; ++kind)
    if (std::strcmp(kSubtypes[kind], subtype) == 0) return kind;
  return kActionOther;
}

// Three values mean "keep the reader's current zoom": 0, and the two extremes that DoubleToFixed
// gives for numbers out of range. SetDestination writes all of them as 0.
bool IsInheritZoom(ASFixed zoom) {
  return zoom == 0 || zoom == 0x7FFFFFFF || zoom == kUndefinedCoordinate;
}

// Modes 0 and 6 keep the current zoom, because zoom 0 with "XYZ" means no change, while mode 4
// asks for "XYZ" at a fixed zoom of one. Any mode not listed falls back to "Fit". For the other
// fit types the zoom has no effect on what SetDestination writes, as only "XYZ" has a zoom in its
// array.
void ViewModeToFitType(int viewMode, ASAtom& fitType, ASFixed& zoom) {
  switch (viewMode) {
    case 0:
    case 6:
      fitType = Atom("XYZ");
      zoom = 0;
      break;
    case 2:
      fitType = Atom("FitH");
      zoom = kFixedOne;
      break;
    case 3:
      fitType = Atom("FitBH");
      zoom = kFixedOne;
      break;
    case 4:
      fitType = Atom("XYZ");
      zoom = kFixedOne;
      break;
    default:
      fitType = Atom("Fit");
      zoom = 0;
      break;
  }
}

// Takes the number after the first "=" that follows "this.pageNum": "this.pageNum = 4;" gives 4, a
// zero-based page. A comparison such as "this.pageNum == 4" fails, since the text after the first
// "=" starts with another "=" and not with a number. On failure the page is left as it was.
bool ParsePageNumScript(const char* script, ASInt32& page) {
  if (script == nullptr) return false;
  const char* found = std::strstr(script, "this.pageNum");
  if (found == nullptr) return false;
  const char* equals = std::strchr(found + std::strlen("this.pageNum"), '=');
  if (equals == nullptr) return false;
  char* end = nullptr;
  const long value = std::strtol(equals + 1, &end, 10);
  // strtol leaves its end pointer at the start when it reads no digits, which is how a missing
  // number is told apart from a real 0.
  if (end == equals + 1) return false;
  page = static_cast<ASInt32>(value);
  return true;
}

// ---- Named destinations ----

bool GetActionNamedDestinationW(PDAction action, CStringW& name) {
  name.clear();
  try {
    CosObj obj = PDActionGetCosObj(action);
    const CosType type = CosObjGetType(obj);
    if (type == CosString) return GetCosTextW(obj, name, true);
    if (type != CosDict) return false;
    CosObj dest = CosDictGet(obj, Atom("D"));
    const CosType destType = CosObjGetType(dest);
    if (destType != CosName && destType != CosString) return false;
    return NameOrTextW(dest, name);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    name.clear();
    return false;
  }
}

bool GetActionNamedDestination(PDAction action, CString& name) {
  CStringW wide;
  const bool found = GetActionNamedDestinationW(action, wide);
  name = Narrow(wide);
  return found;
}

// Reads the page straight from "D" without resolving anything. It succeeds just for an array that
// starts with an integer; one that starts with a page object, as SetDestination writes for "GoTo",
// answers false with page -1.
bool GetRemoteDestinationPage(PDAction action, ASInt32& page) {
  page = -1;
  try {
    CosObj obj = PDActionGetCosObj(action);
    if (!IsDict(obj)) return false;
    CosObj dest = CosDictGet(obj, Atom("D"));
    if (CosObjGetType(dest) != CosArray || CosArrayLength(dest) == 0) return false;
    CosObj first = CosArrayGet(dest, 0);
    if (CosObjGetType(first) != CosInteger) return false;
    page = CosIntegerValue(first);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    page = -1;
    return false;
  }
}

// ---- Lifecycle and plain queries ----

bool CAcrobatAction::IsValid() const { return PDActionIsValid(HostAction); }

// Does nothing unless HostDoc is set. GetDocument fills that field on demand, so an earlier query
// can decide whether a later Destroy takes effect. Clearing the field afterwards turns a second
// call into a no-op.
void CAcrobatAction::Destroy() {
  if (HostDoc == nullptr || !IsValid()) return;
  PDActionDestroy(HostAction);
  HostDoc = nullptr;
}

ASAtom CAcrobatAction::GetSubtype() const { return PDActionGetSubtype(HostAction); }

ASUns32 CAcrobatAction::GetActionType() const {
  return ActionSubtypeToKind(AtomText(GetSubtype()).c_str());
}

// Finds the document through the action's Cos object once and keeps it in HostDoc. Code below
// calls this first and then uses HostDoc directly, so the call has to stay ahead of those uses. A
// failed look-up stays null and is tried again on the next call.
PDDoc CAcrobatAction::GetDocument() {
  if (HostDoc != nullptr) return HostDoc;
  try {
    HostDoc = PDDocFromCosDoc(CosObjGetDoc(PDActionGetCosObj(HostAction)));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    HostDoc = nullptr;
  }
  return HostDoc;
}

CosDoc CAcrobatAction::GetCosDoc() const { return CosObjGetDoc(ActionObj(*this)); }

// A null key, an action that is no dictionary and an absent entry all give the null object, so
// callers test the type of the result and need no checks of their own beforehand.
CosObj CAcrobatAction::GetEntry(const char* key) const {
  if (key == nullptr) return CosNewNull();
  CosObj obj = ActionObj(*this);
  if (!IsDict(obj)) return CosNewNull();
  return CosDictGet(obj, Atom(key));
}

// True means the entry exists, not that there is text: arrays, dictionaries and streams answer
// true with an empty string. Reals are printed with six decimals, so 1.5 reads "1.500000".
bool CAcrobatAction::GetEntryText(const char* key, CString& out) const {
  out.clear();
  CosObj value = GetEntry(key);
  switch (CosObjGetType(value)) {
    case CosInteger:
      out = std::to_string(CosIntegerValue(value));
      return true;
    case CosReal: {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%f", FixedToDouble(CosFixedValue(value)));
      out = buffer;
      return true;
    }
    case CosBoolean:
      out = CosBooleanValue(value) ? "Yes" : "No";
      return true;
    case CosName:
      out = AtomText(CosNameValue(value));
      return true;
    case CosString:
      GetCosStringA(value, out, true, true);
      return true;
    case CosArray:
    case CosDict:
    case CosStream:
      return true;
    default:
      return false;
  }
}

// Host errors are not caught here and reach the caller.
bool CAcrobatAction::SetDictEntry(const char* key, CosObj value) {
  if (key == nullptr) return false;
  CosObj obj = ActionObj(*this);
  if (!IsDict(obj)) return false;
  CosDictPut(obj, Atom(key), value);
  return true;
}

// ---- Destinations ----

bool CAcrobatAction::GetDestination(ASInt32& page, ASAtom& fitType, ASFixedRect& rect,
                                    ASFixed& zoom) {
  page = -1;
  try {
    if (!IsValid() || GetDocument() == nullptr) return false;
    const ASAtom subtype = GetSubtype();
    const bool goTo = subtype == Atom("GoTo");
    if (!goTo && subtype != Atom("GoToR") && subtype != Atom("GoToE")) return false;
    PDViewDest dest = PDActionGetDest(HostAction);
    // A "GoTo" may hold a name, which is resolved in its own document to an explicit destination.
    // For "GoToR" and "GoToE" the destination is in another file, so it is taken as it stands.
    if (goTo && PDViewDestIsValid(dest)) dest = PDViewDestResolve(dest, HostDoc);
    if (!PDViewDestIsValid(dest)) return false;
    PDViewDestGetAttr(dest, &page, &fitType, &rect, &zoom);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    page = -1;
    return false;
  }
}

// True does not promise a page. A "GoToR" with a named destination, and kinds that lead to no page
// such as "URI", answer true with page -1 and an empty rectangle, so callers also have to test for
// page >= 0. A script gives a page but no rectangle.
bool CAcrobatAction::GetDestinationPageAndRect(ASInt32& page, ASFixedRect& rect) {
  page = -1;
  rect = ASFixedRect{0, 0, 0, 0};
  try {
    if (!IsValid()) return false;
    const ASAtom subtype = GetSubtype();
    if (subtype == Atom("GoTo")) {
      PDDoc doc = GetDocument();
      if (doc == nullptr) return false;
      PDViewDest dest = PDActionGetDest(HostAction);
      if (!PDViewDestIsValid(dest)) return false;
      // Resolving may give an invalid destination, for instance for a name the document does not
      // hold, so validity is tested again before the attributes are read.
      dest = PDViewDestResolve(dest, doc);
      if (!PDViewDestIsValid(dest)) return false;
      PDViewDestGetAttr(dest, &page, nullptr, &rect, nullptr);
      return true;
    }
    if (subtype == Atom("GoToR")) {
      // An explicit destination gives its page and rectangle; a named one none.
      PDViewDest dest = PDActionGetDest(HostAction);
      if (CosObjGetType(PDViewDestGetCosObj(dest)) == CosArray)
        PDViewDestGetAttr(dest, &page, nullptr, &rect, nullptr);
      return true;
    }
    if (subtype == Atom("JavaScript")) {
      CosObj script = GetEntry("JS");
      CStringW text;
      if (!NameOrTextW(script, text)) return false;
      return ParsePageNumScript(Narrow(text).c_str(), page);
    }
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    page = -1;
    return false;
  }
}

bool CAcrobatAction::GetDestinationPage(ASInt32& page) {
  ASFixedRect rect;
  return GetDestinationPageAndRect(page, rect);
}

bool CAcrobatAction::GetDestinationPageLabel(CStringW& label) {
  label.clear();
  ASInt32 page = -1;
  // The test for a negative page is needed as well as the answer, because GetDestinationPage is
  // also true for actions without a page.
  if (!GetDestinationPage(page) || page < 0 || GetDocument() == nullptr) return false;
  CAcrobatDoc doc(HostDoc, true);
  return doc.GetPageLabel(page, label);
}

// ---- Files, addresses and scripts ----

bool CAcrobatAction::GetFileSpecText(CStringW& out) const {
  out.clear();
  CosObj text = FileSpecString(ActionObj(*this));
  if (CosObjGetType(text) != CosString) return false;
  CHostText host;
  if (!host.SetFromCosString(text)) return false;
  out = HostTextToWide(host.Handle());
  return true;
}

bool CAcrobatAction::GetFileSpecTextA(CString& out) const {
  CStringW wide;
  const bool found = GetFileSpecText(wide);
  out = Narrow(wide);
  return found;
}

// The message is filled for an invalid action and for a missing file specification. An action of
// another kind answers false with both strings empty, so an empty message does not mean success.
bool CAcrobatAction::GetTargetFilePath(CStringW& path, CStringW& message) {
  path.clear();
  message.clear();
  if (!IsValid()) {
    message = u"No action specified.";
    return false;
  }
  if (!IsSubtype(*this, "GoToR") && !IsSubtype(*this, "Launch")) return false;
  PDFileSpec spec = PDActionGetFileSpec(HostAction);
  if (!PDFileSpecIsValid(spec)) {
    message = u"Destination file is not specified.";
    return false;
  }
  ASFileSys fileSys = ASGetDefaultFileSys();
  // The document's own path is the base for a relative file specification. It may be null, for
  // example when the action's document cannot be found.
  const PathNameOwner base(AcquireDocFilePath(GetDocument()), fileSys);
  try {
    const PathNameOwner resolved(PDFileSpecAcquireASPath(spec, fileSys, base.get()), fileSys);
    if (resolved.get() != nullptr) {
      CHostText text;
      // The host returns 0 for success here. Any other code falls through to the unresolved path
      // below.
      if (ASFileSysGetPathAsASText(fileSys, resolved.get(), text.Handle()) == 0) {
        path = HostTextToWide(text.Handle());
        return true;
      }
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
  // When no path could be resolved, the path is given as the file specification writes it. The
  // first call asks for the length, the second fills a buffer with one extra byte for the
  // terminator, and the resize drops that byte again. This part stands outside the try block, so
  // its host errors reach the caller.
  const ASInt32 length = PDFileSpecGetDIPath(spec, nullptr, 0);
  CString buffer(static_cast<size_t>(length) + 1, '\0');
  const ASInt32 copied = PDFileSpecGetDIPath(spec, buffer.data(), length + 1);
  buffer.resize(static_cast<size_t>(copied));
  path = Wide(buffer);
  return true;
}

// Works on the "URI" entry, with the document's base already in front of a relative one. Absolute
// paths and drive paths are returned as they are; anything else that passes as a file target is
// resolved against the base folder.
bool CAcrobatAction::ResolveTargetFilePath(CStringW& path, const CStringW& baseFolder) {
  path.clear();
  CStringW uri;
  if (!GetURI(uri)) return false;
  CStringW text = TrimW(uri);
  // This system's paths separate names with "/": a "file:" address loses its scheme and
  // keeps its separators.
  if (LowerW(text).rfind(u"file://", 0) == 0) {
    text = text.substr(7);
  } else if (LowerW(text).rfind(u"file:", 0) == 0) {
    text = text.substr(5);
  }
  if (!IsFileLinkTarget(text)) return false;
  if (StartsWithDriveLetter(text) || (!text.empty() && (text[0] == u'/' || text[0] == u'\\'))) {
    path = text;
    return true;
  }
  ResolveRelativePath(text, path, baseFolder);
  return true;
}

// An empty path counts as failure, as do a document without a path and a host code other than 0.
bool CAcrobatAction::GetDocumentPath(CStringW& out) {
  out.clear();
  ASFileSys fileSys = ASGetDefaultFileSys();
  const PathNameOwner path(AcquireDocFilePath(GetDocument()), fileSys);
  if (path.get() == nullptr) return false;
  CHostText text;
  if (ASFileSysGetPathAsASText(fileSys, path.get(), text.Handle()) != 0) return false;
  out = HostTextToWide(text.Handle());
  return !out.empty();
}

// The bytes are read as UTF-8, then the catalog's base is joined in front by plain concatenation:
// base "docs/" and "a.html" give "docs/a.html". No separator is added. A missing base or a host
// error while looking for it still answers true, with the relative address alone.
bool CAcrobatAction::GetURI(CStringW& out) {
  out.clear();
  CString raw;
  if (!GetURIRaw(raw)) return false;
  out = Wide(raw);
  // A base URI applies to relative URIs only.
  if (HasUriScheme(out) || GetDocument() == nullptr) return true;
  try {
    CosObj root = CosDocGetRoot(PDDocGetCosDoc(HostDoc));
    CosObj uriDict = CosDictGet(root, Atom("URI"));
    if (!IsDict(uriDict)) return true;
    CStringW base;
    if (GetCosTextW(CosDictGet(uriDict, Atom("Base")), base, false)) out = base + out;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
  return true;
}

// Gives the stored bytes without decoding. The length comes from the host, not from a terminator,
// so zero bytes inside the string are kept.
bool CAcrobatAction::GetURIRaw(CString& out) const {
  out.clear();
  CosObj uri = GetEntry("URI");
  if (CosObjGetType(uri) != CosString) return false;
  ASTArraySize length = 0;
  const char* bytes = CosStringValue(uri, &length);
  out.assign(bytes, static_cast<size_t>(length));
  return true;
}

// Unlike the narrow overload this one decodes the string as text. It answers true whenever the
// entry is a string, whatever the decoding gives.
bool CAcrobatAction::GetURIRaw(CStringW& out) const {
  out.clear();
  CosObj uri = GetEntry("URI");
  if (CosObjGetType(uri) != CosString) return false;
  GetCosTextW(uri, out, false);
  return true;
}

// A script may be stored as a string or as a stream, and long ones often use the latter. The
// cleanUp flag is handed on to the text reader unchanged.
bool CAcrobatAction::GetScript(CStringW& out, bool cleanUp) const {
  out.clear();
  if (!IsValid() || !IsSubtype(*this, "JavaScript") || !IsDict(ActionObj(*this))) return false;
  CosObj script = GetEntry("JS");
  const CosType type = CosObjGetType(script);
  if (type == CosString) return GetCosTextW(script, out, cleanUp);
  if (type == CosStream) return GetCosStreamText(script, out, cleanUp);
  return false;
}

// The choice is 1 for true, 2 for false and 0 when the entry is absent or no boolean, the last
// with the answer false. SetNewWindow takes the same numbers.
bool CAcrobatAction::GetNewWindow(ASUns32& choice) const {
  choice = 0;
  if (!IsValid()) return false;
  CosObj value = GetEntry("NewWindow");
  if (CosObjGetType(value) != CosBoolean) return false;
  choice = CosBooleanValue(value) ? 1 : 2;
  return true;
}

// "Next" holds either one action or an array of them. Only these direct successors are listed;
// their own "Next" entries are not followed. Array items that are not dictionaries are skipped,
// and a host error partway keeps the actions already found.
bool CAcrobatAction::GetNextActions(std::vector<PDAction>& actions) const {
  actions.clear();
  try {
    if (!IsValid()) return false;
    CosObj next = GetEntry("Next");
    if (CosObjGetType(next) == CosDict) {
      actions.push_back(PDActionFromCosObj(next));
    } else if (CosObjGetType(next) == CosArray) {
      const ASTArraySize n = CosArrayLength(next);
      for (ASTArraySize i = 0; i < n; ++i) {
        CosObj item = CosArrayGet(next, i);
        if (IsDict(item)) actions.push_back(PDActionFromCosObj(item));
      }
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
  return !actions.empty();
}

// Gives the base file to "GoTo" links, the action's own file to "GoToR", and the plain file or
// address to "Launch" and "URI". Other kinds answer false with an empty string.
bool CAcrobatAction::ToURL(const CStringW& baseFile, CStringW& out) {
  out.clear();
  if (!IsValid()) return false;
  const ASUns32 kind = GetActionType();
  CStringW name;
  if (kind == kActionGoTo) {
    // The name is tried before the page because GetDestinationPage would resolve it to a page
    // number and the name would be lost.
    if (GetActionNamedDestinationW(HostAction, name)) {
      out = baseFile + u"#nameddest=" + name;
      return true;
    }
    ASInt32 page = -1;
    if (GetDestinationPage(page) && page >= 0) {
      // Page numbers in an address count from one, so page index 4 becomes "#page=5".
      out = baseFile + FormatW("#page=%d", page + 1);
      return true;
    }
    return false;
  }
  if (kind == kActionGoToR) {
    CStringW file;
    if (!GetFileSpecText(file)) return false;
    ASInt32 page = -1;
    ASAtom fit = ASAtomNull;
    ASFixedRect rect;
    ASFixed zoom = 0;
    if (GetActionNamedDestinationW(HostAction, name)) {
      out = file + u"#nameddest=" + name;
    } else if (GetDestination(page, fit, rect, zoom)) {
      out = file + FormatW("#page=%d", page + 1);
    } else {
      out = file;
    }
    return true;
  }
  if (kind == kActionLaunch) return GetFileSpecText(out);
  if (kind == kActionURI) return GetURI(out);
  return false;
}

// PDF file specifications write an absolute path with a leading slash, and a drive as its first
// part, as in "/C/docs/a.pdf". A missing specification leaves the text empty and answers false.
bool CAcrobatAction::HasAbsoluteFileSpec() const {
  CString file;
  GetFileSpecTextA(file);
  file = TrimA(file);
  return !file.empty() && file[0] == '/';
}

// Reads the name from the outermost target dictionary; a further target nested inside it is not
// followed.
bool CAcrobatAction::GetEmbeddedTargetName(CStringW& out) const {
  out.clear();
  CosObj target = GetEntry("T");
  if (!IsDict(target)) return false;
  CosObj name = CosDictGet(target, Atom("N"));
  if (CosObjGetType(name) != CosString) return false;
  CHostText text;
  if (!text.SetFromCosString(name)) return false;
  out = HostTextToWide(text.Handle());
  return true;
}

bool CAcrobatAction::GetEmbeddedTargetXml(CString& out) const {
  out.clear();
  if (!IsValid() || !IsSubtype(*this, "GoToE")) return false;
  DumpCosObjectToXml(ActionObj(*this), out, true, nullptr);
  CString joined;
  joined.reserve(out.size());
  // Joins lines by dropping each CR LF pair: "a", CR, LF, "b" becomes "ab". A lone CR or LF is
  // kept, and the length test stops a final CR from reading past the end.
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') {
      ++i;
      continue;
    }
    joined += out[i];
  }
  out = joined;
  return !out.empty();
}

// ---- Setters ----

// "D" becomes a direct array: the page, the fit type and the numbers of the fit type, an
// undefined coordinate a null object. A "GoTo" points at a page of its own document by the
// page object (a page number there names no page); every other action by the number. A
// zoom that stands for the current zoom is written as 0.
bool CAcrobatAction::SetDestination(ASInt32 page, ASAtom fitType, const ASFixedRect& rect,
                                    ASFixed zoom) {
  if (!IsValid()) return false;
  CosObj obj = ActionObj(*this);
  if (!IsDict(obj)) return false;
  CosDoc cos = CosObjGetDoc(obj);
  const CString fit = fitType == ASAtomNull ? CString("XYZ") : AtomText(fitType);
  // Six elements are the most any branch below fills: "FitR" has the page, the fit type and four
  // numbers.
  CosObj dest = CosNewArray(cos, false, 6);
  CosObj pageObj = CosNewInteger(cos, false, page);
  // The range is tested before the page is acquired, and a page outside the document keeps the
  // integer made above. The Cos object belongs to the document, so it can still be used after the
  // page is released.
  if (IsSubtype(*this, "GoTo") && GetDocument() != nullptr && page >= 0 &&
      page < PDDocGetNumPages(HostDoc)) {
    PDPage p = PDDocAcquirePage(HostDoc, page);
    pageObj = PDPageGetCosObj(p);
    PDPageRelease(p);
  }
  ASTArraySize i = 0;
  CosArrayPut(dest, i++, pageObj);
  CosArrayPut(dest, i++, CosNewName(cos, false, Atom(fit.c_str())));
  // The order of the numbers is fixed by the PDF format. Left 72, top 720 and an inherited zoom
  // give page, XYZ, 72, 720, 0. "FitR" goes left, bottom, right, top. "Fit" and "FitB" match no
  // branch and end after the fit type.
  if (fit == "XYZ") {
    CosArrayPut(dest, i++, CoordinateObj(cos, rect.left));
    CosArrayPut(dest, i++, CoordinateObj(cos, rect.top));
    CosArrayPut(dest, i++, CosNewFixed(cos, false, IsInheritZoom(zoom) ? 0 : zoom));
  } else if (fit == "FitH" || fit == "FitBH") {
    CosArrayPut(dest, i++, CoordinateObj(cos, rect.top));
  } else if (fit == "FitV" || fit == "FitBV") {
    CosArrayPut(dest, i++, CoordinateObj(cos, rect.left));
  } else if (fit == "FitR") {
    CosArrayPut(dest, i++, CoordinateObj(cos, rect.left));
    CosArrayPut(dest, i++, CoordinateObj(cos, rect.bottom));
    CosArrayPut(dest, i++, CoordinateObj(cos, rect.right));
    CosArrayPut(dest, i++, CoordinateObj(cos, rect.top));
  }
  CosDictPut(obj, Atom("D"), dest);
  return true;
}

// Takes the view of an explicit destination and swaps its first element for a page number, because
// a page object of this document means nothing in another file. An array of page object, FitH, 700
// with page 3 becomes 3, FitH, 700. A named destination is no array and answers false.
bool CAcrobatAction::SetRemoteDestination(PDViewDest dest, ASInt32 page) {
  if (!PDViewDestIsValid(dest)) return false;
  CosObj source = PDViewDestGetCosObj(dest);
  if (CosObjGetType(source) != CosArray) return false;
  const ASTArraySize n = CosArrayLength(source);
  if (n == 0) return false;
  CosObj obj = ActionObj(*this);
  if (!IsDict(obj)) return false;
  CosDoc cos = CosObjGetDoc(obj);
  CosObj array = CosNewArray(cos, false, n);
  CosArrayPut(array, 0, CosNewInteger(cos, false, page));
  for (ASTArraySize i = 1; i < n; ++i) CosArrayPut(array, i, CosArrayGet(source, i));
  CosDictPut(obj, Atom("D"), array);
  CosDocSetDirty(cos, true);
  return true;
}

// The three overloads differ in how the name is turned into bytes. Names in the tree are compared
// byte by byte, so the form written here has to match the one under which the destination was
// added.
bool CAcrobatAction::SetNamedDestination(const CString& name, bool unicode) {
  CosObj obj = ActionObj(*this);
  if (!IsDict(obj)) return false;
  CosDoc cos = CosObjGetDoc(obj);
  CosDictPut(obj, Atom("D"), NewCosStringFromText(cos, name, unicode));
  CosDocSetDirty(cos, true);
  return true;
}

bool CAcrobatAction::SetNamedDestination(const CStringW& name) {
  CosObj obj = ActionObj(*this);
  if (!IsDict(obj)) return false;
  CosDoc cos = CosObjGetDoc(obj);
  CosDictPut(obj, Atom("D"), MakeCosTextString(cos, name));
  CosDocSetDirty(cos, true);
  return true;
}

bool CAcrobatAction::SetNamedDestination(ASConstText name) {
  CosObj obj = ActionObj(*this);
  if (!IsDict(obj) || name == nullptr) return false;
  CosDoc cos = CosObjGetDoc(obj);
  const CHostText text(name);
  ASInt32 length = 0;
  // The length is passed on explicitly because PDF text may be UTF-16, which has zero bytes inside
  // it.
  const HostMemory<char> bytes(text.CopyPDText(&length));
  CosDictPut(obj, Atom("D"), CosNewString(cos, false, bytes.get(), length));
  CosDocSetDirty(cos, true);
  return true;
}

// Replaces an existing address and does not create one: without a "URI" string the answer is
// false. The bytes go in as given, the counterpart of the narrow GetURIRaw.
bool CAcrobatAction::SetURI(const CString& text) {
  CosObj obj = ActionObj(*this);
  if (!IsDict(obj) || CosObjGetType(CosDictGet(obj, Atom("URI"))) != CosString) return false;
  CosDictPut(
      obj, Atom("URI"),
      CosNewString(CosObjGetDoc(obj), false, text.data(), static_cast<ASTArraySize>(text.size())));
  return true;
}

bool CAcrobatAction::SetScript(ASConstText script) {
  CosObj obj = ActionObj(*this);
  if (script == nullptr || !IsDict(obj) || !IsSubtype(*this, "JavaScript")) return false;
  const CHostText text(script);
  ASInt32 length = 0;
  const HostMemory<char> bytes(text.CopyPDText(&length));
  // The script becomes a new indirect string, which also takes the place of a script that was
  // stored as a stream.
  CosDictPut(obj, Atom("JS"), CosNewString(CosObjGetDoc(obj), true, bytes.get(), length));
  return true;
}

bool CAcrobatAction::SetScript(const CStringW& script) {
  const CHostText text(script);
  return SetScript(text.Handle());
}

// Choice 0 removes the entry, which leaves the decision to the reader's own preference. Numbers
// above 2 answer false and change nothing.
bool CAcrobatAction::SetNewWindow(ASUns32 choice) {
  if (!IsValid()) return false;
  CosObj obj = ActionObj(*this);
  if (!IsDict(obj)) return false;
  if (choice == 0) {
    if (CosDictKnown(obj, Atom("NewWindow"))) CosDictRemove(obj, Atom("NewWindow"));
    return true;
  }
  if (choice != 1 && choice != 2) return false;
  CosDictPut(obj, Atom("NewWindow"), CosNewBoolean(CosObjGetDoc(obj), false, choice == 1));
  return true;
}

// The text goes in as a PDF text string, so that the reader (which decodes PDF text) gives
// back every letter, not only those of PDFDocEncoding.
bool CAcrobatAction::SetFileSpecText(const CStringW& text) {
  CosObj obj = ActionObj(*this);
  if (!IsDict(obj)) return false;
  CosDoc cos = CosObjGetDoc(obj);
  CosObj spec = CosDictGet(obj, Atom("F"));
  CosObj value = NewCosStringFromTextW(cos, text);
  if (CosObjGetType(spec) == CosString) {
    CosDictPut(obj, Atom("F"), value);
    return true;
  }
  // Only an existing specification is changed. In a dictionary the first key present in this order
  // gets the new text and the remaining platform keys keep theirs.
  if (CosObjGetType(spec) != CosDict) return false;
  bool put = false;
  for (const char* key : {"F", "DOS", "Mac", "Unix"}) {
    if (CosObjGetType(CosDictGet(spec, Atom(key))) != CosNull) {
      CosDictPut(spec, Atom(key), value);
      put = true;
      break;
    }
  }
  if (!put) return false;
  // "UF" is the Unicode form of the same path and readers may prefer it, so leaving it unchanged
  // would keep them going to the old file.
  if (CosDictKnown(spec, Atom("UF"))) CosDictPut(spec, Atom("UF"), MakeCosTextString(cos, text));
  return true;
}

bool CAcrobatAction::SetFileSpecText(const CString& text) { return SetFileSpecText(Wide(text)); }

bool CAcrobatAction::SetEmbeddedTargetName(const CStringW& name) {
  CosObj target = GetEntry("T");
  if (!IsDict(target)) return false;
  CosDictPut(target, Atom("N"), MakeCosTextString(CosObjGetDoc(target), name));
  return true;
}

// Writes each "element" child of the root into the action's own dictionary, not into "T" directly,
// with one id map shared by all of them. A root without such children answers true and changes
// nothing.
bool CAcrobatAction::SetEmbeddedTargetFromXml(const CString& xml) {
  tinyxml2::XMLDocument document;
  document.Parse(xml.c_str(), xml.size());
  const tinyxml2::XMLElement* root = document.FirstChildElement();
  if (root == nullptr) return false;
  CosObj obj = ActionObj(*this);
  CXmlIdMap ids;
  for (const tinyxml2::XMLElement* child = root->FirstChildElement("element"); child != nullptr;
       child = child->NextSiblingElement("element"))
    ReadCosDictEntryFromXml(obj, child, &ids);
  return true;
}

// Adds the check that the action is a valid "GoToE"; the plain overload accepts any subtype.
bool CAcrobatAction::SetEmbeddedTargetFromXmlGoToE(const CString& xml) {
  if (!IsValid() || !IsSubtype(*this, "GoToE")) return false;
  return SetEmbeddedTargetFromXml(xml);
}
