#pragma once
// Writes a text file in one of the four encodings with its byte-order mark. The text goes to
// a temporary file beside the target, which replaces the target only when the writer is
// closed without error; a device or pipe is written directly. Appending copies the old
// content first, so an interrupted append leaves the file as it was.

#include <common/TextFileBase.h>

class CTextFileWrite : public CTextFileBase {
 public:
  CTextFileWrite() = default;
  // Creates the file (replacing any) and writes the mark.
  CTextFileWrite(const CString& path, int encoding) { Open(path, encoding, false); }
  CTextFileWrite(const CString& path, int encoding, bool append) { Open(path, encoding, append); }
  CTextFileWrite(const CStringW& path, int encoding, bool append) { Open(path, encoding, append); }
  // Flushes and closes; a failure here is swallowed (the target keeps its old content).
  ~CTextFileWrite() override;

  // Opens for writing: appending keeps the content and writes the mark only into an empty
  // file; otherwise the file starts empty with the mark. True when open.
  bool Open(const CStringW& path, int encoding, bool append);
  bool Open(const CString& path, int encoding, bool append);
  // Writes the buffered bytes and commits the file; throws CTextFileException on failure.
  void Close() override;

  void WriteBOM();
  void WriteTextW(const char16_t* text);
  void WriteTextW(const CStringW& text);
  void WriteLineW(const char16_t* text);
  void WriteLineW(const CStringW& text) { WriteTextW(text), WriteLineEnd(); }

  CTextFileWrite& operator<<(const char* text) {
    WriteText(text);
    return *this;
  }
  CTextFileWrite& operator<<(const std::string& text) {
    WriteText(text);
    return *this;
  }
  CTextFileWrite& operator<<(char c);
  CTextFileWrite& operator<<(const char16_t* text) {
    WriteTextW(text);
    return *this;
  }
  CTextFileWrite& operator<<(const CStringW& text) {
    WriteTextW(text);
    return *this;
  }
  CTextFileWrite& operator<<(char16_t unit);
};
