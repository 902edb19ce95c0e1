// Making actions: one create operation per kind and target form, the view destinations they
// share, relative file paths, conversions between kinds and copies.
//
// Paths here are the system's own: names separated by "/". A device-independent path is
// the same text; one relative to a document is taken from the folder of its file.
#include <bookmarks/AcrobatAction.h>

#include <cstdlib>
#include <regex>

#include <common/Escaping.h>
#include <common/Filename.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostText.h>
#include <common/RelativePaths.h>
#include <common/TextEncoding.h>
#include <docmodel/CosStrings.h>
#include <host/HostError.h>

#include "ActionInternal.h"

using namespace qs::action;

namespace {

// The file specification of `path` (a device-independent path, relative to `base` when
// given) in the document; not valid when the host cannot make one.
PDFileSpec SpecForDIPath(PDDoc doc, const CString& path, ASPathName base) {
  // An empty path gives the zero specification, which the callers detect with PDFileSpecIsValid
  // before they make an action.
  if (path.empty()) return PDFileSpec{0, 0};
  ASFileSys fileSys = ASGetDefaultFileSys();
  const PathNameOwner target(ASFileSysCreatePathName(fileSys, Atom("DIPath"), path.c_str(), base),
                             fileSys);
  return PDFileSpecNewFromASPath(doc, fileSys, target.get(), base);
}

// Without a base the specification is not made relative to anything. The path is read as a plain C
// string, not as a device-independent path as in SpecForDIPath.
PDFileSpec SpecForPlainPath(PDDoc doc, const CString& path) {
  if (path.empty()) return PDFileSpec{0, 0};
  ASFileSys fileSys = ASGetDefaultFileSys();
  const PathNameOwner target(
      ASFileSysCreatePathName(fileSys, Atom("Cstring"), path.c_str(), nullptr), fileSys);
  return PDFileSpecNewFromASPath(doc, fileSys, target.get(), nullptr);
}

// The device-independent text of a host path; empty without one.
CString DIPathText(ASPathName path) {
  if (path == nullptr) return {};
  // The host allocates this text and the owner frees it on return, so the result has to be a copy.
  const HostMemory<char> text(ASFileSysDIPathFromPath(ASGetDefaultFileSys(), path, nullptr));
  return text.get() != nullptr ? CString(text.get()) : CString();
}

// A JavaScript string literal in double quotes.
CStringW JavaScriptLiteral(const CStringW& text) {
  // The text is escaped before the quotes are added, so the two delimiters themselves stay
  // unescaped.
  return u"\"" + EscapeScriptStringW(text) + u"\"";
}

}  // namespace

// ---- View destinations ----

PDViewDest CreateViewDestination(PDDoc doc, ASInt32 page, ASAtom fitType, const ASFixedRect& rect,
                                 ASFixed zoom) {
  // The acquired page has to be released once on each way out. The catch block does so when the
  // host raises an error and then passes the same error on; the normal path releases it after the
  // destination is made.
  PDPage p = PDDocAcquirePage(doc, page);
  PDViewDest dest{0, 0};
  try {
    dest = PDViewDestCreate(doc, p, fitType, &rect, zoom, page);
  } catch (...) {
    PDPageRelease(p);
    throw;
  }
  PDPageRelease(p);
  return dest;
}

// ---- Creation ----

bool CAcrobatAction::StoreNew(PDDoc doc, PDAction action) {
  // Both members are replaced even when the new action is not valid. After a failed creation the
  // object therefore no longer holds its earlier action, and a caller that still needs something
  // from it must read that first.
  HostDoc = doc;
  HostAction = action;
  return IsValid();
}

// The shared first step of the "GoToR" creators: they build the specification, call this, and add
// the destination only after it succeeds. A specification that is not valid, such as the one for
// an empty path, makes no action.
bool CAcrobatAction::CreateRemoteWithSpec(PDDoc doc, PDFileSpec spec) {
  HostDoc = doc;
  if (!PDFileSpecIsValid(spec)) return false;
  return StoreNew(doc, PDActionNewFromFileSpec(doc, Atom("GoToR"), spec));
}

