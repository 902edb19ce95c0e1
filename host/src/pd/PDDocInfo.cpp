// What a document says about itself: information entries, the file identifier, the
// permissions of the standard security handler, page labels, the outline root, the
// interactive form, XMP metadata, and the text translations between PDF text strings and
// the host encoding (UTF-8).
#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include <platform/Unicode.h>
#include "as/PDFDocEncoding.h"
#include "as/Streams.h"
#include "pd/PDImpl.h"
#include "pd/PageLabelRanges.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace pd {

std::vector<LabelRange> LabelRanges(PDDocRec& doc) {
  std::vector<LabelRange> ranges;
  std::set<QPDFObjGen> seen;
  std::vector<std::pair<QPDFObjectHandle, int>> stack{{pd::Root(doc).getKey("/PageLabels"), 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (!node.isDictionary() || depth > 64) continue;
    if (node.isIndirect() && !seen.insert(node.getObjGen()).second) continue;
    QPDFObjectHandle nums = node.getKey("/Nums");
    if (nums.isArray()) {
      const int n = nums.getArrayNItems();
      for (int i = 0; i + 1 < n; i += 2) {
        QPDFObjectHandle key = nums.getArrayItem(i);
        QPDFObjectHandle value = nums.getArrayItem(i + 1);
        if (key.isInteger() && value.isDictionary()) ranges.push_back({key.getIntValue(), value});
      }
    }
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (kids.isArray())
      for (int i = kids.getArrayNItems(); i-- > 0;)
        stack.push_back({kids.getArrayItem(i), depth + 1});
  }
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const LabelRange& a, const LabelRange& b) { return a.first < b.first; });
  return ranges;
}

}  // namespace pd

