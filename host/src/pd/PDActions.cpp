// Making actions, view destinations and file specifications; device-independent paths; the
// changed mark of a Cos document.
//
// Device-independent paths are the paths of PDF file specifications: names separated by
// "/", an absolute path beginning with "/". On this system they are the native paths
// themselves; a relative one is taken from the folder of the file it is relative to.
#include <cstring>
#include <filesystem>
#include <string>

#include <platform/Unicode.h>
#include "as/FileSysPaths.h"
#include "as/Files.h"
#include "as/PDFDocEncoding.h"
#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

namespace fs = std::filesystem;

CosDocRec& CosOf(PDDoc doc, const char* call) {
  PDDocRec& d = pd::Doc(doc, call);
  return *d.cos;
}

void CheckFileSys(ASFileSys fileSys, const char* call) {
  if (fileSys != nullptr && fileSys != impl::ASGetDefaultFileSys())
    cos::BadParameter(call, "unknown file system");
}

// A coordinate of a destination array: null when undefined.
QPDFObjectHandle Coordinate(ASFixed value) {
  if (value == fixedNegativeInfinity) return QPDFObjectHandle::newNull();
  return cos::FixedToNumber(value);
}

// The device-independent path of `path`, relative to the folder of `relativeTo` when one
// is given (the folder names they do not share become ".."); the path itself otherwise.
std::string DIPathOf(const std::string& path, ASPathName relativeTo) {
  if (relativeTo == nullptr) return fs::path(path).lexically_normal().generic_string();
  const fs::path folder = fs::path(relativeTo->path).parent_path();
  fs::path target = fs::path(path);
  if (target.is_relative()) return target.lexically_normal().generic_string();
  const fs::path relative = target.lexically_normal().lexically_relative(folder.lexically_normal());
  if (relative.empty()) return target.lexically_normal().generic_string();
  return relative.generic_string();
}

// The path text a file specification holds: a string itself, or the first string of a
// dictionary's "UF", "F", "Unix", "DOS", "Mac"; empty when there is none. PDF text strings
// are decoded; the result is UTF-8.
std::string SpecPathText(QPDFObjectHandle spec) {
  if (spec.isString()) return platform::Utf16ToUtf8(PDTextToUnicode(spec.getStringValue()));
  if (!spec.isDictionary()) return {};
  for (const char* key : {"/UF", "/F", "/Unix", "/DOS", "/Mac"}) {
    QPDFObjectHandle value = spec.getKey(key);
    if (value.isString() && !value.getStringValue().empty())
      return platform::Utf16ToUtf8(PDTextToUnicode(value.getStringValue()));
  }
  return {};
}

QPDFObjectHandle SpecHandle(PDFileSpec spec, const char* call) {
  return cos::Handle(pd::ToCos(spec), call);
}

}  // namespace