// Makes an action that has little more than its subtype. The creators built on it add their own
// entry afterwards, for example "URI" or "N", and depend on the action and document stored here.
bool CAcrobatAction::CreateOfKind(PDDoc doc, ASUns32 kind) {
  if (doc == nullptr) return false;
  return StoreNew(doc, PDActionNew(doc, Atom(ActionKindToSubtype(kind))));
}

// True only when the action was made: a page outside the document gives false before
// anything is made.
bool CAcrobatAction::CreateGoTo(PDDoc doc, ASInt32 page, ASAtom fitType, const ASFixedRect& rect,
                                ASFixed zoom) {
  HostDoc = doc;
  if (doc == nullptr || page < 0 || page >= PDDocGetNumPages(doc)) return false;
  // The page was checked against the range 0 to page count minus 1 above, because
  // CreateViewDestination acquires it without a check of its own.
  PDViewDest dest = CreateViewDestination(doc, page, fitType, rect, zoom);
  return StoreNew(doc, PDActionNewFromDest(doc, dest, doc));
}

// The action is stored before the name is set, so false can also mean that an action exists but
// its destination could not be written.
bool CAcrobatAction::CreateGoToNamed(PDDoc doc, const CString& name) {
  if (!CreateOfKind(doc, kActionGoTo)) return false;
  return SetNamedDestination(name, false);
}

bool CAcrobatAction::CreateGoToRemoteNamed(const CString& filePath, PDDoc doc,
                                           const CString& name) {
  // The separators are collapsed in place, so the work is done on a copy of the caller's path.
  CString path = filePath;
  CollapseDoubledSeparatorsA(path);
  if (!CreateRemoteWithSpec(doc, SpecForPlainPath(doc, path))) return false;
  return SetNamedDestination(name, false);
}

// The destination belongs to the caller and is not destroyed here, unlike in the creators that
// build one themselves.
bool CAcrobatAction::CreateGoToRemotePage(const CString& filePath, PDDoc doc, PDViewDest dest,
                                          ASInt32 page) {
  if (!CreateRemoteWithSpec(doc, SpecForPlainPath(doc, filePath))) return false;
  return SetRemoteDestination(dest, page);
}

bool CAcrobatAction::CreateGoToRemoteRelative(const CString& targetPath, const CString& basePath,
                                              PDDoc doc, PDViewDest dest, ASInt32 page) {
  CString target = targetPath, base = basePath;
  CollapseDoubledSeparatorsA(target);
  CollapseDoubledSeparatorsA(base);
  // A relative target has no meaning without a base, so an empty base is refused before any host
  // path is made.
  if (base.empty()) return false;
  ASFileSys fileSys = ASGetDefaultFileSys();
  const PathNameOwner basePathName(
      ASFileSysCreatePathName(fileSys, Atom("DIPath"), base.c_str(), nullptr), fileSys);
  // The base path is used only while the specification is made; its owner keeps it alive for this
  // call and releases it when the method returns.
  if (!CreateRemoteWithSpec(doc, SpecForDIPath(doc, target, basePathName.get()))) return false;
  return SetRemoteDestination(dest, page);
}

bool CAcrobatAction::CreateGoToRemoteByPaths(PDDoc doc, const CString& targetPath,
                                             const CString& basePath, ASInt32 page, ASAtom fitType,
                                             const ASFixedRect& rect, ASFixed zoom) {
  CString target = targetPath, base = basePath;
  CollapseDoubledSeparatorsA(target);
  CollapseDoubledSeparatorsA(base);
  if (doc == nullptr || base.empty()) return false;
  ASFileSys fileSys = ASGetDefaultFileSys();
  const PathNameOwner basePathName(
      ASFileSysCreatePathName(fileSys, Atom("DIPath"), base.c_str(), nullptr), fileSys);
  if (!CreateRemoteWithSpec(doc, SpecForDIPath(doc, target, basePathName.get()))) return false;
  // The destination of another file names its page by number.
  PDViewDest dest = PDViewDestCreate(doc, nullptr, fitType, &rect, zoom, page);
  // The result is kept in a local so that the temporary destination is destroyed whether or not it
  // could be set.
  const bool set = SetRemoteDestination(dest, page);
  PDViewDestDestroy(dest);
  return set;
}

