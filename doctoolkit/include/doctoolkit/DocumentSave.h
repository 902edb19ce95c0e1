#pragma once
// Writing a document to disk: saving with a chosen or kept PDF version, saving to a host
// path or a temporary file, copying the document with its unsaved changes, exporting it
// through the host's from-PDF conversion handlers, and opening files in host windows.
// Returned host paths are the caller's to release (ASFileSysReleasePath, default file
// system).

#include <host/ConversionTypes.h>
#include <host/HostCalls.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

#include <docmodel/AcrobatDoc.h>

// What ConverterEnumProc is handed: the document, the output path and its extension
// (without the dot), the unique identifier of the handler to use (empty: the first whose
// extensions hold the path's); `Succeeded` is set by the procedure.
struct CConverterSearch {
  CAcrobatDoc* Document = nullptr;
  CStringW OutputPath;
  CStringW OutputExtension;
  CString HandlerId;
  bool Succeeded = false;
};

// Saves with the document's save flags and the version major.minor in the file's header.
// Paths of 260 characters or more are saved to a temporary file and copied over the target.
// False, with no message, when nothing was saved.
bool SaveAsVersion(CAcrobatDoc& doc, const CStringW& path, ASInt16 major, ASInt16 minor);
bool SaveAsVersion(CAcrobatDoc& doc, const CString& path, ASInt16 major, ASInt16 minor);
// The same with the document's current version.
bool SaveAsKeepVersion(CAcrobatDoc& doc, const CStringW& path);
bool SaveAsKeepVersion(CAcrobatDoc& doc, const CString& path);
// Saves to the host path (which stays the caller's), creating its folder.
bool SaveToHostPath(CAcrobatDoc& doc, ASPathName path);
// Saves to a new temporary file of the host; its path, or null.
ASPathName SaveToTempFile(CAcrobatDoc& doc);

// Copies the document, unsaved changes included, to a new temporary file or to the path;
// the document stays as it is, with its own file. The copy's path, or null.
ASPathName CopyToTempFile(CAcrobatDoc& doc);
// The same, showing the host's error text to the user when the copy fails.
ASPathName CopyToTempFileWithAlert(CAcrobatDoc& doc);
ASPathName CopyToFile(CAcrobatDoc& doc, const CString& path);
ASPathName CopyToFile(CAcrobatDoc& doc, const CStringW& path);

// Writes the document to the path through a from-PDF conversion handler: the one whose
// unique identifier is `handlerId` (any letter case), or with null the first whose
// extensions hold the path's. True when the handler converted it.
bool ExportWithConverter(CAcrobatDoc& doc, const CStringW& path, const char* handlerId);
bool ExportWithConverter(CAcrobatDoc& doc, const CString& path, const char* handlerId);

// The host's from-PDF enumeration procedure over a CConverterSearch.
ASBool ConverterEnumProc(AVConversionFromPDFHandler handler, void* search);
// The non-empty extensions of the handler's file filter; true when there is one at least.
bool GetConverterExtensions(AVConversionFromPDFHandler handler, CStringArrayW& extensions);

// Opens an existing file in a host window; the view document, or null.
AVDoc OpenFileInViewer(const CStringW& path);
AVDoc OpenFileInViewer(const CString& path);
// True when the file existed and the host was asked to open it.
bool OpenFileInViewerA(const CString& path);

// Opens the file in a host window, goes to the page, zooms (a zoom of 0 keeps the window's)
// and, for a rectangle that is not empty (page space), selects it as a graphics selection
// and scrolls it into view with a margin of 40 device units. `viewMode` is kept for
// callers; this host's windows have one mode. The view document, or null; a host error
// after the file was opened answers the view document as it is.
AVDoc OpenAndSelectArea(const CString& path, int pageIndex, ASFixed zoom, const ASFixedRect& rect,
                        ASInt16 viewMode);
// The same, scrolling the rectangle (shrunk by 1 point on every side) into view; this
// host has no text selections, so nothing is selected.
AVDoc OpenAndSelectText(const CString& path, int pageIndex, ASFixed zoom, const ASFixedRect& rect,
                        ASInt16 viewMode, ASAtom fitType);
