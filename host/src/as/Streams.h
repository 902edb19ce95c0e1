#pragma once
// Host streams: sequential byte streams over files and memory.

#include <cstdint>
#include <memory>
#include <string>

#include <host/HostTypes.h>

struct ASFileRec;

struct ASStmRec {
  virtual ~ASStmRec() = default;
  // The file the stream reads or writes; null for a stream over memory.
  virtual const ASFileRec* File() const { return nullptr; }
  // Reads up to `count` bytes; fewer only at the end of the data. Raises on a read error.
  virtual size_t Read(char* buffer, size_t count);
  // Writes all `count` bytes or raises.
  virtual void Write(const char* buffer, size_t count);
  // Finishes the stream (flushes what is buffered); raises when that fails.
  virtual void Close() {}
};

namespace qs::host {

// A read stream over a copy of the given bytes.
ASStm NewMemoryReadStream(std::string data);
// A write stream that appends to `sink`, which must outlive the stream.
ASStm NewStringWriteStream(std::string& sink);

// Reads the rest of a stream, or `limit` + 1 bytes of it when it holds more than `limit`.
std::string ReadAll(ASStm stream, size_t limit = SIZE_MAX - 1);

}  // namespace qs::host
