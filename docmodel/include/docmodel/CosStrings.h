#pragma once
// Text out of Cos objects and annotations, Cos strings made from the system's strings, a
// few annotation helpers, and the reporting of host errors caught in a guarded block.
//
// None of these raises an error of its own; a host call inside may raise a host error,
// which reaches the caller's guarded block.

#include <cstdint>
#include <vector>

#include <host/CosTypes.h>
#include <host/HostCalls.h>
#include <host/PDTypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// A byte below 32 or equal to 127 (a UTF-16 unit below 32 or equal to 127).
bool IsControlChar(char c);
bool IsControlCharW(char16_t c);

// ---- Cos strings and names ----
// A string's bytes (translated into the host encoding with `toHost`) up to the first zero
// byte; false unless the object is a string of at least one byte.
bool GetCosStringA(CosObj obj, CString& out, bool toHost, bool controlToBlank);
// A name's text, or a string decoded as a PDF text string; false for other objects and for
// a string without bytes.
bool GetCosTextW(CosObj obj, CStringW& out, bool controlToBlank);
// A name's text, or a string in the host encoding, escaped for XML.
bool GetCosNameOrString(CosObj obj, CString& out);
bool CopyCosStringBytes(CosObj obj, CByteArray& out);
// A new host text of a string's bytes (the caller destroys it); null for other objects and
// strings without bytes.
ASText NewTextFromCosString(CosObj obj);
// A stream's decoded data as a PDF text string; with `blank`, non-printable characters
// become blanks. True when the text is not empty.
bool GetCosStreamText(CosObj obj, CStringW& out, bool blank);
// New direct Cos strings of the text as a PDF text string.
CosObj NewCosStringFromText(CosDoc doc, const CString& text, bool unicode);
CosObj NewCosStringFromTextW(CosDoc doc, const CStringW& text);
bool IsCosNull(CosObj obj);
CosObj NewCosNull();

// ---- Annotations ----
// A new host text of the annotation's contents (the caller destroys it); null when the
// annotation is not valid or has no contents.
ASText NewTextFromAnnotContents(PDAnnot annot);
// The contents in the host encoding, trimmed of surrounding white space.
CString GetAnnotContentsA(PDAnnot annot, bool controlToBlank);
// The entry of the annotation's dictionary; the null object for a null key.
CosObj GetAnnotDictValue(PDAnnot annot, const char* key);
// The file name of a file-attachment annotation's file specification ("F", "DOS", "Mac",
// "Unix", "UF", the first present).
bool GetFileAttachmentName(PDAnnot annot, CStringW& name);
// The bounding rectangles of a text-markup annotation's quadrilaterals, or its rectangle.
bool GetMarkupAreas(PDAnnot annot, std::vector<ASFixedRect>& areas);
// A new "Text" annotation with an undefined rectangle.
bool CreateTextAnnot(PDPage page, PDAnnot& annot);

// ---- Host errors: call inside the handler of a guarded block ----
// The text of the error being handled.
void GetHostErrorString(CString& text);
// Shows the text of the error being handled in the host's note alert, for the codes the
// plug-in registered (0x10000000 and above); nothing for the host's own codes.
void AlertHostError();
// The text of a string-table entry; empty when there is none.
CString LoadResourceText(std::uint32_t number);
void AlertResourceText(std::uint32_t number);

// Held on the stack by a handler while it takes the error text.
class CErrorReport {
 public:
  CErrorReport() = default;
  virtual ~CErrorReport() = default;
};
