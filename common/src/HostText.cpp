/*
 * Wraps the host's text object, which holds a string and converts it between encodings. CHostText
 * owns one such object and destroys it, while the Make functions return a raw ASText that the
 * caller must destroy. The copies that CHostText returns are the caller's to free; pointers from
 * its Get methods belong to the text and last only until it changes or is destroyed.
 */
#include <common/HostText.h>

#include <common/HostOwners.h>

#include <climits>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// MakeHostText writes and HostTextToNarrow reads with this same encoding, so narrow text goes in
// and out alike.
ASHostEncoding HostEncoding() { return ASScriptToHostEncoding(kASRomanScript); }

// Fills a new host text with `fill`; the text is destroyed when filling raises.
template <typename Fill>
ASText NewHostText(Fill fill) {
  HostTextOwner text(ASTextNew());
  fill(text.get());
  return text.release();
}

}  // namespace

CHostText::CHostText() : m_text(ASTextNew()) {}

// Delegating: once the empty text exists the destructor runs, also when setting raises.
CHostText::CHostText(const char* pdText, ASInt32 length) : CHostText() {
  SetSizedPDText(pdText, length);
}

CHostText::CHostText(const CStringW& text) : CHostText() { CopyFrom(text); }

CHostText::CHostText(ASConstText text) : m_text(ASTextDup(text)) {}

CHostText::CHostText(CosObj obj) : CHostText() { SetFromCosString(obj); }

CHostText::~CHostText() {
  if (m_text != nullptr) ASTextDestroy(m_text);
}

// The source is left with null, which the destructor accepts; it must be assigned a new text
// before further use.
CHostText::CHostText(CHostText&& other) noexcept : m_text(std::exchange(other.m_text, nullptr)) {}

CHostText& CHostText::operator=(CHostText&& other) noexcept {
  if (this != &other) {
    if (m_text != nullptr) ASTextDestroy(m_text);
    m_text = std::exchange(other.m_text, nullptr);
  }
  return *this;
}

char* CHostText::CopyPDText(ASInt32* length) const { return ASTextGetPDTextCopy(m_text, length); }

char* CHostText::CopyUnicodeScriptText() const {
  return ASTextGetScriptTextCopy(m_text, kASEUnicodeScript);
}

const char* CHostText::GetEncoded() const {
  return ASTextGetEncoded(m_text, ASTextGetBestEncoding(m_text, nullptr));
}

const ASUTF16Val* CHostText::GetUnicode() const { return ASTextGetUnicode(m_text); }

ASUTF16Val* CHostText::CopyUnicode(ASUnicodeFormat format) const {
  return ASTextGetUnicodeCopy(m_text, format);
}

char* CHostText::CopyUtf16BE() const {
  const HostMemory<ASUTF16Val> bigEndian(CopyUnicode(kUTF16BigEndian));
  const auto* units = reinterpret_cast<const unsigned char*>(bigEndian.get());
  // A unit ends the text only when both its bytes are zero: in big-endian order 'A' is 00 41, so
  // one zero byte proves nothing.
  size_t n = 0;
  while (units[2 * n] != 0 || units[2 * n + 1] != 0) ++n;

  // Two bytes for the byte order mark, 2n for the text and two for the closing zero unit. "AB" has
  // n = 2 and takes 8 bytes: FE FF 00 41 00 42 00 00.
  auto* buffer = static_cast<char*>(ASmalloc(2 * n + 4));
  if (buffer == nullptr) ASRaise(kASErrNoMemory);
  std::memset(buffer, 0, 2 * n + 4);
  buffer[0] = '\xFE';
  buffer[1] = '\xFF';
  std::memcpy(buffer + 2, units, 2 * n);
  return buffer;
}

// Reads up to the first zero character; MakeHostTextW passes the length instead and so keeps zeros
// inside the text.
void CHostText::CopyFrom(const CStringW& text) {
  ASTextSetUnicode(m_text, text.c_str(), kUTF16HostEndian);
}

void CHostText::SetPDText(const char* pdText) {
  if (pdText == nullptr) {
    ASTextMakeEmpty(m_text);
    return;
  }
  ASTextSetPDText(m_text, pdText);
}

void CHostText::SetSizedPDText(const char* pdText, ASInt32 length) {
  if (pdText == nullptr) {
    ASTextMakeEmpty(m_text);
    return;
  }
  ASTextSetSizedPDText(m_text, pdText, length);
}

// An object that is not a string empties the text and gives false, so old contents do not remain.
bool CHostText::SetFromCosString(CosObj obj) {
  if (CosObjGetType(obj) != CosString) {
    ASTextMakeEmpty(m_text);
    return false;
  }
  ASTArraySize length = 0;
  const char* bytes = CosStringValue(obj, &length);
  // A null pointer would empty the text; an empty string has bytes of length 0.
  SetSizedPDText(bytes != nullptr ? bytes : "", length);
  return true;
}

ASText MakeHostText(const char* text) {
  return NewHostText([&](ASText made) { ASTextSetEncoded(made, text, HostEncoding()); });
}

ASText MakeHostText(const CString& text) { return MakeHostText(text.c_str()); }

ASText MakeHostTextW(const CStringW& text) {
  // The length goes to the host in bytes as a signed 32-bit number. The limit of 1073741823
  // characters gives 2147483646 bytes, which just fits.
  if (text.size() > static_cast<size_t>(INT32_MAX / 2)) ASRaise(kASErrBadParameter);
  return NewHostText([&](ASText made) {
    ASTextSetSizedUnicode(made, text.data(), kUTF16HostEndian,
                          static_cast<ASInt32>(2 * text.size()));
  });
}

const char* HostTextToNarrow(ASConstText text) {
  return text == nullptr ? nullptr : ASTextGetEncoded(text, HostEncoding());
}

CStringW HostTextToWide(ASConstText text) {
  return text == nullptr ? CStringW() : CStringW(ASTextGetUnicode(text));
}

void HostTextToWide(CStringW& out, ASConstText text) { out = HostTextToWide(text); }

CStringW PDTextToWide(const char* pdText, ASInt32 length) {
  if (pdText == nullptr) return {};
  // The temporary CHostText lives until the result has been built from its pointer.
  return CHostText(pdText, length).GetUnicode();
}

void PDTextToWide(CStringW& out, const char* pdText, ASInt32 length) {
  out = PDTextToWide(pdText, length);
}

void GetWordTextW(PDWord word, ASUns32 flags, CStringW& out) {
  CHostText text;
  PDWordGetASText(word, flags, text.Handle());
  if (ASTextIsEmpty(text.Handle()))
    out.clear();
  else
    out = text.GetUnicode();
}
