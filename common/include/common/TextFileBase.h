#pragma once
// Text files with byte-order marks: the shared buffer, encoding and writing primitives of the
// reader (CTextFileRead) and the writer (CTextFileWrite), and the exception both throw when
// the operating system fails a read or a write.
//
// Encodings: 0 the object's code page (one byte per byte, no mark), 1 UTF-16 big-endian
// (FE FF), 2 UTF-16 little-endian (FF FE), 3 UTF-8 (EF BB BF).

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include <common/CodePage.h>
#include <common/ReplacementFile.h>
#include <platform/Strings.h>

// Thrown by value when a read or a write of a text file fails; carries the system error
// number (errno) of the failure.
class CTextFileException : public std::exception {
 public:
  explicit CTextFileException(std::uint32_t error) : m_error(error) {}
  std::uint32_t GetError() const { return m_error; }
  const char* what() const noexcept override;

 private:
  std::uint32_t m_error;
};

class CTextFileBase {
 public:
  enum : int {
    kEncodingCodePage = 0,
    kEncodingUtf16BE = 1,
    kEncodingUtf16LE = 2,
    kEncodingUtf8 = 3,
  };
  static constexpr int kBufferSize = 1024;

  CTextFileBase();
  virtual ~CTextFileBase();
  CTextFileBase(const CTextFileBase&) = delete;
  CTextFileBase& operator=(const CTextFileBase&) = delete;

  // Closes the file when one is open; nothing otherwise.
  virtual void Close();

  bool IsOpen() const { return m_file.IsOpen(); }
  int GetEncoding() const { return m_encoding; }
  std::uint32_t GetCodePage() const { return m_codePage; }
  void SetCodePage(std::uint32_t codePage) { m_codePage = codePage; }
  // The byte written for a character the code page cannot hold; 0 lets the system choose.
  void SetDefaultChar(char c) { m_defaultChar = c; }
  bool IsDataLost() const { return m_dataLost; }
  void ResetDataLost() { m_dataLost = false; }

  // The file's size in bytes (low 32 bits); 0 when no file is open.
  std::uint32_t GetFileSize() const;
  // The system's current byte offset of the file (buffered bytes not counted); 0 when it
  // cannot be read.
  std::uint64_t GetPosition() const;
  // Moves to a byte offset from the start and empties the buffer (a writer's caller flushes
  // first). True when the move succeeded.
  bool Seek(std::int64_t offset);
  // Moves the file pointer by SEEK_SET, SEEK_CUR or SEEK_END (0, 1, 2); the buffer is not
  // touched. True unless the move failed.
  bool SeekTo(std::int64_t offset, int moveMethod);

  // Writing primitives. A failed write closes the file (a replaced file keeps its old
  // content) and throws CTextFileException.
  void WriteByte(unsigned char byte);
  void Flush();
  void WriteBytes(const char* text);
  // One UTF-16 unit in the encoding. In UTF-8 a surrogate pair, written unit by unit,
  // becomes one four-byte sequence; a lone surrogate keeps its three-byte form.
  void WriteChar(char16_t unit);
  void WriteLineEnd();
  // Encoding 0: the bytes as they are; otherwise the code-page text as UTF-16 units.
  void WriteText(const char* text);
  void WriteText(const std::string& text);
  // Exactly `count` units, NUL units included (encoding 0: converted to the code page).
  void WriteUnits(const char16_t* units, std::size_t count);

 protected:
  // Closes the handle. With `commit` a replacement file is renamed over its target (a failure
  // throws CTextFileException); without, a replacement file is removed.
  void CloseFile(bool commit);
  void EmptyBuffer() { m_position = -1; }
  // The buffer alone: PutByte adds a byte (flushing a full buffer first), FlushBuffer writes
  // the buffered bytes. The public writers first write a held high surrogate.
  void PutByte(unsigned char byte);
  void FlushBuffer();
  void WriteWide(std::u16string_view text);
  void EmitUnit(char16_t unit);
  void FlushPendingUnit();
  // Closes the file, removing an unfinished replacement, and throws.
  [[noreturn]] void FailWrite(int error);

  int m_encoding = kEncodingCodePage;
  CReplacementFile m_file;
  bool m_endOfFile = false;
  unsigned char m_buffer[kBufferSize] = {};
  int m_position = -1;
  int m_byteCount = 0;
  char m_defaultChar = 0;
  bool m_dataLost = false;
  std::uint32_t m_codePage = kCodePageAnsi;
  // Reading: the low half of a surrogate pair decoded from a four-byte UTF-8 sequence.
  // Writing: a high surrogate waiting for its low half.
  char16_t m_pendingUnit = 0;
};