bool CAcrobatAction::CreateGoToRemoteFromDocument(PDDoc doc, const CString& targetPath,
                                                  ASInt32 page, ASAtom fitType,
                                                  const ASFixedRect& rect, ASFixed zoom) {
  ASFileSys fileSys = ASGetDefaultFileSys();
  const PathNameOwner docPath(AcquireDocFilePath(doc), fileSys);
  // The document's own path serves as the base. If it has none, DIPathText returns an empty text
  // and CreateGoToRemoteByPaths answers false.
  return CreateGoToRemoteByPaths(doc, targetPath, DIPathText(docPath.get()), page, fitType, rect,
                                 zoom);
}

// The host path of the document goes directly to SpecForDIPath instead of passing through text.
// There is no test for an empty base here, so a null path simply means that no base is given.
bool CAcrobatAction::CreateGoToRemoteInDocFolder(PDDoc doc, const CStringW& filePath, ASInt32 page,
                                                 ASAtom fitType, const ASFixedRect& rect,
                                                 ASFixed zoom) {
  if (doc == nullptr) return false;
  CStringW path = filePath;
  CollapseDoubledSeparators(path);
  ASFileSys fileSys = ASGetDefaultFileSys();
  const PathNameOwner docPath(AcquireDocFilePath(doc), fileSys);
  if (!CreateRemoteWithSpec(doc, SpecForDIPath(doc, Narrow(path), docPath.get()))) return false;
  PDViewDest dest = PDViewDestCreate(doc, nullptr, fitType, &rect, zoom, page);
  const bool set = SetRemoteDestination(dest, page);
  PDViewDestDestroy(dest);
  return set;
}

bool CAcrobatAction::CreateGoToRemoteNamedInDocFolder(PDDoc doc, const CStringW& filePath,
                                                      const CStringW& name) {
  if (doc == nullptr) return false;
  CStringW path = filePath;
  CollapseDoubledSeparators(path);
  ASFileSys fileSys = ASGetDefaultFileSys();
  const PathNameOwner docPath(AcquireDocFilePath(doc), fileSys);
  if (!CreateRemoteWithSpec(doc, SpecForDIPath(doc, Narrow(path), docPath.get()))) return false;
  // The host text needs a name of its own: its handle must stay valid until SetNamedDestination
  // has returned.
  const CHostText text(name);
  return SetNamedDestination(text.Handle());
}

bool CAcrobatAction::CreateGoToRemoteNamedDIPath(PDDoc doc, const CString& path,
                                                 const CString& name) {
  if (doc == nullptr) return false;
  ASFileSys fileSys = ASGetDefaultFileSys();
  const PathNameOwner docPath(AcquireDocFilePath(doc), fileSys);
  if (!CreateRemoteWithSpec(doc, SpecForDIPath(doc, path, docPath.get()))) return false;
  return SetNamedDestination(name, false);
}

// The path is taken relative to the document's file. An empty path yields a specification that is
// not valid, so the result is false and no launch action is made.
bool CAcrobatAction::CreateLaunch(PDDoc doc, const CStringW& path) {
  if (doc == nullptr) return false;
  HostDoc = doc;
  ASFileSys fileSys = ASGetDefaultFileSys();
  const PathNameOwner docPath(AcquireDocFilePath(doc), fileSys);
  PDFileSpec spec = SpecForDIPath(doc, Narrow(path), docPath.get());
  if (!PDFileSpecIsValid(spec)) return false;
  return StoreNew(doc, PDActionNewFromFileSpec(doc, Atom("Launch"), spec));
}

bool CAcrobatAction::CreateLaunch(PDDoc doc, ASConstText path) {
  if (path == nullptr) return false;
  return CreateLaunch(doc, HostTextToWide(path));
}

bool CAcrobatAction::CreateURI(PDDoc doc, ASConstText text) {
  if (text == nullptr || !CreateOfKind(doc, kActionURI)) return false;
  const CHostText host(text);
  ASInt32 length = 0;
  // CopyPDText fills in the length, so it must have run before CosNewString reads it; inside one
  // argument list that order would not be certain. The length is passed on because encoded text
  // can contain zero bytes, where a C string would end early.
  const HostMemory<char> bytes(host.CopyPDText(&length));
  return SetDictEntry("URI", CosNewString(GetCosDoc(), false, bytes.get(), length));
}

