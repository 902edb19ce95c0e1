// Decoding a stream no further than a limit (cos/BoundedSink.h).
#include "cos/BoundedSink.h"

#include <algorithm>
#include <vector>

#include "runtime/HostImpl.h"

namespace qs::host::cos {

BoundedSink::BoundedSink(std::string* keep, std::uint64_t limit, Past past)
    : Pipeline("bounded stream data", nullptr), keep_(keep), limit_(limit), past_(past) {}

void BoundedSink::write(unsigned char const* data, size_t length) {
  if (passed_ || length == 0) return;
  const std::uint64_t room = limit_ - std::min(count_, limit_);
  if (length > room || (past_ == kCut && length == room)) {
    const size_t kept = past_ == kCut ? static_cast<size_t>(room) : 0;
    if (keep_ != nullptr && kept > 0) keep_->append(reinterpret_cast<const char*>(data), kept);
    count_ += kept;
    passed_ = true;
    // Stops the decoder, which catches it.
    throw StreamTooLarge(limit_);
  }
  if (keep_ != nullptr) keep_->append(reinterpret_cast<const char*>(data), length);
  count_ += length;
}

namespace {

// Pipes the stream's decoded data into `sink`; false when its filters cannot be decoded.
bool PipeDecoded(QPDFObjectHandle& stream, BoundedSink& sink, qpdf_stream_decode_level_e level) {
  bool filtered = false;
  try {
    stream.pipeStreamData(&sink, &filtered, 0, level, false, false);
  } catch (const StreamTooLarge&) {
    // Thrown through a decoder that did not catch it; Passed() tells.
  }
  return filtered || sink.Passed();
}

}  // namespace

void AppendDecodedBounded(QPDFObjectHandle stream, std::string& data, std::uint64_t limit,
                          qpdf_stream_decode_level_e level) {
  const std::uint64_t before = data.size();
  BoundedSink sink(&data, limit - std::min(before, limit));
  const bool filtered = PipeDecoded(stream, sink, level);
  if (sink.Passed() || before > limit) {
    data.resize(static_cast<size_t>(before));
    throw StreamTooLarge(limit);
  }
  if (!filtered) {
    data.resize(static_cast<size_t>(before));
    throw std::runtime_error("the stream's filters cannot be decoded");
  }
}

std::string DecodeBounded(QPDFObjectHandle stream, std::uint64_t limit,
                          qpdf_stream_decode_level_e level) {
  std::string data;
  AppendDecodedBounded(stream, data, limit, level);
  return data;
}

std::string DecodePrefix(QPDFObjectHandle stream, std::uint64_t most,
                         qpdf_stream_decode_level_e level) {
  std::string data;
  BoundedSink sink(&data, most, BoundedSink::kCut);
  if (!PipeDecoded(stream, sink, level))
    throw std::runtime_error("the stream's filters cannot be decoded");
  return data;
}

namespace {

// The most the stream's filters can make of each byte they read, at most `enough`; `enough`
// when a filter can make any amount (or is not known).
std::uint64_t MostGrowth(QPDFObjectHandle stream, std::uint64_t enough) {
  QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
  std::vector<QPDFObjectHandle> filters;
  if (filter.isArray()) {
    filters = filter.getArrayAsVector();
  } else if (!filter.isNull()) {
    filters.push_back(filter);
  }
  std::uint64_t growth = 1;
  for (QPDFObjectHandle f : filters) {
    if (!f.isName()) return enough;
    const std::string name = f.getName();
    std::uint64_t most = enough;
    if (name == "/FlateDecode" || name == "/Fl") most = 1100;  // zlib's is 1032
    if (name == "/RunLengthDecode" || name == "/RL") most = 64;
    if (name == "/ASCII85Decode" || name == "/A85") most = 4;
    if (name == "/ASCIIHexDecode" || name == "/AHx") most = 1;
    if (most >= enough || growth > enough / most) return enough;
    growth *= most;
  }
  return growth;
}

}  // namespace

std::uint64_t DecodedCount(QPDFObjectHandle stream, std::uint64_t limit,
                           qpdf_stream_decode_level_e level) {
  BoundedSink sink(nullptr, limit);
  PipeDecoded(stream, sink, level);
  return sink.Passed() ? limit + 1 : sink.Count();
}

bool DecodesPast(QPDFObjectHandle stream, std::uint64_t limit, qpdf_stream_decode_level_e level) {
  // Within the limit by the stored data's size alone: nothing to decode. 64 kB more for what
  // a filter makes of its last few bytes.
  constexpr std::uint64_t kSlack = 64u << 10;
  const std::uint64_t growth = MostGrowth(stream, limit + 1);
  if (growth <= limit && limit > kSlack) {
    BoundedSink raw(nullptr, (limit - kSlack) / growth);
    PipeDecoded(stream, raw, qpdf_dl_none);
    if (!raw.Passed()) return false;
  }
  return DecodedCount(stream, limit, level) > limit;
}

}  // namespace qs::host::cos
