#pragma once
// The owner of one host text object, and the conversions between host text and the
// system's narrow (UTF-8 host encoding) and wide (host-endian UTF-16) strings.
//
// Host calls may raise a HostError; nothing here catches one, so it reaches the caller's
// guarded block. Pointers returned by the getters belong to the host text and stay valid
// until it is changed or destroyed; the Copy... members return memory the caller frees
// with ASfree.

#include <host/HostCalls.h>
#include <platform/Strings.h>

class CHostText {
 public:
  // A new empty host text.
  CHostText();
  // A host text set from a PDF text string of `length` bytes; null bytes leave it empty.
  CHostText(const char* pdText, ASInt32 length);
  // A host text holding the wide string's text.
  explicit CHostText(const CStringW& text);
  // A duplicate of `text`, which stays with its owner.
  explicit CHostText(ASConstText text);
  // A host text set from a Cos string's bytes as a PDF text string; empty for any other
  // object.
  explicit CHostText(CosObj obj);
  ~CHostText();

  CHostText(const CHostText&) = delete;
  CHostText& operator=(const CHostText&) = delete;
  // A moved-from owner holds no text and only its destructor may be used.
  CHostText(CHostText&& other) noexcept;
  CHostText& operator=(CHostText&& other) noexcept;

  // The held host text, for host calls that read or fill it; it stays owned here.
  ASText Handle() const { return m_text; }

  // A new copy as a PDF text string; `length` (if not null) receives its byte count.
  char* CopyPDText(ASInt32* length) const;
  // A new copy in the encoding of the host's Unicode script: FE FF, big-endian UTF-16,
  // two zero bytes.
  char* CopyUnicodeScriptText() const;
  // The text in the host encoding that best holds it.
  const char* GetEncoded() const;
  // Host-endian UTF-16, zero-terminated.
  const ASUTF16Val* GetUnicode() const;
  // A new copy in the given Unicode format.
  ASUTF16Val* CopyUnicode(ASUnicodeFormat format) const;
  // A new buffer of 2 × n + 4 bytes: FE FF, the n units big-endian, two zero bytes.
  char* CopyUtf16BE() const;

  void CopyFrom(const CStringW& text);
  // Zero-terminated PDF text bytes; null empties the text.
  void SetPDText(const char* pdText);
  // PDF text bytes of the given length; null empties the text.
  void SetSizedPDText(const char* pdText, ASInt32 length);
  // A Cos string's bytes as a PDF text string, and true; any other object empties the text
  // and gives false.
  bool SetFromCosString(CosObj obj);

 private:
  ASText m_text = nullptr;
};

// A new host text from narrow text in the host encoding (null: empty); the caller
// destroys it (or hands it to a cabinet, which takes it over).
ASText MakeHostText(const char* text);
ASText MakeHostText(const CString& text);
// A new host text from a wide string; the caller destroys it.
ASText MakeHostTextW(const CStringW& text);
// The text in the host encoding, owned by the host text; null for a null text.
const char* HostTextToNarrow(ASConstText text);
// The text up to its first zero unit; empty for a null text.
CStringW HostTextToWide(ASConstText text);
void HostTextToWide(CStringW& out, ASConstText text);
// The text of a PDF text string of `length` bytes; empty for null bytes.
CStringW PDTextToWide(const char* pdText, ASInt32 length);
void PDTextToWide(CStringW& out, const char* pdText, ASInt32 length);

// The text of a host word (PDWordGetASText with the caller's flags) in `out`; empty when the
// host's text is. Raises what the host raises.
void GetWordTextW(PDWord word, ASUns32 flags, CStringW& out);