// The bytes are stored as given, with their count, and no conversion takes place. An empty text is
// not refused here.
bool CAcrobatAction::CreateURI(PDDoc doc, const CString& text) {
  if (!CreateOfKind(doc, kActionURI)) return false;
  return SetDictEntry(
      "URI", CosNewString(GetCosDoc(), false, text.data(), static_cast<ASTArraySize>(text.size())));
}

bool CAcrobatAction::CreateJavaScript(PDDoc doc, const CStringW& script) {
  if (!CreateOfKind(doc, kActionJavaScript)) return false;
  return SetScript(script);
}

bool CAcrobatAction::CreateJavaScript(PDDoc doc, ASConstText script) {
  if (script == nullptr || !CreateOfKind(doc, kActionJavaScript)) return false;
  return SetScript(script);
}

bool CAcrobatAction::CreateNamed(PDDoc doc, const CString& menuItem) {
  // The empty name is tested first, so a refused call leaves the action already held untouched.
  if (menuItem.empty() || !CreateOfKind(doc, kActionNamed)) return false;
  return SetDictEntry("N", CosNewName(GetCosDoc(), false, Atom(menuItem.c_str())));
}

bool CAcrobatAction::CreateNamed(PDDoc doc, const CStringW& menuItem) {
  return CreateNamed(doc, Narrow(menuItem));
}

// The overloads form a chain: host text becomes wide text, wide text becomes narrow, and the
// narrow overload does the work and refuses an empty name.
bool CAcrobatAction::CreateNamed(PDDoc doc, ASConstText menuItem) {
  if (menuItem == nullptr) return false;
  return CreateNamed(doc, HostTextToWide(menuItem));
}

bool CAcrobatAction::CreateGoToEmbedded(PDDoc doc, const CStringW& target) {
  if (target.empty() || !CreateOfKind(doc, kActionGoToE)) return false;
  // Only a text that starts exactly with "<element" is taken as a target in XML. Anything else,
  // even with a space in front of it, is used as the name of an attachment.
  if (target.rfind(u"<element", 0) == 0) return SetEmbeddedTargetFromXml(Narrow(target));
  CosDoc cos = GetCosDoc();
  CosObj dict = CosNewDict(cos, false, 2);
  // In a target dictionary "R" with the value "C" means a child of the current document, and "N"
  // is the name under which that file is embedded.
  CosDictPut(dict, Atom("R"), CosNewName(cos, false, Atom("C")));
  CosDictPut(dict, Atom("N"), NewCosStringFromText(cos, Narrow(target), true));
  return SetDictEntry("T", dict);
}

bool CAcrobatAction::CreateGoToEmbedded(PDDoc doc, const CActionParseResult& element) {
  if (!CreateGoToEmbedded(doc, element.Attachment)) return false;
  // A page number takes precedence over a name. With neither, the action has only its target and
  // the result is still true.
  if (element.Page >= 0)
    return SetDestination(element.Page, element.FitType, element.Rect, element.Zoom);
  if (!element.NamedDest.empty()) return SetNamedDestination(element.NamedDest);
  return true;
}

// ---- Relative file paths ----

bool MakeRelativeDIPath(const CStringW& path, ASPathName base, CStringW& out) {
  // The output is cleared before the path is read, so the two must not be the same string.
  out.clear();
  try {
    if (path.empty() || base == nullptr) return false;
    ASFileSys fileSys = ASGetDefaultFileSys();
    const PathNameOwner target(
        ASFileSysCreatePathName(fileSys, Atom("DIPath"), Narrow(path).c_str(), base), fileSys);
    if (target.get() == nullptr) return false;
    CHostText targetText, baseText;
    ASFileSysGetPathAsASText(fileSys, target.get(), targetText.Handle());
    ASFileSysGetPathAsASText(fileSys, base, baseText.Handle());
    // Comparing in lower case treats "/a/B.pdf" and "/a/b.pdf" as the same file. A link from a
    // file to itself is written as the bare file name, here "b.pdf", instead of asking the host
    // for a relative path.
    if (LowerW(HostTextToWide(targetText.Handle())) != LowerW(HostTextToWide(baseText.Handle()))) {
      const HostMemory<char> relative(ASFileSysDIPathFromPath(fileSys, target.get(), base));
      if (relative.get() != nullptr) out = Wide(relative.get());
    } else {
      const size_t last = path.find_last_of(u"/\\");
      out = last == CStringW::npos ? path : path.substr(last + 1);
    }
  } catch (const HostError& e) {
    // A fatal host error goes on to the caller. Any other one only empties the output, so the
    // result is false and the caller can fall back to the path it had.
    RethrowIfFatal(e);
    out.clear();
  }
  return !out.empty();
}

