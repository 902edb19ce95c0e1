#pragma once
// Reads a delimited text file (comma-separated unless told otherwise) record by record. The
// first record is the header, read at open. A field that begins with a double quote is
// quoted: it may hold separators, doubled quotes (one quote each) and line ends (LF each), so
// a record may span lines. A quote inside a field that did not begin with one is an ordinary
// character. Empty lines between records are skipped; a separator at the end of a line adds
// no empty field after it.
//
// A quoted field still open at the end of the file is returned with what it holds (its lines
// joined by LF) as the record's last field, and HasUnterminatedQuote reports it.
// A read failure of the file throws CTextFileException.

#include <common/TextFileRead.h>
#include <platform/Containers.h>

class CDelimitedTextReader {
 public:
  CDelimitedTextReader() = default;
  ~CDelimitedTextReader();
  CDelimitedTextReader(const CDelimitedTextReader&) = delete;
  CDelimitedTextReader& operator=(const CDelimitedTextReader&) = delete;

  // Closes, opens the file, sets the separator, stores the path and reads the header. False
  // when the file cannot be opened; the reader is then closed and empty.
  bool Open(const CStringW& path, char16_t separator = u',');
  bool OpenA(const CString& path, char16_t separator = u',');
  // Back to the start, the first record read into the header; record index -1. Returns
  // whether a record was read.
  bool ReadHeader();
  // The next record's fields; true when the record has at least one field.
  bool ReadRecord(CStringArrayW& fields);
  bool ReadRecordA(CStringArray& fields);
  // Back to the start with the header emptied (not read again): the next record read is the
  // file's first line. False when no file is open.
  bool Rewind();
  bool IsEndOfFile() const;
  void Close();

  void GetHeader(CStringArrayW& header) const { header = m_header; }
  // One header field; an index outside the header throws std::out_of_range.
  void GetHeaderField(int index, CStringW& field) const;
  void GetHeaderFieldA(int index, CString& field) const;
  // Index of the first header field equal to the name (caseless under the invariant locale
  // unless caseSensitive); -1 and false when there is none.
  bool FindHeaderField(const CStringW& name, bool caseSensitive, int& index) const;

  // The zero-based index of the last record read; -1 before the first data record.
  int GetRecordIndex() const { return m_recordIndex; }
  // True when the last record read ended in a quoted field that the end of the file left open.
  bool HasUnterminatedQuote() const { return m_unterminatedQuote; }
  const CStringW& GetFileName() const { return m_fileName; }

 private:
  static constexpr char16_t kQuote = u'"';

  char16_t m_separator = u',';
  CTextFileRead m_reader;
  CStringW m_fileName;
  CStringArrayW m_header;
  int m_recordIndex = -1;
  bool m_unterminatedQuote = false;
};
