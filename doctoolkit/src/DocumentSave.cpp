// Saving with a version, saving to host paths, copying, exporting through conversion
// handlers and opening files in host windows.
#include <doctoolkit/DocumentSave.h>

#include <strings.h>

#include <cstdio>
#include <cstring>

#include <string>

#include <common/FileOps.h>
#include <common/Filename.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostPaths.h>
#include <common/TextCompare.h>
#include <docmodel/FixedGeometry.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

// Paths of this many characters or more are saved to a temporary file and copied.
constexpr size_t kLongPathLength = 260;

// The record of a save with parameters: the document's flags and monitor, the path, the
// default file system and the version (a major of 0 keeps the document's).
PDDocSaveParamsRec SaveParams(CAcrobatDoc& doc, ASPathName path, ASInt16 major, ASInt16 minor) {
  PDDocSaveParamsRec params{};
  // The host record states its own size; the fields not set below stay zero from the
  // initialization.
  params.size = sizeof params;
  params.saveFlags = doc.SaveFlags;
  params.newPath = path;
  params.fileSys = nullptr;
  params.mon = doc.GetProgressMonitor();
  params.monClientData = doc.ProgressClientData;
  params.major = major;
  params.minor = minor;
  return params;
}

// Creates the folder the path lies in, with the missing folders above it.
void CreateParentFolder(ASFileSys fileSys, ASPathName path) {
  // The owner releases the parent path with the same file system that made it. A path for which no
  // parent is returned skips the creation. Host errors pass through, so callers run this inside
  // their try blocks.
  const PathNameOwner parent(ASFileSysAcquireParent(fileSys, path), fileSys);
  if (parent) ASFileSysCreateFolder(fileSys, parent.get(), true);
}

// Saves through the host's save with parameters; with `keepVersion` the document's
// current version is read into the record first. A long path is saved to a temporary
// file and then copied over the target, which is replaced only once the copy is complete.
bool SaveWithVersion(CAcrobatDoc& doc, const CStringW& path, bool keepVersion, ASInt16 major,
                     ASInt16 minor) {
  if (doc.HostDoc == nullptr) return false;
  CStringW workingPath = path;
  // The length is counted in UTF-16 units: a path of 259 is saved directly, one of 260 goes
  // through the temporary file.
  const bool copyAfterwards = path.size() >= kLongPathLength;
  if (copyAfterwards) {
    CString temporary;
    GetHostTempFilePath(temporary);
    if (temporary.empty()) return false;
    workingPath = Utf8ToUtf16(temporary);
  }
  ASFileSys fileSys = nullptr;
  // The call fills in fileSys, which the owner needs for the release. It stands in a statement of
  // its own because the order in which the arguments of one call are evaluated is not fixed, and
  // the owner could otherwise receive the old null value.
  ASPathName made = AcquireHostPathWithFileSys(workingPath, fileSys);
  PathNameOwner hostPath(made, fileSys);
  if (!hostPath) return false;
  try {
    CreateParentFolder(fileSys, hostPath.get());
    // Overwrites the version arguments, so what the caller passed does not matter when keepVersion
    // is set.
    if (keepVersion) PDDocGetVersion(doc.HostDoc, &major, &minor);
    PDDocSaveParamsRec params = SaveParams(doc, hostPath.get(), major, minor);
    PDDocSaveWithParams(doc.HostDoc, &params);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  // The host's path object is let go here, as the steps below work with the path strings.
  hostPath.reset();
  if (!copyAfterwards) return true;
  int error = 0;
  if (!CopyFileLongPath(workingPath, path, false, error)) return false;
  // Reached only after the copy has succeeded. The result of the removal is ignored, since the
  // target is already complete.
  std::remove(NativePath(workingPath).c_str());
  return true;
}

// Takes over the path: on failure the owner releases it, on success release() hands it to the
// caller, who then has to release it. The document is not tested here, so each caller checks
// HostDoc first.
ASPathName CopyTo(CAcrobatDoc& doc, PathNameOwner hostPath) {
  if (!hostPath) return nullptr;
  try {
    PDDocCopyParamsRec params{};
    params.size = sizeof params;
    params.newPath = hostPath.get();
    params.fileSys = ASGetDefaultFileSys();
    params.saveChanges = true;
    PDDocCopyToFile(doc.HostDoc, &params);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return nullptr;
  }
  return hostPath.release();
}

// Yields only a name in the default file system. The host may raise an error here, so it is called
// inside a try block.
ASPathName NewTempPath() {
  ASFileSys fileSys = ASGetDefaultFileSys();
  return ASFileSysGetTempPathName(fileSys, nullptr);
}

// The comparison does not depend on the user's locale, so an extension matches alike on every
// system.
bool EqualNoCase(const CStringW& a, const CStringW& b) {
  return CompareNoCaseInvariantW(a.c_str(), b.c_str()) == 0;
}

}  // namespace