void ResolveFileAgainstFolder(CStringW& out, const CStringW& file, const CStringW& folderPath) {
  out.clear();
  // An absolute path stays as it is.
  if (!file.empty() && (file[0] == u'/' || file[0] == u'\\')) {
    out = file;
    return;
  }
  // Only the folder part of the last argument counts, so a caller can pass the full path of a
  // document: "b.pdf" against "/x/a.pdf" is looked up in the folder of "a.pdf".
  ResolveRelativePath(file, out, GetFolderPart(folderPath));
}

bool CAcrobatAction::SetFileRelative(const CStringW& path) {
  if (GetDocument() == nullptr || path.empty()) return false;
  CStringW collapsed = path;
  CollapseDoubledSeparators(collapsed);
  ASFileSys fileSys = ASGetDefaultFileSys();
  const PathNameOwner docPath(AcquireDocFilePath(HostDoc), fileSys);
  CStringW relative;
  // When no relative form can be made, for instance because the document has no path, the
  // collapsed path is stored as it is.
  if (!MakeRelativeDIPath(collapsed, docPath.get(), relative)) relative = collapsed;
  return SetFileSpecText(relative);
}

// Only a path that starts with "/" is rewritten. False therefore also covers a specification that
// is empty or already relative, and the stored text is unchanged in those cases.
bool CAcrobatAction::MakeFileSpecRelative(ASPathName base) {
  CStringW file;
  GetFileSpecText(file);
  file = TrimW(file);
  if (file.empty() || file[0] != u'/') return false;
  CStringW relative;
  if (!MakeRelativeDIPath(file, base, relative)) return false;
  return SetFileSpecText(relative);
}

// The table maps a document's present path to the path its links were written for. With
// "/out/1.pdf" mapped to "/src/a.pdf" and "/out/2.pdf" to "/src/b.pdf", a link to "b.pdf" in
// "/out/1.pdf" resolves to "/src/b.pdf", matches the second entry and is set to "/out/2.pdf",
// relative to the document. Actions that are not "GoToR" or "Launch" have nothing to remap and
// give true.
bool CAcrobatAction::RemapFileByTable(const CMapStringToStringW& table) {
  if (!IsValid()) return true;
  if (!IsSubtype(*this, "GoToR") && !IsSubtype(*this, "Launch")) return true;
  CStringW docPath, file;
  if (!GetDocumentPath(docPath)) return false;
  // The document is looked up by its exact path, while the targets below are compared without
  // regard to case.
  const auto found = table.find(docPath);
  if (found == table.end()) return false;
  if (!GetFileSpecText(file)) return false;
  CStringW resolved;
  ResolveFileAgainstFolder(resolved, file, found->second);
  const CStringW wanted = LowerW(resolved);
  // This searches by value, so it has to go through the entries one by one. If several share the
  // same value, the first one reached with a key that is not empty is used.
  for (const auto& [key, value] : table) {
    if (LowerW(value) == wanted && !key.empty()) return SetFileRelative(key);
  }
  return false;
}

// ---- Conversions ----

bool CAcrobatAction::ConvertToURI() {
  if (!IsValid()) return false;
  CStringW text, file, name;
  const ASUns32 kind = GetActionType();
  if (kind == kActionGoToR) {
    GetFileSpecText(file);
    ASInt32 page = -1;
    ASAtom fit = ASAtomNull;
    ASFixedRect rect;
    ASFixed zoom = 0;
    // The name is tried before the page, so a named destination becomes "file#name". An explicit
    // one counts its page from one: page 4 becomes "file#page=5". With neither, the file stands
    // alone.
    if (GetActionNamedDestinationW(HostAction, name)) {
      text = file + u"#" + name;
    } else if (GetDestination(page, fit, rect, zoom)) {
      text = file + FormatW("#page=%d", page + 1);
    } else {
      text = file;
    }
  } else if (kind == kActionLaunch) {
    GetFileSpecText(text);
  } else {
    return false;
  }
  // The second test is needed because a "GoToR" action without a file would still give a text,
  // such as "#page=5", that points nowhere.
  if (text.empty() || (file.empty() && kind == kActionGoToR)) return false;
  // CreateURI replaces the held action, so everything needed from the old one has been collected
  // above.
  return CreateURI(GetDocument(), Narrow(text));
}

