/*
 * Writes a text file in a chosen encoding, starting it with a byte order mark where the encoding
 * has one. Open prepares the target, the writers fill the base class's buffer, and Close flushes
 * that buffer and commits the file. A write failure surfaces as an exception, from Close as well.
 */
#include <common/TextFileWrite.h>

#include <common/FileOps.h>
#include <platform/Unicode.h>
#include <unistd.h>

#include <cerrno>

CTextFileWrite::~CTextFileWrite() {
  try {
    Close();
  } catch (...) {
    // A late write failure ends here: the replacement was removed, the target is unchanged.
    // Callers that need to know call Close themselves.
  }
}

bool CTextFileWrite::Open(const CStringW& path, int encoding, bool append) {
  // A file still open is finished and committed first, so this can throw for the earlier file.
  Close();
  EmptyBuffer();
  m_pendingUnit = 0;
  m_encoding = encoding;
  if (!m_file.Open(NativePath(path), append)) return false;
  if (append) lseek(m_file.Fd(), 0, SEEK_END);
  // Text appended to existing content gets no second mark, which would sit in the middle of the
  // file.
  if (!append || GetFileSize() == 0) WriteBOM();
  return IsOpen();
}

bool CTextFileWrite::Open(const CString& path, int encoding, bool append) {
  return Open(qs::platform::Utf8ToUtf16(path), encoding, append);
}

void CTextFileWrite::Close() {
  if (!IsOpen()) return;
  // The flush must come first, since CloseFile empties the buffer. If it throws, the commit is not
  // reached.
  Flush();
  CloseFile(true);
}

void CTextFileWrite::WriteBOM() {
  if (!IsOpen()) return;
  switch (m_encoding) {
    case kEncodingUtf16BE:
      PutByte(0xFE), PutByte(0xFF);
      break;
    case kEncodingUtf16LE:
      PutByte(0xFF), PutByte(0xFE);
      break;
    case kEncodingUtf8:
      PutByte(0xEF), PutByte(0xBB), PutByte(0xBF);
      break;
    default:
      break;
  }
}

void CTextFileWrite::WriteTextW(const char16_t* text) {
  if (text == nullptr) return;
  WriteWide(std::u16string_view(text));
}

void CTextFileWrite::WriteTextW(const CStringW& text) { WriteWide(text); }

// A null text still writes the line end.
void CTextFileWrite::WriteLineW(const char16_t* text) {
  WriteTextW(text);
  WriteLineEnd();
}

CTextFileWrite& CTextFileWrite::operator<<(char c) {
  WriteText(std::string(1, c));
  return *this;
}

CTextFileWrite& CTextFileWrite::operator<<(char16_t unit) {
  // A zero unit writes nothing, whereas the char overload writes a zero byte.
  if (unit != 0) WriteWide(std::u16string_view(&unit, 1));
  return *this;
}