namespace {

using cos::BadParameter;

std::string InfoKey(const char* key, const char* call) {
  if (key == nullptr || *key == '\0') BadParameter(call, "no key");
  return std::string("/") + key;
}

// The entry of the information dictionary, or null.
QPDFObjectHandle InfoEntry(PDDocRec& doc, const std::string& key) {
  QPDFObjectHandle info = doc.cos->qpdf->getTrailer().getKey("/Info");
  return info.isDictionary() ? info.getKey(key) : QPDFObjectHandle::newNull();
}

void SetInfoBytes(PDDocRec& doc, const std::string& key, std::string bytes) {
  cos::InfoDictToWrite(*doc.cos).replaceKey(key, QPDFObjectHandle::newString(std::move(bytes)));
  cos::MarkChanged(*doc.cos);
}

// The length of the longest prefix of `text` of at most `limit` bytes that ends at a
// character boundary of UTF-8.
size_t Utf8Prefix(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text.size();
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

// Copies `bytes` into a caller's buffer of `size` bytes (at most size - 1, then a zero
// byte); without a buffer, gives the number of bytes there are.
ASInt32 CopyOut(const std::string& bytes, char* buffer, ASInt32 size, bool utf8) {
  if (buffer == nullptr) return static_cast<ASInt32>(bytes.size());
  if (size <= 0) return 0;
  const size_t limit = static_cast<size_t>(size) - 1;
  const size_t n = utf8 ? Utf8Prefix(bytes, limit) : std::min(bytes.size(), limit);
  std::memcpy(buffer, bytes.data(), n);
  buffer[n] = '\0';
  return static_cast<ASInt32>(n);
}

// ---- Page labels ----

using pd::LabelRange;
using pd::LabelRanges;

// The range that covers the page, or -1.
int RangeOf(const std::vector<LabelRange>& ranges, long long page) {
  int found = -1;
  for (size_t i = 0; i < ranges.size() && ranges[i].first <= page; ++i) found = static_cast<int>(i);
  return found;
}

std::string Roman(long long value, bool upper) {
  static const std::pair<int, const char*> kDigits[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::string out;
  for (const auto& [amount, digits] : kDigits) {
    for (; value >= amount; value -= amount) out += digits;
  }
  if (upper)
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c - 'a' + 'A'; });
  return out;
}

// A, B, ... Z, AA, BB, ... ZZ, AAA, ...
std::string Letters(long long value, bool upper) {
  const long long index = (value - 1) % 26, count = (value - 1) / 26 + 1;
  return std::string(static_cast<size_t>(std::min<long long>(count, 1000)),
                     static_cast<char>((upper ? 'A' : 'a') + index));
}

std::u16string LabelText(LabelRange range, long long page) {
  std::u16string text;
  QPDFObjectHandle prefix = range.dict.getKey("/P");
  if (prefix.isString()) text = PDTextToUnicode(prefix.getStringValue());
  QPDFObjectHandle start = range.dict.getKey("/St");
  const long long number = (start.isInteger() ? start.getIntValue() : 1) + (page - range.first);
  QPDFObjectHandle style = range.dict.getKey("/S");
  if (!style.isName() || number < 1) return text;
  const std::string s = style.getName();
  std::string digits;
  if (s == "/D")
    digits = std::to_string(number);
  else if (s == "/R" || s == "/r")
    digits = Roman(number, s == "/R");
  else if (s == "/A" || s == "/a")
    digits = Letters(number, s == "/A");
  return text + platform::Utf8ToUtf16(digits);
}

void CheckPage(PDDocRec& doc, ASInt32 pageNum, const char* call) {
  const size_t count = pd::Pages(doc).size();
  if (pageNum < 0 || static_cast<size_t>(pageNum) >= count)
    BadParameter(call, "there is no page " + std::to_string(pageNum));
}

// ---- Permissions ----

bool Restricted(QPDF& qpdf) { return qpdf.isEncrypted() && !qpdf.ownerPasswordMatched(); }

bool Allowed(QPDF& qpdf, PDPermReqObj object, PDPermReqOpr operation) {
  const bool editForms = qpdf.allowModifyOther() && qpdf.allowModifyAnnotation();
  switch (operation) {
    case PDPermReqOprSecure:
      return false;
    case PDPermReqOprPrintHigh:
      return qpdf.allowPrintHighRes();
    case PDPermReqOprPrintLow:
      return qpdf.allowPrintLowRes();
    case PDPermReqOprCopy:
    case PDPermReqOprExtract:
      return qpdf.allowExtractAll();
    case PDPermReqOprAccessible:
      return qpdf.allowAccessibility();
    case PDPermReqOprFillIn:
      return qpdf.allowModifyForm();
    default:
      break;
  }
  // Create, delete and modify, by the kind of object.
  switch (object) {
    case PDPermReqObjDoc:
      return qpdf.allowModifyOther();
    case PDPermReqObjPage:
    case PDPermReqObjBookmark:
      return qpdf.allowModifyAssembly();
    case PDPermReqObjLink:
    case PDPermReqObjAnnot:
      return qpdf.allowModifyAnnotation();
    case PDPermReqObjForm:
      return editForms;
    default:
      return false;
  }
}

// ---- XMP ----

QPDFObjectHandle MetadataStream(PDDocRec& doc) {
  QPDFObjectHandle metadata = pd::Root(doc).getKey("/Metadata");
  return metadata.isStream() ? metadata : QPDFObjectHandle::newNull();
}

std::u16string DecodeXmp(const std::string& data) {
  if (data.size() >= 2 &&
      ((data[0] == '\xFE' && data[1] == '\xFF') || (data[0] == '\xFF' && data[1] == '\xFE'))) {
    const bool big = data[0] == '\xFE';
    std::u16string text;
    for (size_t i = 2; i + 1 < data.size(); i += 2) {
      const auto hi = static_cast<unsigned char>(data[big ? i : i + 1]);
      const auto lo = static_cast<unsigned char>(data[big ? i + 1 : i]);
      text.push_back(static_cast<char16_t>((hi << 8) | lo));
    }
    return text;
  }
  const bool bom = data.rfind("\xEF\xBB\xBF", 0) == 0;
  return platform::Utf8ToUtf16(std::string_view(data).substr(bom ? 3 : 0));
}

}  // namespace

