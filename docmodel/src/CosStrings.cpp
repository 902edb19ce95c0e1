/*
 * Moves text between Cos names, strings and streams, annotation contents and the program's own
 * narrow and wide strings. The readers of a string object take its raw bytes from StringBytes, and
 * the readers of an annotation's contents take theirs from AnnotContentsBytes; each then applies
 * its own conversion. Functions that return a bool and fill a string clear it first, so a false
 * return leaves it empty. The writers convert first and then build a direct Cos string from the
 * converted buffer. The remaining functions read annotation geometry and turn host error codes and
 * string resources into text or notes.
 */
#include <docmodel/CosStrings.h>

#include <common/HostOwners.h>

#include <memory>

#include <common/Escaping.h>
#include <common/HostText.h>
#include <common/StringUtils.h>
#include <common/TextEncoding.h>
#include <docmodel/FixedGeometry.h>
#include <host/HostError.h>
#include <platform/Unicode.h>
#include <resources/StringTable.h>

namespace {

constexpr size_t kErrorBufferSize = 256;

const char* const kWhiteSpace = " \t\r\n\v\f";

// Replaces one character by one blank, so the length and the position of other characters stay the
// same: a CR LF pair becomes two blanks, not one.
void ControlsToBlanks(CString& text) {
  for (char& c : text) {
    if (IsControlChar(c)) c = ' ';
  }
}

void ControlsToBlanksW(CStringW& text) {
  for (char16_t& c : text) {
    if (IsControlCharW(c)) c = u' ';
  }
}

// The bytes of a string object; false unless it is a string of at least one byte.
bool StringBytes(CosObj obj, CString& bytes) {
  bytes.clear();
  if (CosObjGetType(obj) != CosString) return false;
  ASTArraySize length = 0;
  const char* data = CosStringValue(obj, &length);
  // An empty string object is refused like a wrong type, so the callers below report false or null
  // for it.
  if (length <= 0) return false;
  // The explicit length keeps zero bytes inside the string, which PDF text stored as UTF-16 has in
  // nearly every Latin character.
  bytes.assign(data, static_cast<size_t>(length));
  return true;
}

// PDF text bytes in the host encoding, up to the first zero byte. The buffer is sized from
// the host's own answer: a host-encoded (UTF-8) text can be longer than its PDF form.
CString TranslateToHost(const char* bytes, ASUns32 length) {
  // With no buffer the call only reports the length that the converted text needs.
  const ASUns32 needed = PDXlateToHostEx(bytes, length, nullptr, 0);
  // The spare zeros guarantee a terminator for the CString built below: for 12 needed bytes the
  // buffer has 32, of which the host is offered 12.
  std::vector<char> buffer(static_cast<size_t>(needed) + 20, '\0');
  PDXlateToHostEx(bytes, length, buffer.data(), needed);
  return CString(buffer.data());
}

// For two blanks, "ab" and one blank, first is 2 and last is 3, so two characters are kept. Text
// made up only of white space has no first position, and returns early because substr cannot start
// at npos.
CString Trimmed(const CString& text) {
  const size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == CString::npos) return CString();
  const size_t last = text.find_last_not_of(kWhiteSpace);
  return text.substr(first, last - first + 1);
}

// The annotation's contents: the host's length answer, then the bytes into a zero-filled
// buffer of length + 4, offering length + 3.
CString AnnotContentsBytes(PDAnnot annot) {
  const ASInt32 length = PDTextAnnotGetContents(annot, nullptr, 0);
  if (length <= 0) return CString();
  std::vector<char> buffer(static_cast<size_t>(length) + 4, '\0');
  const ASInt32 got = PDTextAnnotGetContents(annot, buffer.data(), length + 3);
  // The size comes from the second answer, not from the first, and is passed explicitly so that
  // zero bytes in UTF-16 contents do not cut the text short.
  return got > 0 ? CString(buffer.data(), static_cast<size_t>(got)) : CString();
}

}  // namespace

bool IsControlChar(char c) {
  // Plain char may be signed. Without the cast a byte such as 0xE9 would be negative, count as
  // less than 32 and be blanked as a control character.
  const auto unit = static_cast<unsigned char>(c);
  return unit < 32 || unit == 127;
}

// Covers the same range as the narrow test; the units 0x80 to 0x9F are not treated as controls.
bool IsControlCharW(char16_t c) { return c < 32 || c == 127; }

// With toHost the bytes are converted from PDF text, otherwise they are taken as they stand. Both
// ways stop at the first zero byte, so the result can be empty although the function returns true.
bool GetCosStringA(CosObj obj, CString& out, bool toHost, bool controlToBlank) {
  out.clear();
  CString bytes;
  if (!StringBytes(obj, bytes)) return false;
  if (toHost) {
    out = TranslateToHost(bytes.data(), static_cast<ASUns32>(bytes.size()));
  } else {
    out = CString(bytes.c_str());  // up to the first zero byte
  }
  if (controlToBlank) ControlsToBlanks(out);
  return true;
}

