/*
 * Reads delimited text record by record, with quoted fields that may hold separators, doubled
 * quotes and line ends. Open takes the first record as the header, so later ReadRecord calls
 * deliver the data. The file position, the header, the record index and the unterminated-quote
 * flag belong together, and Open, Rewind and Close reset them as a group. Text is handled as
 * UTF-16 throughout; the variants ending in A convert at the edges.
 */
#include <common/DelimitedTextReader.h>

#include <stdexcept>

#include <common/StringUtils.h>
#include <platform/Unicode.h>

CDelimitedTextReader::~CDelimitedTextReader() { Close(); }

bool CDelimitedTextReader::Open(const CStringW& path, char16_t separator) {
  Close();
  if (!m_reader.Open(path)) {
    Close();
    return false;
  }
  // Must be set before ReadHeader, which already splits by it.
  m_separator = separator;
  m_fileName = path;
  // The result is not checked: a file without records still opens, with an empty header.
  ReadHeader();
  return true;
}

bool CDelimitedTextReader::OpenA(const CString& path, char16_t separator) {
  return Open(qs::platform::Utf8ToUtf16(path), separator);
}

bool CDelimitedTextReader::ReadHeader() {
  if (!m_reader.IsOpen()) return false;
  m_reader.Rewind();
  m_header.clear();
  const bool read = ReadRecord(m_header);
  // ReadRecord has just counted the header as a record; setting the index back gives the first
  // data record index 0.
  m_recordIndex = -1;
  return read;
}

bool CDelimitedTextReader::ReadRecord(CStringArrayW& fields) {
  m_unterminatedQuote = false;
  fields.clear();
  if (!m_reader.IsOpen() || m_reader.IsEndOfFile()) return false;

  enum class State { FieldStart, Unquoted, Quoted, AfterQuote };
  State state = State::FieldStart;
  CStringW field;
  auto endField = [&] {
    fields.push_back(std::move(field));
    // A moved-from string has no promised content, so it is cleared before the next field starts.
    field.clear();
    state = State::FieldStart;
  };

  CStringW line;
  bool haveLine = m_reader.ReadLineW(line);
  while (haveLine && line.empty())
    haveLine = m_reader.ReadLineW(line);  // empty lines before a record
  while (haveLine) {
    // The line end serves as a terminator that closes the last field; inside quotes it becomes
    // part of the field.
    line += u'\n';
    for (char16_t c : line) {
      const bool ends = c == u'\n' || c == m_separator;
      switch (state) {
        // A line end here adds no field, so "a,b," gives two fields while "a,,b" gives three, the
        // middle one empty.
        case State::FieldStart:
          if (c == kQuote) {
            state = State::Quoted;
          } else if (c == m_separator) {
            endField();
          } else if (c != u'\n') {
            field += c;
            state = State::Unquoted;
          }
          break;
        case State::Unquoted:  // a quote here is an ordinary character
          if (ends) {
            endField();
          } else {
            field += c;
          }
          break;
        case State::Quoted:  // separators and line ends belong to the field
          if (c == kQuote) {
            state = State::AfterQuote;
          } else {
            field += c;
          }
          break;
        // Only the next character tells whether the quote closed the field: "a""b" in quotes
        // yields a"b, and text after a closing quote is joined on, so "ab"c yields abc.
        case State::AfterQuote:
          if (c == kQuote) {  // a doubled quote
            field += c;
            state = State::Quoted;
          } else if (ends) {
            endField();
          } else {
            field += c;
            state = State::Unquoted;
          }
          break;
      }
    }
    // A record goes on over the next line only while a quoted field is open.
    if (m_reader.IsEndOfFile() || state == State::FieldStart) break;
    haveLine = m_reader.ReadLineW(line);
  }

  if (state == State::Quoted) {
    // The end of the file left the quoted field open: keep what it holds (without the line
    // end added after the last line) and report it.
    if (!field.empty() && field.back() == u'\n') field.pop_back();
    fields.push_back(std::move(field));
    m_unterminatedQuote = true;
  }
  // Reached when nothing but empty lines was left; the record index stays as it was.
  if (fields.empty()) return false;
  ++m_recordIndex;
  return true;
}

bool CDelimitedTextReader::ReadRecordA(CStringArray& fields) {
  fields.clear();
  CStringArrayW wide;
  if (!ReadRecord(wide)) return false;
  for (const CStringW& field : wide) fields.push_back(qs::platform::Utf16ToUtf8(field));
  return true;
}

// Unlike ReadHeader, this leaves the header empty and the position before it, so the next
// ReadRecord returns the header line as record 0. Call ReadHeader instead to go on with the data.
bool CDelimitedTextReader::Rewind() {
  if (!m_reader.IsOpen()) return false;
  m_reader.Rewind();
  m_header.clear();
  m_recordIndex = -1;
  m_unterminatedQuote = false;
  return true;
}

// False does not promise another record, since the rest may be empty lines; the return of
// ReadRecord decides.
bool CDelimitedTextReader::IsEndOfFile() const {
  return !m_reader.IsOpen() || m_reader.IsEndOfFile();
}

// Also run by Open before it starts and after it fails, so no state of an earlier file remains.
// The separator is kept.
void CDelimitedTextReader::Close() {
  m_reader.Close();
  m_fileName.clear();
  m_header.clear();
  m_recordIndex = -1;
  m_unterminatedQuote = false;
}

void CDelimitedTextReader::GetHeaderField(int index, CStringW& field) const {
  // The sign is tested first, because a negative index cast to size_t would become a huge number.
  if (index < 0 || static_cast<size_t>(index) >= m_header.size()) {
    throw std::out_of_range("CDelimitedTextReader: header field index out of range");
  }
  field = m_header[static_cast<size_t>(index)];
}

void CDelimitedTextReader::GetHeaderFieldA(int index, CString& field) const {
  CStringW wide;
  GetHeaderField(index, wide);
  field = qs::platform::Utf16ToUtf8(wide);
}

// The first match wins when a name occurs twice. Without case, characters are compared one by one
// after lowering, so names of different length never match; index is -1 when nothing is found.
bool CDelimitedTextReader::FindHeaderField(const CStringW& name, bool caseSensitive,
                                           int& index) const {
  auto equal = [&](const CStringW& field) {
    if (caseSensitive) return field == name;
    if (field.size() != name.size()) return false;
    for (size_t i = 0; i < field.size(); ++i) {
      if (CharToLowerInvariant(field[i]) != CharToLowerInvariant(name[i])) return false;
    }
    return true;
  };
  for (size_t i = 0; i < m_header.size(); ++i) {
    if (equal(m_header[i])) {
      index = static_cast<int>(i);
      return true;
    }
  }
  index = -1;
  return false;
}
