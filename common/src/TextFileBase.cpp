/*
 * Turns text into the bytes of the file's encoding and gathers them in a buffer for the
 * descriptor. Wide text passes through WriteWide, then WriteChar, then PutByte, and FlushBuffer
 * empties the buffer to the file; code page text is converted in one piece instead. In UTF-8 a
 * high surrogate waits in m_pendingUnit for its partner, so the raw byte writers flush it first to
 * keep the order. Closing drops whatever is still buffered, so a writer has to call Flush before
 * it commits.
 */
#include <common/TextFileBase.h>

#include <sys/stat.h>
#include <unistd.h>

#include <platform/Unicode.h>
#include <cerrno>
#include <cstring>

namespace {

using qs::platform::IsHighSurrogate;
using qs::platform::IsLowSurrogate;

}  // namespace

const char* CTextFileException::what() const noexcept { return "text file read or write failed"; }

CTextFileBase::CTextFileBase() = default;

CTextFileBase::~CTextFileBase() { CTextFileBase::Close(); }

void CTextFileBase::Close() { CloseFile(false); }

// Buffered bytes are dropped here, not written. With commit set, a failure is thrown with its
// errno value; without it the file is discarded and nothing is reported.
void CTextFileBase::CloseFile(bool commit) {
  EmptyBuffer();
  m_pendingUnit = 0;
  if (!commit) {
    m_file.Discard();
    return;
  }
  if (!m_file.Commit()) throw CTextFileException(static_cast<std::uint32_t>(errno));
}

// Counts what has reached the file, not what is still buffered. A closed file and a failed fstat
// both give 0, the same as an empty file.
std::uint32_t CTextFileBase::GetFileSize() const {
  struct stat st;
  if (!IsOpen() || fstat(m_file.Fd(), &st) != 0) return 0;
  return static_cast<std::uint32_t>(st.st_size);
}

// This is the descriptor's offset: ahead of the last byte handed out while a block is being read,
// and behind the last byte put while output is buffered.
std::uint64_t CTextFileBase::GetPosition() const {
  if (!IsOpen()) return 0;
  const off_t offset = lseek(m_file.Fd(), 0, SEEK_CUR);
  return offset < 0 ? 0 : static_cast<std::uint64_t>(offset);
}

// Unwritten output is dropped, so a writer flushes first. A reader has to lose its block too, or
// it would go on with bytes from the old place.
bool CTextFileBase::Seek(std::int64_t offset) {
  EmptyBuffer();
  m_pendingUnit = 0;
  return IsOpen() && lseek(m_file.Fd(), offset, SEEK_SET) >= 0;
}

bool CTextFileBase::SeekTo(std::int64_t offset, int moveMethod) {
  return IsOpen() && lseek(m_file.Fd(), offset, moveMethod) >= 0;
}

// Does not return. The error comes in as an argument because Discard may change errno before the
// exception is built.
void CTextFileBase::FailWrite(int error) {
  m_file.Discard();
  EmptyBuffer();
  m_pendingUnit = 0;
  throw CTextFileException(static_cast<std::uint32_t>(error));
}

void CTextFileBase::PutByte(unsigned char byte) {
  // m_position is the index of the last byte held, so the next byte goes to m_position + 1 and
  // must stay below kBufferSize.
  if (m_position + 1 >= kBufferSize) FlushBuffer();
  m_buffer[++m_position] = byte;
}

void CTextFileBase::FlushBuffer() {
  if (!IsOpen()) {
    EmptyBuffer();
    return;
  }
  const size_t count = static_cast<size_t>(m_position + 1);
  // write may take fewer bytes than offered, so the loop goes on from where it stopped; a call
  // interrupted by a signal is repeated.
  for (size_t done = 0; done < count;) {
    const ssize_t put = write(m_file.Fd(), m_buffer + done, count - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      FailWrite(errno);
    }
    done += static_cast<size_t>(put);
  }
  EmptyBuffer();
}

void CTextFileBase::WriteByte(unsigned char byte) {
  FlushPendingUnit();
  PutByte(byte);
}

void CTextFileBase::Flush() {
  FlushPendingUnit();
  FlushBuffer();
}

