#pragma once
// Reads a text file line by line. The encoding comes from the byte-order mark (FF FE UTF-16
// little-endian, FE FF big-endian, EF BB BF UTF-8); a file without one is read in the
// object's code page. A line ends at CR, LF or CR LF. A failed read throws
// CTextFileException.

#include <common/TextFileBase.h>

class CTextFileRead : public CTextFileBase {
 public:
  CTextFileRead() = default;
  explicit CTextFileRead(const CString& path) { OpenA(path); }

  // Opens for reading and detects the encoding; true when open. An open file is closed first.
  bool Open(const CStringW& path);
  bool OpenA(const CString& path);
  void DetectEncoding();
  // Back to the first character after the mark.
  void Rewind();
  bool IsEndOfFile() const { return m_endOfFile; }

  unsigned char ReadByte();
  // The next UTF-16 unit (encodings 1 to 3). A four-byte UTF-8 sequence gives a surrogate
  // pair, one unit per call.
  char16_t ReadChar();
  bool ReadLineBytes(std::string& line);
  bool ReadLineUnits(CStringW& line);

  // The next line in the code page (narrow) or as UTF-16; false at the end of the file.
  bool ReadLine(CString& line);
  bool ReadLineW(CStringW& line);
  // Every remaining line joined by the separator; false when no file is open.
  bool ReadAll(CString& text, const CString& separator = "\r\n");
  bool ReadAllW(CStringW& text, const CStringW& separator = u"\r\n");

 private:
  bool m_pushedBack = false;
  bool m_firstLine = true;
  char16_t m_pushedUnit = 0;
  int m_markLength = 0;
};

// Reads every line of the file joined by CR LF into `text` (emptied first); true when the
// file opened.
bool ReadTextFileW(const CStringW& path, CStringW& text);