bool CAcrobatAction::ConvertURIToScript(bool newWindow) {
  if (!IsValid() || GetActionType() != kActionURI) return false;
  CStringW uri;
  if (!GetURI(uri)) return false;
  uri = TrimW(uri);
  const CStringW lower = LowerW(uri);
  // The prefixes are tested in the lower-case copy, while the script receives the address in its
  // original case.
  if (uri.empty() || lower.rfind(u"file", 0) == 0 || lower.rfind(u"javascript", 0) == 0)
    return false;
  const CStringW script =
      u"app.launchURL(" + JavaScriptLiteral(uri) + (newWindow ? u", true);" : u", false);");
  return CreateJavaScript(GetDocument(), script);
}

// Only a file path becomes a launch action: a text that names any scheme other than
// "file:" (a web, mail or other address) stays a link.
bool CAcrobatAction::ConvertURIToLaunch() {
  if (!IsValid() || GetActionType() != kActionURI) return false;
  CStringW uri;
  if (!GetURIRaw(uri)) return false;
  uri = TrimW(uri);
  const CStringW lower = LowerW(uri);
  if (lower.rfind(u"www.", 0) == 0) return false;
  if (lower.rfind(u"file://", 0) == 0) {
    uri = uri.substr(7);
  } else if (lower.rfind(u"file:", 0) == 0) {
    uri = uri.substr(5);
  } else if (HasUriScheme(uri)) {
    // A drive letter ("C:") is a path, not a scheme.
    const size_t colon = uri.find(u':');
    // In "C:/a.pdf" the colon is at index 1 and the text goes on as a path; in "mailto:x" it is at
    // index 6 and the link stays.
    if (colon != 1) return false;
  }
  if (uri.empty()) return false;
  return CreateLaunch(GetDocument(), uri);
}

bool CAcrobatAction::ConvertOpenDocScript() {
  if (!IsValid() || GetActionType() != kActionJavaScript) return false;
  CStringW scriptW;
  if (!GetScript(scriptW, false)) return false;
  // The match results point into this string, so it has to be a named variable that outlives both
  // searches.
  const std::string script = Narrow(scriptW);
  const std::regex openDoc(R"((app\.openDoc\()([^\)\(]+)\))", std::regex::icase);
  const std::regex viewRect(R"(\.setViewRect\(([\d\.\s]+),([\d\.\s]+),([\d\.\s]+),([\d\.\s]+)\))",
                            std::regex::icase);
  std::smatch match;
  CString file;
  if (std::regex_search(script, match, openDoc)) {
    // The second group holds the argument between the parentheses. Its first and last characters
    // are dropped, so "b.pdf" in quotes becomes b.pdf without them; an argument shorter than two
    // characters counts as no file. The text is copied now because the next search reuses the
    // match object.
    file = TrimA(match[2].str());
    file = file.size() >= 2 ? file.substr(1, file.size() - 2) : CString();
  }
  ASFixedRect rect{0, 0, 0, 0};
  ASAtom fit = Atom("Fit");
  const bool hasRect = std::regex_search(script, match, viewRect);
  if (hasRect) {
    // The four arguments are taken in the order left, top, right, bottom. Spaces caught by the
    // groups do no harm: strtod skips those in front and stops at those behind.
    rect.left = DoubleToFixed(std::strtod(match[1].str().c_str(), nullptr));
    rect.top = DoubleToFixed(std::strtod(match[2].str().c_str(), nullptr));
    rect.right = DoubleToFixed(std::strtod(match[3].str().c_str(), nullptr));
    rect.bottom = DoubleToFixed(std::strtod(match[4].str().c_str(), nullptr));
    fit = Atom("FitR");
  }
  PDDoc doc = GetDocument();
  if (!file.empty()) {
    // The target is always the first page, shown as a whole with "Fit" or as the rectangle with
    // "FitR". Afterwards the file text is set again, so that the action carries the path exactly
    // as the script wrote it.
    if (!CreateGoToRemoteFromDocument(doc, file, 0, fit, rect, 0)) return false;
    return SetFileSpecText(file);
  }
  // A rectangle without a file becomes a jump to the first page of the same document. With
  // neither, the script action is left as it was.
  if (hasRect) return CreateGoTo(doc, 0, Atom("FitR"), rect, 0);
  return false;
}