// A name is decoded as UTF-8, while a string goes through a host text object built from its sized
// bytes, so its zero bytes do not end it. Other types return false.
bool GetCosTextW(CosObj obj, CStringW& out, bool controlToBlank) {
  out.clear();
  const CosType type = CosObjGetType(obj);
  if (type == CosName) {
    out = qs::platform::Utf8ToUtf16(ASAtomGetString(CosNameValue(obj)));
  } else if (type == CosString) {
    CString bytes;
    if (!StringBytes(obj, bytes)) return false;
    CHostText text(bytes.data(), static_cast<ASInt32>(bytes.size()));
    HostTextToWide(out, text.Handle());
  } else {
    return false;
  }
  if (controlToBlank) ControlsToBlanksW(out);
  return true;
}

bool GetCosNameOrString(CosObj obj, CString& out) {
  out.clear();
  const CosType type = CosObjGetType(obj);
  if (type == CosName) {
    out = ASAtomGetString(CosNameValue(obj));
  } else if (type == CosString) {
    CString bytes;
    if (!StringBytes(obj, bytes)) return false;
    out = TranslateToHost(bytes.data(), static_cast<ASUns32>(bytes.size()));
  } else {
    return false;
  }
  // Both kinds leave here escaped for XML, ready to be placed in an attribute. Code that needs the
  // exact name, for a lookup or as a new key, must use the atom instead.
  EscapeXml(out);
  return true;
}