// The bytes go out as they are in every encoding, up to the terminating zero.
void CTextFileBase::WriteBytes(const char* text) {
  if (text == nullptr) return;
  FlushPendingUnit();
  for (; *text != 0; ++text) PutByte(static_cast<unsigned char>(*text));
}

// Writes a high surrogate that found no partner as a three-byte sequence of its own: 0xD83D
// becomes ED A0 BD.
void CTextFileBase::FlushPendingUnit() {
  if (m_pendingUnit == 0) return;
  const char16_t unit = m_pendingUnit;
  m_pendingUnit = 0;
  EmitUnit(unit);
}

// Encodes one unit in one to three bytes: U+00E9 gives C3 A9 and U+20AC gives E2 82 AC.
void CTextFileBase::EmitUnit(char16_t unit) {
  if (unit < 0x80) {
    PutByte(static_cast<unsigned char>(unit));
  } else if (unit < 0x800) {
    PutByte(static_cast<unsigned char>(0xC0 | (unit >> 6)));
    PutByte(static_cast<unsigned char>(0x80 | (unit & 0x3F)));
  } else {
    PutByte(static_cast<unsigned char>(0xE0 | (unit >> 12)));
    PutByte(static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F)));
    PutByte(static_cast<unsigned char>(0x80 | (unit & 0x3F)));
  }
}

void CTextFileBase::WriteChar(char16_t unit) {
  if (m_encoding == kEncodingUtf16BE) {
    PutByte(static_cast<unsigned char>(unit >> 8));
    PutByte(static_cast<unsigned char>(unit & 0xFF));
    return;
  }
  if (m_encoding == kEncodingUtf16LE) {
    PutByte(static_cast<unsigned char>(unit & 0xFF));
    PutByte(static_cast<unsigned char>(unit >> 8));
    return;
  }
  // UTF-8: a surrogate pair becomes one four-byte sequence.
  if (m_pendingUnit != 0) {
    if (IsLowSurrogate(unit)) {
      // For example D83D DE00 combine to U+1F600, written as F0 9F 98 80.
      const char32_t cp = qs::platform::CombineSurrogates(m_pendingUnit, unit);
      m_pendingUnit = 0;
      PutByte(static_cast<unsigned char>(0xF0 | (cp >> 18)));
      PutByte(static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F)));
      PutByte(static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)));
      PutByte(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
      return;
    }
    // The held unit has no partner and goes out first; the current unit is then judged afresh and
    // may itself be a high surrogate.
    FlushPendingUnit();
  }
  if (IsHighSurrogate(unit)) {
    m_pendingUnit = unit;
    return;
  }
  EmitUnit(unit);
}

void CTextFileBase::WriteLineEnd() {
  if (m_encoding == kEncodingCodePage) {
    FlushPendingUnit();
    PutByte('\r');
    PutByte('\n');
  } else {
    WriteChar(u'\r');
    WriteChar(u'\n');
  }
}

void CTextFileBase::WriteText(const char* text) {
  if (text == nullptr) return;
  WriteText(std::string(text));
}

// For a code page file the bytes are taken to be in that code page already and are copied
// unconverted.
void CTextFileBase::WriteText(const std::string& text) {
  if (m_encoding == kEncodingCodePage) {
    FlushPendingUnit();
    for (const char c : text) PutByte(static_cast<unsigned char>(c));
  } else {
    WriteWide(CodePageToWide(text, m_codePage));
  }
}

void CTextFileBase::WriteUnits(const char16_t* units, std::size_t count) {
  if (units == nullptr) return;
  WriteWide(std::u16string_view(units, count));
}

void CTextFileBase::WriteWide(std::u16string_view text) {
  if (m_encoding == kEncodingCodePage) {
    // Converted as a whole, since a surrogate pair must reach the converter together; m_dataLost
    // is handed over to record loss.
    const CString bytes = WideToCodePage(text, m_codePage, m_defaultChar, &m_dataLost);
    FlushPendingUnit();
    for (const char c : bytes) PutByte(static_cast<unsigned char>(c));
    return;
  }
  for (const char16_t unit : text) WriteChar(unit);
}