// ---- Copies ----

PDAction DuplicateAction(PDAction action, bool copyIndirect) {
  // An action that is not valid is handed back unchanged, so a caller cannot take a result as
  // proof that a copy was made.
  if (!PDActionIsValid(action)) return action;
  CosObj obj = PDActionGetCosObj(action);
  return PDActionFromCosObj(CosObjCopy(obj, CosObjGetDoc(obj), copyIndirect));
}

namespace {

// Carries the state of one dictionary copy through the untyped data pointer of CosObjEnum. The two
// documents are compared to decide how entries are copied, and the dictionary is the new one being
// filled.
struct CopyContext {
  CosDoc target;
  CosDoc source;
  CosObj dict;
};

// Declared ahead because the two functions call each other: CopyEntry needs it for the actions
// under "Next".
CosObj CopyActionObject(CosDoc target, CosObj obj);

// Each entry is copied: in the same document containers are new and indirect objects
// (pages) shared; into another document everything it reaches is copied, and a page that a
// destination names becomes its page number there.
ASBool CopyEntry(CosObj key, CosObj value, void* data) {
  auto* context = static_cast<CopyContext*>(data);
  // Returning true keeps the enumeration going, so an entry that is passed over does not end the
  // copy.
  if (CosObjGetType(key) != CosName) return true;
  const ASAtom name = CosNameValue(key);
  CosObj copy;
  // "Next" holds one action or an array of them. Each goes through CopyActionObject, so a
  // destination further down the chain gets the same page treatment as the first.
  if (name == Atom("Next")) {
    if (CosObjGetType(value) == CosArray) {
      const ASTArraySize n = CosArrayLength(value);
      copy = CosNewArray(context->target, false, n);
      for (ASTArraySize i = 0; i < n; ++i)
        CosArrayPut(copy, i, CopyActionObject(context->target, CosArrayGet(value, i)));
    } else {
      copy = CopyActionObject(context->target, value);
    }
  } else if (name == Atom("D") && context->target != context->source &&
             CosObjGetType(value) == CosArray && CosArrayLength(value) > 0 &&
             CosObjGetType(CosArrayGet(value, 0)) == CosDict) {
    ASInt32 page = -1;
    PDViewDestGetAttr(PDViewDestFromCosObj(value), &page, nullptr, nullptr, nullptr);
    const ASTArraySize n = CosArrayLength(value);
    copy = CosNewArray(context->target, false, n);
    // If the page is the fifth one, [page /XYZ 0 700 0] becomes [4 /XYZ 0 700 0]. A page whose
    // number cannot be found is written as 0, the first page.
    CosArrayPut(copy, 0, CosNewInteger(context->target, false, page < 0 ? 0 : page));
    for (ASTArraySize i = 1; i < n; ++i)
      CosArrayPut(copy, i, CosObjCopy(CosArrayGet(value, i), context->target, false));
  } else {
    copy = CosObjCopy(value, context->target, context->target != context->source);
  }
  CosDictPut(context->dict, name, copy);
  return true;
}

CosObj CopyActionObject(CosDoc target, CosObj obj) {
  if (CosObjGetType(obj) != CosDict) return CosObjCopy(obj, target, false);
  // The new dictionary is indirect exactly when the original is. The 5 is only a starting size,
  // and more entries can be added.
  CopyContext context{target, CosObjGetDoc(obj), CosNewDict(target, CosObjIsIndirect(obj), 5)};
  CosObjEnum(obj, CopyEntry, &context);
  return context.dict;
}

}  // namespace

PDAction CopyActionToDocument(CosDoc target, PDAction action) {
  CosObj obj = PDActionGetCosObj(action);
  // An action without a dictionary has no entries to copy, so its object is wrapped again and
  // returned, still not belonging to the target.
  if (CosObjGetType(obj) != CosDict) return PDActionFromCosObj(obj);
  return PDActionFromCosObj(CopyActionObject(target, obj));
}
