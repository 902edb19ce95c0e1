/*
 * Reads a text file line by line or whole, as bytes or as UTF-16 units. Open looks for a byte
 * order mark and sets the encoding, which decides whether lines are built from ReadByte or from
 * ReadChar; the result is converted where the caller wants the other form. ReadByte fills the
 * shared buffer in blocks and sets m_endOfFile when a read finds nothing more. The character that
 * ends a line is pushed back and skipped by the next line read, so m_firstLine, m_pushedBack and
 * m_endOfFile carry the state between calls.
 */
#include <common/TextFileRead.h>

#include <common/FileOps.h>
#include <fcntl.h>
#include <platform/Unicode.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The line reader, over bytes or over UTF-16 units alike: a line ends at CR, LF or CR LF.
template <class Str, class Read>
void ReadOneLine(Str& line, bool& firstLine, const bool& endOfFile, Read read, char16_t& pushed,
                 bool& pushedBack) {
  using Char = typename Str::value_type;
  // From the second line on, this is the pushed-back line end of the line before. For "a", CR, LF,
  // "b" the first call stops at CR and pushes it back; the second reads CR, then LF, then "b". So
  // CR LF counts once without looking ahead.
  Char c = read();
  // The first line has no line end before it to skip, so a file that starts with a line break
  // yields an empty first line.
  if (firstLine) {
    firstLine = false;
  } else {
    if (c == Char('\r')) c = read();
    if (c == Char('\n')) c = read();
  }
  line.clear();
  while (c != Char('\r') && c != Char('\n')) {
    // The flag is a reference because read sets it. At the end of the file c is a zero that is no
    // part of the text, so the test comes before the append.
    if (endOfFile) break;
    line += c;
    c = read();
  }
  // Going through the unsigned type keeps a char of 0xE9 as 0x00E9 where char is signed; a direct
  // cast would give 0xFFE9.
  pushed = static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(c));
  pushedBack = true;
}

// Joins the lines with the separator whatever line ends the file had. A final line break is kept,
// because the reader yields one more empty line after it: "a" and LF give "a" plus the separator.
template <class Str, class ReadLine>
bool ReadAllLines(Str& text, const Str& separator, const bool& endOfFile, ReadLine readLine) {
  text.clear();
  Str line;
  bool first = true;
  while (!endOfFile) {
    if (!readLine(line)) break;
    if (!first) text += separator;
    text += line;
    first = false;
  }
  return true;
}

}  // namespace

bool CTextFileRead::Open(const CStringW& path) {
  Close();
  m_markLength = 0;
  const int fd = open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      close(fd);  // a folder is not a text file
    } else {
      m_file.Attach(fd);
    }
  }
  // The state is set afresh even when the open failed, so that nothing of an earlier file stays.
  // It has to precede DetectEncoding, which already reads through the buffer.
  m_encoding = kEncodingCodePage;
  m_firstLine = true;
  m_endOfFile = !IsOpen();
  EmptyBuffer();
  m_pushedBack = false;
  m_pendingUnit = 0;
  DetectEncoding();
  return IsOpen();
}

bool CTextFileRead::OpenA(const CString& path) { return Open(qs::platform::Utf8ToUtf16(path)); }

// A file shorter than a mark reads as zeros, which match no mark. Rewind then clears the
// end-of-file flag those reads set and gives the bytes back as text.
void CTextFileRead::DetectEncoding() {
  if (!IsOpen()) return;
  m_markLength = 0;
  const unsigned char b1 = ReadByte();
  const unsigned char b2 = ReadByte();
  if (b1 == 0xFF && b2 == 0xFE) {
    m_encoding = kEncodingUtf16LE;
    m_markLength = 2;
  } else if (b1 == 0xFE && b2 == 0xFF) {
    m_encoding = kEncodingUtf16BE;
    m_markLength = 2;
  } else if (b1 == 0xEF && b2 == 0xBB && ReadByte() == 0xBF) {
    m_encoding = kEncodingUtf8;
    m_markLength = 3;
  } else {
    m_encoding = kEncodingCodePage;
    Rewind();
  }
}

void CTextFileRead::Rewind() {
  if (!IsOpen()) return;
  m_pushedBack = false;
  m_pendingUnit = 0;
  // The offset is the length of the mark, so a rewound file starts at its text and the mark is not
  // read as a character.
  lseek(m_file.Fd(), m_markLength, SEEK_SET);
  EmptyBuffer();
  m_firstLine = true;
  m_endOfFile = false;
}

unsigned char CTextFileRead::ReadByte() {
  if (m_pushedBack) {
    m_pushedBack = false;
    return static_cast<unsigned char>(m_pushedUnit);
  }
  if (!IsOpen()) {
    m_endOfFile = true;
    return 0;
  }
  const int next = m_position + 1;
  // Zero means an empty buffer, kBufferSize a full block used up; both call for the next block.
  if (next == 0 || next == kBufferSize) {
    // Fill the whole block, so that only the last block of the file is short.
    int got = 0;
    while (got < kBufferSize) {
      const ssize_t n = read(m_file.Fd(), m_buffer + got, static_cast<size_t>(kBufferSize - got));
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        // Saved first, because Close may change errno.
        const int error = errno;
        Close();
        m_byteCount = 0;
        throw CTextFileException(static_cast<std::uint32_t>(error));
      }
      got += static_cast<int>(n);
    }
    if (got == 0) {
      m_endOfFile = true;
      return 0;
    }
    m_byteCount = got;
    m_position = 0;
    return m_buffer[0];
  }
  m_position = next;
  // Blocks are filled completely where possible, so running past m_byteCount within a block means
  // the file has ended.
  if (m_position >= m_byteCount) {
    m_endOfFile = true;
    return 0;
  }
  return m_buffer[m_position];
}