namespace impl {

// ---- Actions ----

// A new indirect action dictionary holding /S only.
PDAction PDActionNew(PDDoc doc, ASAtom type) {
  const char* call = "PDActionNew";
  CosDocRec& cos = CosOf(doc, call);
  if (type == ASAtomNull) cos::BadParameter(call, "no action type");
  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  dict.replaceKey("/S", QPDFObjectHandle::newName(cos::NameKey(type)));
  const CosObj obj = cos::NewObject(cos, dict, true);
  cos::MarkChanged(cos);
  return pd::FromCos<PDAction>(obj);
}

// A new "GoTo" action whose /D is the destination (an object of the document).
PDAction PDActionNewFromDest(PDDoc doc, PDViewDest dest, PDDoc /*destDoc*/) {
  const char* call = "PDActionNewFromDest";
  CosDocRec& cos = CosOf(doc, call);
  QPDFObjectHandle value = cos::ValueFor(cos, pd::ToCos(dest), call);
  if (value.isNull()) cos::BadParameter(call, "no destination");
  PDAction action = PDActionNew(doc, ASAtomFromString("GoTo"));
  cos::Handle(pd::ToCos(action), call).replaceKey("/D", value);
  return action;
}

// A new action of the type whose /F is the file specification.
PDAction PDActionNewFromFileSpec(PDDoc doc, ASAtom type, PDFileSpec fileSpec) {
  const char* call = "PDActionNewFromFileSpec";
  CosDocRec& cos = CosOf(doc, call);
  QPDFObjectHandle value = cos::ValueFor(cos, pd::ToCos(fileSpec), call);
  if (value.isNull()) cos::BadParameter(call, "no file specification");
  PDAction action = PDActionNew(doc, type);
  cos::Handle(pd::ToCos(action), call).replaceKey("/F", value);
  return action;
}

// An indirect action becomes the null object (what refers to it then refers to nothing);
// a direct one loses its entries.
void PDActionDestroy(PDAction action) {
  const char* call = "PDActionDestroy";
  QPDFObjectHandle dict = cos::Expect(pd::ToCos(action), CosDict, call);
  CosDocRec& cos = cos::DocOf(pd::ToCos(action), call);
  if (dict.isIndirect()) {
    cos.qpdf->replaceObject(dict.getObjGen(), QPDFObjectHandle::newNull());
  } else {
    for (const std::string& key : dict.getKeys()) dict.removeKey(key);
  }
  cos::MarkChanged(cos);
}

// The action's /F (a string or a dictionary); not valid when it has none.
PDFileSpec PDActionGetFileSpec(PDAction action) {
  const char* call = "PDActionGetFileSpec";
  QPDFObjectHandle spec = cos::Expect(pd::ToCos(action), CosDict, call).getKey("/F");
  if (!spec.isString() && !spec.isDictionary()) return PDFileSpec{0, 0};
  return pd::FromCos<PDFileSpec>(cos::Wrap(cos::DocOf(pd::ToCos(action), call), spec));
}

// ---- View destinations ----

// A new direct destination array: the page (or, without one, the page number as an
// integer, for a destination in another file), the fit type, then the numbers the fit type
// takes: "XYZ" left, top, zoom; "FitH"/"FitBH" top; "FitV"/"FitBV" left; "FitR" left,
// bottom, right, top. An undefined coordinate (0x80000000) is written as null, and so is
// an undefined zoom.
PDViewDest PDViewDestCreate(PDDoc doc, PDPage page, ASAtom fitType, const ASFixedRect* destRect,
                            ASFixed zoom, ASInt32 pageNum) {
  const char* call = "PDViewDestCreate";
  CosDocRec& cos = CosOf(doc, call);
  const std::string fit =
      ASAtomGetString(fitType == ASAtomNull ? ASAtomFromString("XYZ") : fitType);
  static const char* const kFits[] = {"XYZ",   "Fit",  "FitB",  "FitH",
                                      "FitBH", "FitV", "FitBV", "FitR"};
  bool known = false;
  for (const char* name : kFits) known = known || fit == name;
  if (!known) cos::BadParameter(call, "unknown fit type \"" + fit + "\"");
  const ASFixedRect undefined{fixedNegativeInfinity, fixedNegativeInfinity, fixedNegativeInfinity,
                              fixedNegativeInfinity};
  const ASFixedRect& r = destRect != nullptr ? *destRect : undefined;

  QPDFObjectHandle array = QPDFObjectHandle::newArray();
  if (page != nullptr) {
    PDPageRec& p = pd::Page(page, call);
    if (p.doc != &pd::Doc(doc, call)) cos::BadParameter(call, "the page is not of the document");
    array.appendItem(p.dict);
  } else {
    if (pageNum < 0) cos::BadParameter(call, "no page");
    array.appendItem(QPDFObjectHandle::newInteger(pageNum));
  }
  array.appendItem(QPDFObjectHandle::newName("/" + fit));
  if (fit == "XYZ") {
    array.appendItem(Coordinate(r.left));
    array.appendItem(Coordinate(r.top));
    array.appendItem(Coordinate(zoom));
  } else if (fit == "FitH" || fit == "FitBH") {
    array.appendItem(Coordinate(r.top));
  } else if (fit == "FitV" || fit == "FitBV") {
    array.appendItem(Coordinate(r.left));
  } else if (fit == "FitR") {
    array.appendItem(Coordinate(r.left));
    array.appendItem(Coordinate(r.bottom));
    array.appendItem(Coordinate(r.right));
    array.appendItem(Coordinate(r.top));
  }
  return pd::FromCos<PDViewDest>(cos::NewObject(cos, array, false));
}

// A destination is a plain array that nothing else owns: an indirect one becomes the null
// object, a direct one stays for whatever holds it.
void PDViewDestDestroy(PDViewDest dest) {
  const char* call = "PDViewDestDestroy";
  QPDFObjectHandle handle = cos::Handle(pd::ToCos(dest), call);
  if (handle.isIndirect()) {
    CosDocRec& cos = cos::DocOf(pd::ToCos(dest), call);
    cos.qpdf->replaceObject(handle.getObjGen(), QPDFObjectHandle::newNull());
    cos::MarkChanged(cos);
  }
}

// ---- File specifications ----

// A new direct file specification dictionary for the path: /F and /UF hold its
// device-independent path (relative to the folder of `relativeTo` when given) as a PDF
// text string and as UTF-16.
PDFileSpec PDFileSpecNewFromASPath(PDDoc doc, ASFileSys fileSys, ASPathName path,
                                   ASPathName relativeTo) {
  const char* call = "PDFileSpecNewFromASPath";
  CosDocRec& cos = CosOf(doc, call);
  CheckFileSys(fileSys, call);
  if (path == nullptr || path->path.empty()) cos::BadParameter(call, "no path");
  const std::u16string text = platform::Utf8ToUtf16(DIPathOf(path->path, relativeTo));
  std::string utf16("\xFE\xFF", 2);
  for (char16_t unit : text) {
    utf16 += static_cast<char>(unit >> 8);
    utf16 += static_cast<char>(unit & 0xFF);
  }
  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/Filespec"));
  dict.replaceKey("/F", QPDFObjectHandle::newString(UnicodeToPDText(text)));
  dict.replaceKey("/UF", QPDFObjectHandle::newString(utf16));
  return pd::FromCos<PDFileSpec>(cos::NewObject(cos, dict, false));
}

// A string, or a dictionary that holds a path string or names a URL file system.
ASBool PDFileSpecIsValid(PDFileSpec fileSpec) {
  if (fileSpec.docWord == 0 && fileSpec.objWord == 0) return false;
  QPDFObjectHandle spec = SpecHandle(fileSpec, "PDFileSpecIsValid");
  if (spec.isString()) return !spec.getStringValue().empty();
  if (!spec.isDictionary()) return false;
  return !SpecPathText(spec).empty();
}

CosObj PDFileSpecGetCosObj(PDFileSpec fileSpec) { return pd::ToCos(fileSpec); }

PDFileSpec PDFileSpecFromCosObj(CosObj obj) {
  cos::FindDocOf(obj, "PDFileSpecFromCosObj");
  return pd::FromCos<PDFileSpec>(obj);
}

// The native path the specification names: a relative path taken from the folder of
// `relativeTo` (left relative without it). Raises when the specification names no path.
ASPathName PDFileSpecAcquireASPath(PDFileSpec fileSpec, ASFileSys fileSys, ASPathName relativeTo) {
  const char* call = "PDFileSpecAcquireASPath";
  CheckFileSys(fileSys, call);
  const std::string text = SpecPathText(SpecHandle(fileSpec, call));
  if (text.empty()) cos::BadParameter(call, "the file specification names no path");
  return NewPathName(PathFromDIPath(text, relativeTo));
}

// The device-independent path text (UTF-8) of the specification. Without a buffer: its
// length in bytes; with one: as much as fits before a terminating zero, and that length.
ASInt32 PDFileSpecGetDIPath(PDFileSpec fileSpec, char* buffer, ASInt32 bufferSize) {
  const std::string text = SpecPathText(SpecHandle(fileSpec, "PDFileSpecGetDIPath"));
  if (buffer == nullptr) return static_cast<ASInt32>(text.size());
  if (bufferSize <= 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(bufferSize) - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<ASInt32>(n);
}

// ---- Paths ----

// A new copy (freed with ASfree) of the device-independent path of `path`, relative to
// the folder of `relativeTo` when one is given.
char* ASFileSysDIPathFromPath(ASFileSys fileSys, ASPathName path, ASPathName relativeTo) {
  const char* call = "ASFileSysDIPathFromPath";
  CheckFileSys(fileSys, call);
  if (path == nullptr) cos::BadParameter(call, "no path");
  const std::string text = DIPathOf(path->path, relativeTo);
  char* copy = static_cast<char*>(ASmalloc(text.size() + 1));
  if (copy == nullptr) Raise(kASErrNoMemory);
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// ---- Cos documents ----

// Marks the document as changed (it needs a save), or as saved.
void CosDocSetDirty(CosDoc doc, ASBool dirty) {
  CosDocRec& cos = cos::Doc(doc, "CosDocSetDirty");
  if (dirty) {
    cos::MarkChanged(cos);
  } else {
    cos.flags &= ~(PDDocNeedsSave | PDDocIsModified);
  }
}

}  // namespace impl
}  // namespace qs::host