bool SaveAsVersion(CAcrobatDoc& doc, const CStringW& path, ASInt16 major, ASInt16 minor) {
  return SaveWithVersion(doc, path, false, major, minor);
}

bool SaveAsVersion(CAcrobatDoc& doc, const CString& path, ASInt16 major, ASInt16 minor) {
  return SaveAsVersion(doc, Utf8ToUtf16(path), major, minor);
}

// The zeros are placeholders; SaveWithVersion replaces them with the document's version before it
// fills the record.
bool SaveAsKeepVersion(CAcrobatDoc& doc, const CStringW& path) {
  return SaveWithVersion(doc, path, true, 0, 0);
}

bool SaveAsKeepVersion(CAcrobatDoc& doc, const CString& path) {
  return SaveAsKeepVersion(doc, Utf8ToUtf16(path));
}

// The path stays the caller's. It has to belong to the default file system, which is used both for
// creating the folder and for saving. Long paths get no detour through a temporary file here.
bool SaveToHostPath(CAcrobatDoc& doc, ASPathName path) {
  if (doc.HostDoc == nullptr || path == nullptr) return false;
  try {
    CreateParentFolder(ASGetDefaultFileSys(), path);
    ASInt16 major = 0;
    ASInt16 minor = 0;
    PDDocGetVersion(doc.HostDoc, &major, &minor);
    PDDocSaveParamsRec params = SaveParams(doc, path, major, minor);
    params.fileSys = ASGetDefaultFileSys();
    PDDocSaveWithParams(doc.HostDoc, &params);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// The owner holds the path until the save has worked, so each failure releases it. On success the
// caller receives the path and must release it.
ASPathName SaveToTempFile(CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return nullptr;
  PathNameOwner path;
  try {
    path.reset(NewTempPath());
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return nullptr;
  }
  if (!path || !SaveToHostPath(doc, path.get())) return nullptr;
  return path.release();
}

// Passes the path's ownership on to CopyTo, whose result is null or a path the caller must
// release.
ASPathName CopyToTempFile(CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return nullptr;
  PathNameOwner path;
  try {
    path.reset(NewTempPath());
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return nullptr;
  }
  return CopyTo(doc, std::move(path));
}

// Does the copy itself instead of using CopyTo, because CopyTo turns a host error into null and
// its text would be lost for the alert.
ASPathName CopyToTempFileWithAlert(CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return nullptr;
  PathNameOwner path;
  try {
    path.reset(NewTempPath());
    if (!path) return nullptr;
    PDDocCopyParamsRec params{};
    params.size = sizeof params;
    params.newPath = path.get();
    params.fileSys = ASGetDefaultFileSys();
    params.saveChanges = true;
    PDDocCopyToFile(doc.HostDoc, &params);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    const CString text = HostErrorText(e);
    // The alert is a host call that can raise an error of its own. Caught here, an ordinary one
    // does not hide the failed copy, and the caller still gets null.
    try {
      AVAlertNote(text.c_str());
    } catch (const HostError& alertError) {
      RethrowIfFatal(alertError);
    }
    return nullptr;
  }
  return path.release();
}

// The path's bytes go to the host as they are, as a "Cstring" path; the wide overload gets its
// path object from AcquireHostPathWithFileSys instead.
ASPathName CopyToFile(CAcrobatDoc& doc, const CString& path) {
  if (doc.HostDoc == nullptr) return nullptr;
  ASFileSys fileSys = ASGetDefaultFileSys();
  PathNameOwner hostPath;
  try {
    hostPath.reset(
        ASFileSysCreatePathName(fileSys, ASAtomFromString("Cstring"), path.c_str(), nullptr));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return nullptr;
  }
  return CopyTo(doc, std::move(hostPath));
}

ASPathName CopyToFile(CAcrobatDoc& doc, const CStringW& path) {
  if (doc.HostDoc == nullptr) return nullptr;
  ASFileSys fileSys = nullptr;
  // A separate statement, so that fileSys is filled in before the owner is built from it.
  ASPathName made = AcquireHostPathWithFileSys(path, fileSys);
  return CopyTo(doc, PathNameOwner(made, fileSys));
}

// Fills in a search record and lets the host call ConverterEnumProc for its converters; the
// conversion takes place inside that callback, and its outcome comes back in the record. A null or
// empty handler id means the converter is chosen by the path's extension.
bool ExportWithConverter(CAcrobatDoc& doc, const CStringW& path, const char* handlerId) {
  if (doc.HostDoc == nullptr || path.empty()) return false;
  CConverterSearch search;
  search.Document = &doc;
  search.OutputPath = path;
  search.OutputExtension = GetFileExtension(path);
  search.HandlerId = handlerId != nullptr ? handlerId : "";
  try {
    AVConversionEnumFromPDFConverters(ConverterEnumProc, &search);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return search.Succeeded;
}

bool ExportWithConverter(CAcrobatDoc& doc, const CString& path, const char* handlerId) {
  if (path.empty()) return false;
  return ExportWithConverter(doc, Utf8ToUtf16(path), handlerId);
}

// Returning true asks for the next converter, false ends the enumeration. The first converter that
// matches is the only one tried: if its conversion fails, no other one follows.
ASBool ConverterEnumProc(AVConversionFromPDFHandler handler, void* data) {
  auto* search = static_cast<CConverterSearch*>(data);
  if (handler == nullptr || handler->convert == nullptr || search == nullptr ||
      search->Document == nullptr)
    return true;
  search->Succeeded = false;
  // A given id alone decides, ignoring case, and the extension is not looked at. Without an id,
  // one equal extension among those the handler lists is enough.
  if (!search->HandlerId.empty()) {
    if (strcasecmp(search->HandlerId.c_str(), handler->uniqueID) != 0) return true;
  } else {
    CStringArrayW extensions;
    GetConverterExtensions(handler, extensions);
    bool matched = false;
    for (const CStringW& extension : extensions)
      matched = matched || EqualNoCase(extension, search->OutputExtension);
    if (!matched) return true;
  }
  const PathNameOwner hostPath(AcquireHostPath(search->OutputPath));
  // The output path would fail for the next converter as well, so the search ends with Succeeded
  // still false.
  if (!hostPath) return false;
  // Only the size is set; the zeroed callbacks mean that the conversion reports no progress.
  AVStatusMonitorProcsRec monitor{};
  monitor.size = sizeof monitor;
  const AVConversionStatus status = AVConversionConvertFromPDFWithHandler(
      handler, nullptr, 0, search->Document->HostDoc, hostPath.get(), nullptr, &monitor);
  search->Succeeded = status == kAVConversionSuccess;
  return false;
}

// False means that there is no handler or that it lists no usable extension; the list is empty
// then.
bool GetConverterExtensions(AVConversionFromPDFHandler handler, CStringArrayW& extensions) {
  extensions.clear();
  if (handler == nullptr || handler->convFilter.fileDescs == nullptr) return false;
  for (ASUns16 i = 0; i < handler->convFilter.numFileDescs; ++i) {
    const AVFileDescRec& desc = handler->convFilter.fileDescs[i];
    // The extension is a fixed array that may be filled to its end without a terminator, so the
    // length is limited to the array's size.
    const CString extension(desc.extension, strnlen(desc.extension, sizeof desc.extension));
    if (!extension.empty()) extensions.push_back(Utf8ToUtf16(extension));
  }
  return !extensions.empty();
}

AVDoc OpenFileInViewer(const CStringW& path) {
  try {
    if (!FileExists(path)) return nullptr;
    const PathNameOwner hostPath(AcquireHostPath(path));
    if (!hostPath) return nullptr;
    return AVDocOpenFromFile(hostPath.get(), nullptr, nullptr);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return nullptr;
  }
}

AVDoc OpenFileInViewer(const CString& path) { return OpenFileInViewer(Utf8ToUtf16(path)); }

// Tests and opens the path with its bytes as given, without the conversion to UTF-16 that the
// other narrow function makes.
bool OpenFileInViewerA(const CString& path) {
  try {
    if (!FileExistsA(path)) return false;
    ASFileSys fileSys = ASGetDefaultFileSys();
    const PathNameOwner hostPath(
        ASFileSysCreatePathName(fileSys, ASAtomFromString("Cstring"), path.c_str(), nullptr),
        fileSys);
    if (!hostPath) return false;
    AVDocOpenFromFile(hostPath.get(), nullptr, nullptr);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

namespace {

// Shows the page of the view document at the zoom and brings the rectangle into view,
// selecting it when `select` is set. A host error ends the work; the view stays open.
// What ShowArea selects in the rectangle.
enum class AreaSelection { kNone, kBitmap, kText };

// The order matters: page, then zoom, then the rectangle, because its device coordinates depend on
// the page and zoom in effect. An empty rectangle leaves it at page and zoom.
void ShowArea(AVDoc view, int pageIndex, ASFixed zoom, const ASFixedRect& rect,
              AreaSelection select) {
  try {
    AVPageView pageView = AVDocGetPageView(view);
    if (pageView == nullptr) return;
    AVPageViewBeginOperation(pageView);
    // The inner try block pairs the begin call with an end call on every way out. An error is
    // passed on after that to the outer handler, which swallows it unless it is fatal.
    try {
      AVPageViewGoTo(pageView, pageIndex);
      // 0, 0x7FFFFFFF and 0x80000000 mean the window's own zoom.
      if (zoom != 0 && zoom != 0x7FFFFFFF && zoom != static_cast<ASFixed>(0x80000000))
        AVPageViewZoomTo(pageView, zoom);
      if (!FixedRectIsEmpty(rect)) {
        if (select == AreaSelection::kBitmap) {
          AVGrafSelect selection = AVGrafSelectCreate(pageView, &rect);
          // Once the document accepts the selection it is no longer ours to free; only a refused
          // one is destroyed here. The text selection below follows the same rule.
          if (!AVDocSetSelection(view, ASAtomFromString("Bitmap"), selection, true))
            AVGrafSelectDestroy(selection);
        } else if (select == AreaSelection::kText) {
          // The words of the page inside the rectangle; none there selects nothing.
          PDTextSelect selection =
              PDDocCreateTextSelectFromRect(AVDocGetPDDoc(view), pageIndex, &rect);
          if (selection != nullptr &&
              !AVDocSetSelection(view, ASAtomFromString("Text"), selection, true))
            PDTextSelectDestroy(selection);
        }
        AVDevRect device{};
        // Computed only now, since coordinates taken before the page change or the zoom would
        // scroll to the wrong place.
        AVPageViewRectToDevice(pageView, &rect, &device);
        AVPageViewScrollToRect(pageView, &device, false, false, 40);
      }
    } catch (...) {
      AVPageViewEndOperation(pageView);
      throw;
    }
    AVPageViewEndOperation(pageView);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
}

}  // namespace

// The view is returned even if showing the area failed, so a non-null result only says that the
// file is open.
AVDoc OpenAndSelectArea(const CString& path, int pageIndex, ASFixed zoom, const ASFixedRect& rect,
                        ASInt16 /*viewMode*/) {
  AVDoc view = OpenFileInViewer(path);
  if (view != nullptr) ShowArea(view, pageIndex, zoom, rect, AreaSelection::kBitmap);
  return view;
}

AVDoc OpenAndSelectText(const CString& path, int pageIndex, ASFixed zoom, const ASFixedRect& rect,
                        ASInt16 /*viewMode*/, ASAtom /*fitType*/) {
  AVDoc view = OpenFileInViewer(path);
  if (view == nullptr) return nullptr;
  ASFixedRect inner = rect;
  if (!FixedRectIsEmpty(rect)) {
    // One point in 16.16 fixed-point numbers. Each side moves inwards by it: left 100 and right
    // 200 become 101 and 199. The top is reduced and the bottom raised because y grows upwards on
    // a page. A rectangle two points wide has no width left after this.
    const ASFixed one = 0x10000;
    inner.left += one;
    inner.right -= one;
    inner.top -= one;
    inner.bottom += one;
  }
  // The reduced rectangle is used for the scrolling as well as for the text selection.
  ShowArea(view, pageIndex, zoom, inner, AreaSelection::kText);
  return view;
}