char16_t CTextFileRead::ReadChar() {
  // Taken before decoding starts; otherwise ReadByte would deliver the pushed-back unit as the
  // first byte of a new character.
  if (m_pushedBack) {
    m_pushedBack = false;
    return m_pushedUnit;
  }
  if (m_pendingUnit != 0) {
    const char16_t low = m_pendingUnit;
    m_pendingUnit = 0;
    return low;
  }
  if (m_encoding == kEncodingUtf16BE || m_encoding == kEncodingUtf16LE) {
    const unsigned char first = ReadByte();
    const unsigned char second = ReadByte();
    return m_encoding == kEncodingUtf16BE ? static_cast<char16_t>((first << 8) | second)
                                          : static_cast<char16_t>((second << 8) | first);
  }
  const unsigned char lead = ReadByte();
  if (m_encoding != kEncodingUtf8 || lead < 0x80) return lead;
  // The leading one bits of the lead byte give the length of the sequence: 0xE2 is 11100010, so
  // three bytes. A lone continuation byte such as 0x80 counts one and falls through to the end.
  int ones = 0;
  while (ones < 8 && (lead & (0x80 >> ones)) != 0) ++ones;
  if (ones == 2) {
    const unsigned char b1 = ReadByte();
    return static_cast<char16_t>(((lead & 0x1F) << 6) | (b1 & 0x3F));
  }
  if (ones == 3) {
    const unsigned char b1 = ReadByte();
    const unsigned char b2 = ReadByte();
    // The cast to 16 bits drops the marker bits of the lead: E2 82 AC gives 0x2000, 0x0080 and
    // 0x002C, together U+20AC.
    return static_cast<char16_t>((lead << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
  }
  if (ones == 4) {
    // A character outside the Basic Multilingual Plane: a surrogate pair, the low half kept
    // for the next call.
    const unsigned char b1 = ReadByte();
    const unsigned char b2 = ReadByte();
    const unsigned char b3 = ReadByte();
    const char32_t cp = (char32_t(lead & 0x07) << 18) | (char32_t(b1 & 0x3F) << 12) |
                        (char32_t(b2 & 0x3F) << 6) | char32_t(b3 & 0x3F);
    // Four bytes can hold values up to 0x1FFFFF. Those that cannot form a surrogate pair become
    // one replacement character, with all four bytes consumed.
    if (cp < 0x10000 || cp > 0x10FFFF) return 0xFFFD;
    m_pendingUnit = qs::platform::LowSurrogateOf(cp);
    return qs::platform::HighSurrogateOf(cp);
  }
  return 0xFFFD;  // a lone continuation byte or a lead of five bytes or more
}

// False means that no line was left, and line is untouched. An empty line returns true.
bool CTextFileRead::ReadLineBytes(std::string& line) {
  if (m_endOfFile || !IsOpen()) return false;
  ReadOneLine(
      line, m_firstLine, m_endOfFile, [this] { return static_cast<char>(ReadByte()); },
      m_pushedUnit, m_pushedBack);
  return true;
}

bool CTextFileRead::ReadLineUnits(CStringW& line) {
  if (m_endOfFile || !IsOpen()) return false;
  ReadOneLine(
      line, m_firstLine, m_endOfFile, [this] { return ReadChar(); }, m_pushedUnit, m_pushedBack);
  return true;
}

// Lines of a code page file are passed on as their raw bytes; other encodings are decoded first
// and then converted to the code page.
bool CTextFileRead::ReadLine(CString& line) {
  if (m_encoding == kEncodingCodePage) return ReadLineBytes(line);
  CStringW units;
  if (!ReadLineUnits(units)) return false;
  line = WideToCodePage(units, m_codePage, m_defaultChar, &m_dataLost);
  return true;
}

bool CTextFileRead::ReadLineW(CStringW& line) {
  if (m_encoding != kEncodingCodePage) return ReadLineUnits(line);
  std::string bytes;
  if (!ReadLineBytes(bytes)) return false;
  line = CodePageToWide(bytes, m_codePage);
  return true;
}

bool CTextFileRead::ReadAll(CString& text, const CString& separator) {
  if (!IsOpen()) return false;
  return ReadAllLines(text, separator, m_endOfFile,
                      [this](CString& line) { return ReadLine(line); });
}

bool CTextFileRead::ReadAllW(CStringW& text, const CStringW& separator) {
  if (!IsOpen()) return false;
  return ReadAllLines(text, separator, m_endOfFile,
                      [this](CStringW& line) { return ReadLineW(line); });
}

// The text is emptied even when the open fails, and its line ends all come out as CR LF. A read
// error is thrown, not returned.
bool ReadTextFileW(const CStringW& path, CStringW& text) {
  text.clear();
  CTextFileRead file;
  if (!file.Open(path)) return false;
  file.ReadAllW(text, u"\r\n");
  return true;
}
