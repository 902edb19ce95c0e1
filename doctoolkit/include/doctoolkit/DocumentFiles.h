#pragma once
// Putting a file into a document object: opening a PDF file, converting a plain text file
// into pages, or having one of the host's to-PDF conversion handlers convert any other file
// type; telling by a file's first bytes whether the host opens it directly.

#include <host/ConversionTypes.h>
#include <host/HostCalls.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

#include <docmodel/AcrobatDoc.h>

// What ToPdfConverterEnumProc is handed: the document that receives the result, the file,
// the extension compared with the handlers' (without the dot) or, when not empty, the
// unique identifier of the one handler to use; `Succeeded` is set by the procedure.
struct CToPdfConverterSearch {
  CAcrobatDoc* Document = nullptr;
  CStringW Path;
  CStringW Extension;
  CString HandlerId;
  bool Succeeded = false;
};

// Extensions never handed to a conversion handler (compared without regard to case).
inline constexpr const char* kNeverConvertedExtensions[] = {
    "exe", "com", "zip",   "gzip", "tar", "gz",  "rar", "z",   "arc",
    "lha", "lzh", "bzip2", "cab",  "dmg", "dll", "bin", "jar", "ocx",
    "vbx", "lib", "iso",   "ttf",  "fdf", "pdx", "msg", "xdp", "eml"};

// US Letter, as a page rectangle (left, top, right, bottom in points).
ASFixedRect LetterPageRect();

// True when the host document's flags carry the needs-save bit; false without a document.
bool IsModified(const CAcrobatDoc& doc);

// Opens the file: a PDF file (by its extension "pdf" or by its first bytes) directly; a
// "txt" file as text pages; any other through the first conversion handler that takes its
// extension, else through `fallback` (an extension to try instead, or "txt" for text
// pages). Never for an empty extension, one of kNeverConvertedExtensions or one of
// `excluded`. True when the object then holds a document.
bool OpenOrConvertFile(CAcrobatDoc& doc, const CString& path, const CString& fallback,
                       const CStringArray& excluded);
bool OpenOrConvertFile(CAcrobatDoc& doc, const CStringW& path, const CStringW& fallback,
                       const CStringArray& excluded);

// The host's to-PDF enumeration procedure over a CToPdfConverterSearch: converts with the
// first handler that matches and stops (false); goes on (true) past the others.
ASBool ToPdfConverterEnumProc(AVConversionToPDFHandler handler, void* search);

// The non-empty extensions of the handler's file filter; true when there is one at least.
bool GetConverterExtensionsA(AVConversionToPDFHandler handler, CStringArray& extensions);

// Appends the lines of a text file without a byte-order mark as pages of the rectangle:
// lines cut into pieces of 80 characters, 62 to a page, drawn from 32 points below the
// top. False for a file that cannot be opened or that has a byte-order mark.
bool AppendTextFilePages(CAcrobatDoc& doc, const CString& path, const ASFixedRect& rect);
// A page of the rectangle behind the last one, with the lines from `top` down; a document
// is created first when none is held.
bool AddTextPage(CAcrobatDoc& doc, const CStringArray& lines, const ASFixedRect& rect, ASFixed top);

// True when the file's first bytes begin with "%PDF-1.", "%PDF-2.", "%XRXbegin" or
// "%!PS-Adobe".
bool SniffFileType(const CStringW& path);
bool SniffFileTypeA(const CString& path);

// True when the file begins with "%PDF-1." or "%PDF-2." and "%%EOF" occurs in its last
// kilobyte.
bool IsCompletePdfFile(const CString& path);

// Shows the held document in a host window titled with the name (made unique, ".pdf"
// added); the host's view document, or null.
AVDoc OpenViewWithTitle(CAcrobatDoc& doc, const CString& name);
