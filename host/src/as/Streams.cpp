/*
 * Implements streams over memory and the host calls that work on any stream. The calls turn item
 * sizes and counts into bytes and pass them to the virtual Read, Write and Close of the stream. A
 * stream kind overrides only the directions it supports, and the base versions raise for the
 * others. Streams are created with new and freed by ASStmClose.
 */
#include <algorithm>
#include <cstring>

#include "as/Streams.h"
#include "runtime/HostImpl.h"

size_t ASStmRec::Read(char*, size_t) {
  qs::host::Raise(kASErrBadParameter, "the stream is not open for reading");
}

void ASStmRec::Write(const char*, size_t) {
  qs::host::Raise(kASErrBadParameter, "the stream is not open for writing");
}

namespace qs::host {
namespace {

class MemoryReadStream final : public ASStmRec {
 public:
  explicit MemoryReadStream(std::string data) : data_(std::move(data)) {}
  size_t Read(char* buffer, size_t count) override {
    // pos_ never passes the size of the data, so the subtraction cannot wrap; at the end it gives
    // 0.
    const size_t n = std::min(count, data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  std::string data_;
  size_t pos_ = 0;
};

class StringWriteStream final : public ASStmRec {
 public:
  explicit StringWriteStream(std::string& sink) : sink_(sink) {}
  void Write(const char* buffer, size_t count) override { sink_.append(buffer, count); }

 private:
  std::string& sink_;
};

size_t ByteCount(ASInt32 itemSize, ASInt32 itemCount) {
  // Checked before the casts, which would turn a negative value into a huge size.
  if (itemSize < 0 || itemCount < 0)
    Raise(kASErrBadParameter, "negative stream item size or count");
  return static_cast<size_t>(itemSize) * static_cast<size_t>(itemCount);
}

}  // namespace

ASStm NewMemoryReadStream(std::string data) { return new MemoryReadStream(std::move(data)); }

ASStm NewStringWriteStream(std::string& sink) { return new StringWriteStream(sink); }

std::string ReadAll(ASStm stream, size_t limit) {
  std::string data;
  char buffer[65536];
  for (;;) {
    // The one byte beyond the limit lets the caller notice data that is too long: with a limit of
    // 10 and 20 bytes waiting, 11 are returned. The limit must stay below SIZE_MAX, or the
    // addition wraps to 0.
    const size_t wanted = std::min(sizeof buffer, limit + 1 - data.size());
    const size_t n = stream->Read(buffer, wanted);
    data.append(buffer, n);
    if (n < wanted || data.size() > limit) return data;
  }
}

namespace impl {

ASStm ASMemStmRdOpen(const char* data, ASUns32 length) {
  if (data == nullptr && length != 0) Raise(kASErrBadParameter, "ASMemStmRdOpen: no data");
  return NewMemoryReadStream(std::string(data != nullptr ? data : "", length));
}

ASInt32 ASStmRead(char* buffer, ASInt32 itemSize, ASInt32 itemCount, ASStm stream) {
  if (stream == nullptr) Raise(kASErrBadParameter, "ASStmRead: no stream");
  const size_t bytes = ByteCount(itemSize, itemCount);
  // Also keeps an item size of 0 from reaching the division below.
  if (bytes == 0) return 0;
  const size_t read = stream->Read(buffer, bytes);
  // Only whole items count: 10 bytes read as items of 4 give 2, though the last 2 bytes are
  // consumed as well.
  return static_cast<ASInt32>(read / static_cast<size_t>(itemSize));
}

ASInt32 ASStmWrite(const char* buffer, ASInt32 itemSize, ASInt32 itemCount, ASStm stream) {
  if (stream == nullptr) Raise(kASErrBadParameter, "ASStmWrite: no stream");
  const size_t bytes = ByteCount(itemSize, itemCount);
  if (bytes != 0) stream->Write(buffer, bytes);
  return itemCount;
}

ASInt32 ASStmClose(ASStm stream) {
  if (stream == nullptr) return 0;
  // Ownership is taken first, so the stream is freed even when Close raises.
  std::unique_ptr<ASStmRec> owned(stream);
  owned->Close();
  return 0;
}

}  // namespace impl
}  // namespace qs::host