namespace impl {

// ---- Information entries ----

// The entry's text in the host encoding (UTF-8): its length in bytes without a buffer;
// with one, as much of it as fits whole characters before the terminating zero byte, and
// the number of bytes copied. An entry that is missing or not a string is empty.
ASInt32 PDDocGetInfo(PDDoc doc, const char* key, char* buffer, ASInt32 bufferSize) {
  PDDocRec& d = pd::Doc(doc, "PDDocGetInfo");
  QPDFObjectHandle value = InfoEntry(d, InfoKey(key, "PDDocGetInfo"));
  const std::string text =
      value.isString() ? platform::Utf16ToUtf8(PDTextToUnicode(value.getStringValue())) : "";
  return CopyOut(text, buffer, bufferSize, true);
}

// Writes the value, given in the host encoding, as a PDF text string. A negative length
// takes the value up to its terminating zero byte.
void PDDocSetInfo(PDDoc doc, const char* key, const char* value, ASInt32 length) {
  PDDocRec& d = pd::Doc(doc, "PDDocSetInfo");
  const std::string name = InfoKey(key, "PDDocSetInfo");
  if (value == nullptr && length > 0) BadParameter("PDDocSetInfo", "no value");
  const std::string utf8 = value == nullptr ? "" : length < 0 ? value : std::string(value, length);
  SetInfoBytes(d, name, UnicodeToPDText(platform::Utf8ToUtf16(utf8)));
}

ASBool PDDocGetInfoASText(PDDoc doc, const char* key, ASText value) {
  PDDocRec& d = pd::Doc(doc, "PDDocGetInfoASText");
  if (value == nullptr) BadParameter("PDDocGetInfoASText", "no text");
  QPDFObjectHandle entry = InfoEntry(d, InfoKey(key, "PDDocGetInfoASText"));
  if (!entry.isString()) {
    ASTextMakeEmpty(value);
    return false;
  }
  const std::string bytes = entry.getStringValue();
  ASTextSetSizedPDText(value, bytes.data(), static_cast<ASInt32>(bytes.size()));
  return true;
}

void PDDocSetInfoAsASText(PDDoc doc, const char* key, ASConstText value) {
  PDDocRec& d = pd::Doc(doc, "PDDocSetInfoAsASText");
  const std::string name = InfoKey(key, "PDDocSetInfoAsASText");
  if (value == nullptr) BadParameter("PDDocSetInfoAsASText", "no text");
  ASInt32 length = 0;
  char* bytes = ASTextGetPDTextCopy(value, &length);
  std::string copy(bytes, static_cast<size_t>(length));
  ASfree(bytes);
  SetInfoBytes(d, name, std::move(copy));
}

// Element 0 or 1 of the file identifier: its length without a buffer, else the number of
// bytes copied (at most bufferSize; the bytes are not terminated). 0 without an identifier.
ASInt32 PDDocGetID(PDDoc doc, ASInt32 element, ASUns8* buffer, ASInt32 bufferSize) {
  PDDocRec& d = pd::Doc(doc, "PDDocGetID");
  if (element != 0 && element != 1) BadParameter("PDDocGetID", "the element is 0 or 1");
  QPDFObjectHandle id = d.cos->qpdf->getTrailer().getKey("/ID");
  if (!id.isArray() || id.getArrayNItems() <= element) return 0;
  QPDFObjectHandle part = id.getArrayItem(element);
  if (!part.isString()) return 0;
  const std::string bytes = part.getStringValue();
  if (buffer == nullptr) return static_cast<ASInt32>(bytes.size());
  const size_t n = std::min(bytes.size(), static_cast<size_t>(std::max(bufferSize, 0)));
  std::memcpy(buffer, bytes.data(), n);
  return static_cast<ASInt32>(n);
}

// ---- Permissions ----

// What the user may do: every bit when the file is not encrypted or was opened with its
// owner password, else the P value of the standard security handler.
PDPerms PDDocGetPermissions(PDDoc doc) {
  QPDF& qpdf = *pd::Doc(doc, "PDDocGetPermissions").cos->qpdf;
  if (!Restricted(qpdf)) return pdPermAll;
  int R = 0, P = 0;
  qpdf.isEncrypted(R, P);
  return static_cast<PDPerms>(P);
}

// The P value of the standard security handler; false for a file that is not encrypted.
ASBool PDDocGetSecurityPermissions(PDDoc doc, ASUns32* permissions) {
  QPDF& qpdf = *pd::Doc(doc, "PDDocGetSecurityPermissions").cos->qpdf;
  if (permissions != nullptr) *permissions = 0;
  int R = 0, P = 0;
  if (!qpdf.isEncrypted(R, P)) return false;
  if (permissions != nullptr) *permissions = static_cast<ASUns32>(P);
  return true;
}

PDPermReqStatus PDDocPermRequest(PDDoc doc, PDPermReqObj object, PDPermReqOpr operation,
                                 void* /*authData*/) {
  QPDF& qpdf = *pd::Doc(doc, "PDDocPermRequest").cos->qpdf;
  switch (object) {
    case PDPermReqObjDoc:
    case PDPermReqObjPage:
    case PDPermReqObjLink:
    case PDPermReqObjBookmark:
    case PDPermReqObjAnnot:
    case PDPermReqObjForm:
      break;
    default:
      return PDPermReqUnknownObject;
  }
  switch (operation) {
    case PDPermReqOprCreate:
    case PDPermReqOprDelete:
    case PDPermReqOprModify:
    case PDPermReqOprCopy:
    case PDPermReqOprAccessible:
    case PDPermReqOprFillIn:
    case PDPermReqOprSecure:
    case PDPermReqOprPrintHigh:
    case PDPermReqOprPrintLow:
    case PDPermReqOprExtract:
      break;
    default:
      return PDPermReqUnknownOperation;
  }
  if (!Restricted(qpdf)) return PDPermReqGranted;
  return Allowed(qpdf, object, operation) ? PDPermReqGranted : PDPermReqDenied;
}

// ---- Page labels ----

// The page's label; a page that no label range covers is labelled with its number from 1.
ASBool PDDocGetLabelForPageNum(PDDoc doc, ASInt32 pageNum, ASText label) {
  PDDocRec& d = pd::Doc(doc, "PDDocGetLabelForPageNum");
  if (label == nullptr) BadParameter("PDDocGetLabelForPageNum", "no text");
  CheckPage(d, pageNum, "PDDocGetLabelForPageNum");
  const std::vector<LabelRange> ranges = LabelRanges(d);
  const int range = RangeOf(ranges, pageNum);
  const std::u16string text = range >= 0 ? LabelText(ranges[static_cast<size_t>(range)], pageNum)
                                         : platform::Utf8ToUtf16(std::to_string(pageNum + 1));
  ASTextSetUnicode(label, text.c_str(), kUTF16HostEndian);
  return true;
}

// The label range that covers the page: its dictionary, and its first and last page. When
// none does, a label that is not valid and -1 for both pages.
PDPageLabel PDDocGetPageLabel(PDDoc doc, ASInt32 pageNum, ASInt32* firstPage, ASInt32* lastPage) {
  PDDocRec& d = pd::Doc(doc, "PDDocGetPageLabel");
  CheckPage(d, pageNum, "PDDocGetPageLabel");
  if (firstPage != nullptr) *firstPage = -1;
  if (lastPage != nullptr) *lastPage = -1;
  const std::vector<LabelRange> ranges = LabelRanges(d);
  const int range = RangeOf(ranges, pageNum);
  if (range < 0) return PDPageLabel{0, 0};
  const auto index = static_cast<size_t>(range);
  const long long pages = static_cast<long long>(pd::Pages(d).size());
  const long long last =
      index + 1 < ranges.size() ? std::min(ranges[index + 1].first, pages) - 1 : pages - 1;
  if (firstPage != nullptr) *firstPage = static_cast<ASInt32>(ranges[index].first);
  if (lastPage != nullptr) *lastPage = static_cast<ASInt32>(last);
  return pd::FromCos<PDPageLabel>(cos::Wrap(*d.cos, ranges[index].dict));
}

ASBool PDPageLabelIsValid(PDPageLabel label) { return CosObjGetType(pd::ToCos(label)) == CosDict; }

CosObj PDPageLabelGetCosObj(PDPageLabel label) { return pd::ToCos(label); }

// ---- Outlines ----

// The outline root, made when the document has none (as an empty outline).
PDBookmark PDDocGetBookmarkRoot(PDDoc doc) {
  PDDocRec& d = pd::Doc(doc, "PDDocGetBookmarkRoot");
  QPDFObjectHandle root = pd::Root(d);
  QPDFObjectHandle outlines = root.getKey("/Outlines");
  if (!outlines.isDictionary()) {
    outlines = d.cos->qpdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
    outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    root.replaceKey("/Outlines", outlines);
    cos::MarkChanged(*d.cos);
  }
  return pd::FromCos<PDBookmark>(cos::Wrap(*d.cos, outlines));
}

ASBool PDBookmarkIsValid(PDBookmark bookmark) {
  return CosObjGetType(pd::ToCos(bookmark)) == CosDict;
}

ASBool PDBookmarkHasChildren(PDBookmark bookmark) {
  QPDFObjectHandle item = cos::Expect(pd::ToCos(bookmark), CosDict, "PDBookmarkHasChildren");
  return item.getKey("/First").isDictionary();
}

CosObj PDBookmarkGetCosObj(PDBookmark bookmark) { return pd::ToCos(bookmark); }

// ---- Interactive form ----

// True when the catalog has an interactive form with at least one field.
ASBool PDDocHasAcroForm(PDDoc doc) {
  QPDFObjectHandle form = pd::Root(pd::Doc(doc, "PDDocHasAcroForm")).getKey("/AcroForm");
  if (!form.isDictionary()) return false;
  QPDFObjectHandle fields = form.getKey("/Fields");
  return fields.isArray() && fields.getArrayNItems() > 0;
}

// ---- Text translations ----

// A PDF text string into the host encoding (UTF-8). Without a buffer: the number of bytes
// the text takes; with one: as many whole characters as fit into hostSize bytes (nothing
// is added after them), and their number of bytes.
ASUns32 PDXlateToHostEx(const char* pdText, ASUns32 length, char* hostText, ASUns32 hostSize) {
  if (pdText == nullptr && length != 0) BadParameter("PDXlateToHostEx", "no text");
  const std::string utf8 =
      platform::Utf16ToUtf8(PDTextToUnicode(std::string_view(pdText ? pdText : "", length)));
  if (hostText == nullptr) return static_cast<ASUns32>(utf8.size());
  const size_t n = Utf8Prefix(utf8, hostSize);
  std::memcpy(hostText, utf8.data(), n);
  return static_cast<ASUns32>(n);
}

// Host text (UTF-8) into a PDF text string: FE FF and UTF-16BE when `useUnicode`, else
// PDFDocEncoding when every character has a code there (and UTF-16BE when not). Returns
// the bytes written (at most pdSize; whole UTF-16 units), or without a buffer the number
// of bytes the string takes.
ASUns32 PDXlateToPDFDocEncEx(ASBool useUnicode, const char* hostText, ASUns32 length, char* pdText,
                             ASUns32 pdSize) {
  if (hostText == nullptr && length != 0) BadParameter("PDXlateToPDFDocEncEx", "no text");
  const std::u16string text =
      platform::Utf8ToUtf16(std::string_view(hostText ? hostText : "", length));
  std::string bytes;
  if (useUnicode) {
    bytes = "\xFE\xFF";
    for (char16_t unit : text) {
      bytes.push_back(static_cast<char>(unit >> 8));
      bytes.push_back(static_cast<char>(unit & 0xFF));
    }
  } else {
    bytes = UnicodeToPDText(text);
  }
  if (pdText == nullptr) return static_cast<ASUns32>(bytes.size());
  size_t n = std::min<size_t>(bytes.size(), pdSize);
  if (bytes.rfind("\xFE\xFF", 0) == 0 && n % 2 != 0) --n;
  std::memcpy(pdText, bytes.data(), n);
  return static_cast<ASUns32>(n);
}

// ---- XMP metadata ----

// The document's XMP packet as text, or null when it has none.
ASText PDDocGetXAPMetadata(PDDoc doc) {
  PDDocRec& d = pd::Doc(doc, "PDDocGetXAPMetadata");
  QPDFObjectHandle stream = MetadataStream(d);
  if (!stream.isStream()) return nullptr;
  const CosObj obj = cos::Wrap(*d.cos, stream);
  ASStm data = CosStreamOpenStm(obj, cosOpenFiltered);
  std::string bytes;
  try {
    bytes = ReadAll(data);
  } catch (...) {
    ASStmClose(data);
    throw;
  }
  ASStmClose(data);
  const std::u16string text = DecodeXmp(bytes);
  ASText result = ASTextNew();
  ASTextSetSizedUnicode(result, text.data(), kUTF16HostEndian,
                        static_cast<ASInt32>(2 * text.size()));
  return result;
}

// Replaces the document's XMP packet with the text, written as UTF-8 in an uncompressed
// metadata stream; an empty or null text removes it.
void PDDocSetXAPMetadata(PDDoc doc, ASConstText metadata) {
  PDDocRec& d = pd::Doc(doc, "PDDocSetXAPMetadata");
  QPDFObjectHandle root = pd::Root(d);
  if (metadata == nullptr || ASTextIsEmpty(metadata)) {
    root.removeKey("/Metadata");
    cos::MarkChanged(*d.cos);
    return;
  }
  const std::string utf8 = ASTextGetEncoded(metadata, "UTF-8");
  QPDFObjectHandle stream = d.cos->qpdf->newStream(utf8);
  stream.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
  stream.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
  root.replaceKey("/Metadata", stream);
  cos::MarkChanged(*d.cos);
}

}  // namespace impl
}  // namespace qs::host