bool CopyCosStringBytes(CosObj obj, CByteArray& out) {
  out.clear();
  CString bytes;
  if (!StringBytes(obj, bytes)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

// The caller receives a new host text and has to destroy it; null stands for a wrong type and for
// an empty string alike.
ASText NewTextFromCosString(CosObj obj) {
  CString bytes;
  if (!StringBytes(obj, bytes)) return nullptr;
  return ASTextFromSizedPDText(bytes.data(), static_cast<ASInt32>(bytes.size()));
}

bool GetCosStreamText(CosObj obj, CStringW& out, bool blank) {
  out.clear();
  if (CosObjGetType(obj) != CosStream) return false;
  // Opened with its filters applied, so the bytes read are the decoded content.
  StreamOwner stream(CosStreamOpenStm(obj, cosOpenFiltered));
  CString data;
  char chunk[1024];
  ASInt32 got = 0;
  do {
    got = ASStmRead(chunk, 1, sizeof chunk, stream.get());
    if (got > 0) data.append(chunk, static_cast<size_t>(got));
  } while (got == static_cast<ASInt32>(sizeof chunk));
  stream.reset();
  CHostText text(data.data(), static_cast<ASInt32>(data.size()));
  HostTextToWide(out, text.Handle());
  if (blank) ReplaceNonPrintableW(out, u' ');
  // An empty stream is reported as false, just like an object that is no stream.
  return !out.empty();
}

CosObj NewCosStringFromText(CosDoc doc, const CString& text, bool unicode) {
  ASInt32 length = 0;
  // The conversion sets length, so it has to run before CosNewString reads it. The owner frees the
  // converted buffer on return, after the string object has been made.
  const HostMemory<char> bytes(ConvertToPDFDocEncoding(text.c_str(), unicode, length));
  return CosNewString(doc, false, bytes.get(), length);
}

CosObj NewCosStringFromTextW(CosDoc doc, const CStringW& text) {
  ASInt32 length = 0;
  const HostMemory<char> bytes(
      UnicodeToPDFDocEncoding(text.data(), static_cast<int>(text.size()), length));
  return CosNewString(doc, false, bytes.get(), length);
}

bool IsCosNull(CosObj obj) { return CosObjGetType(obj) == CosNull; }

CosObj NewCosNull() { return CosNewNull(); }

ASText NewTextFromAnnotContents(PDAnnot annot) {
  if (!PDAnnotIsValid(annot)) return nullptr;
  const CString bytes = AnnotContentsBytes(annot);
  if (bytes.empty()) return nullptr;
  return ASTextFromSizedPDText(bytes.data(), static_cast<ASInt32>(bytes.size()));
}

// Unlike NewTextFromAnnotContents this gives host-encoded text, with control characters blanked on
// request and white space trimmed at both ends. Blanking comes before trimming, so controls at the
// ends vanish as well.
CString GetAnnotContentsA(PDAnnot annot, bool controlToBlank) {
  if (!PDAnnotIsValid(annot)) return CString();
  const CString bytes = AnnotContentsBytes(annot);
  if (bytes.empty()) return CString();
  const ASUns32 length = static_cast<ASUns32>(bytes.size());
  // Allows four host bytes for each source byte: 10 bytes of contents get a buffer of 56, of which
  // 55 are offered, so the last byte stays zero as terminator.
  std::vector<char> buffer(4 * static_cast<size_t>(length) + 16, '\0');
  PDXlateToHostEx(bytes.data(), length, buffer.data(), 4 * length + 15);
  CString text(buffer.data());
  if (controlToBlank) ControlsToBlanks(text);
  return Trimmed(text);
}

// Gives a null object, never an error value, for a null key or an annotation without a dictionary,
// so callers need only look at the type of the result.
CosObj GetAnnotDictValue(PDAnnot annot, const char* key) {
  if (key == nullptr) return CosNewNull();
  CosObj dict = PDAnnotGetCosObj(annot);
  if (CosObjGetType(dict) != CosDict) return CosNewNull();
  return CosDictGet(dict, ASAtomFromString(key));
}

bool GetFileAttachmentName(PDAnnot annot, CStringW& name) {
  name.clear();
  CosObj spec = GetAnnotDictValue(annot, "FS");
  const CosType type = CosObjGetType(spec);
  CosObj nameObj = CosNewNull();
  if (type == CosDict) {
    // The order of the keys is the order of preference, and the first entry that is not null wins.
    // If that entry is not a string the function fails below without trying the later keys.
    for (const char* key : {"F", "DOS", "Mac", "Unix", "UF"}) {
      CosObj value = CosDictGet(spec, ASAtomFromString(key));
      if (CosObjGetType(value) != CosNull) {
        nameObj = value;
        break;
      }
    }
    if (CosObjGetType(nameObj) == CosNull) return false;
  } else if (type == CosString) {
    nameObj = spec;
  } else {
    return false;
  }
  if (CosObjGetType(nameObj) != CosString) return false;
  ASTArraySize length = 0;
  const char* bytes = CosStringValue(nameObj, &length);
  PDTextToWide(name, bytes, length);
  return true;
}

// Text markup yields one rectangle per quadrilateral, any other subtype just the annotation's own
// rectangle. Markup without QuadPoints still returns true, with an empty list, so callers must not
// assume a first element.
bool GetMarkupAreas(PDAnnot annot, std::vector<ASFixedRect>& areas) {
  areas.clear();
  const ASAtom subtype = PDAnnotGetSubtype(annot);
  const bool textMarkup =
      subtype == ASAtomFromString("Highlight") || subtype == ASAtomFromString("StrikeOut") ||
      subtype == ASAtomFromString("Underline") || subtype == ASAtomFromString("Squiggly");
  if (!textMarkup) {
    ASFixedRect rect{};
    PDAnnotGetRect(annot, &rect);
    areas.push_back(rect);
    return true;
  }
  CosObj dict = PDAnnotGetCosObj(annot);
  const ASAtom quadKey = ASAtomFromString("QuadPoints");
  if (!CosDictKnown(dict, quadKey)) return true;
  CosObj quads = CosDictGet(dict, quadKey);
  // Eight numbers make one quadrilateral. An array of 20 gives two groups, the second read from
  // indexes 8 to 15, and the last four numbers are ignored.
  const ASTArraySize groups = CosArrayLength(quads) / 8;
  for (ASTArraySize g = 0; g < groups; ++g) {
    ASFixed v[8];
    for (int i = 0; i < 8; ++i) v[i] = CosFixedValue(CosArrayGet(quads, g * 8 + i));
    // The first pair is the bottom-left corner, then bottom-right, top-right, top-left.
    const ASFixedQuad quad{{v[6], v[7]}, {v[4], v[5]}, {v[0], v[1]}, {v[2], v[3]}};
    ASFixedRect rect{};
    FixedQuadToRect(quad, rect);
    areas.push_back(rect);
  }
  return true;
}

// The annotation starts with a rectangle marked undefined, so the caller has to give it a real
// one. The result is true whatever the host hands back; annot is what tells.
bool CreateTextAnnot(PDPage page, PDAnnot& annot) {
  ASFixedRect rect{};
  FixedRectSetUndefined(rect);
  annot = PDPageCreateAnnot(page, ASAtomFromString("Text"), &rect);
  return true;
}

// Reads the code of the host's latest exception, so it belongs in a handler, before another host
// call can raise a new one.
void GetHostErrorString(CString& text) {
  const ASErrorCode code = ASGetExceptionErrorCode();
  char buffer[kErrorBufferSize] = {};
  // One byte less than the buffer is offered, which keeps the final zero in place for a message
  // that fills it.
  ASGetErrorString(code, buffer, kErrorBufferSize - 1);
  text = buffer;
}

void AlertHostError() {
  const ASErrorCode code = ASGetExceptionErrorCode();
  // Codes below this class are dropped silently; only the others bring up a note.
  if (code < kASErrClassRegistered) return;
  char buffer[kErrorBufferSize] = {};
  ASGetErrorString(code, buffer, kErrorBufferSize - 1);
  AVAlertNote(buffer);
}

CString LoadResourceText(std::uint32_t number) {
  const char16_t* text = FindStringResource(number);
  // An unknown resource number gives empty text rather than a failure.
  return text != nullptr ? qs::platform::Utf16ToUtf8(text) : CString();
}

// The temporary string lives until the whole call has ended, so the pointer stays valid while the
// note is shown.
void AlertResourceText(std::uint32_t number) { AVAlertNote(LoadResourceText(number).c_str()); }
