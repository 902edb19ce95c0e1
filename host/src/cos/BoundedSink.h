#pragma once
// Decoding a stream no further than a limit: the sink stops its decoder as soon as the data
// passes the limit, so that a stream whose filters make gigabytes of a few kilobytes is never
// inflated past it.

#include <cstdint>
#include <stdexcept>
#include <string>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "cos/StreamLimits.h"

namespace qs::host::cos {

// A stream's data decodes to more than its limit allows.
class StreamTooLarge : public std::runtime_error {
 public:
  explicit StreamTooLarge(std::uint64_t limit)
      : std::runtime_error("the data decodes to more than " + LimitText(limit)), limit_(limit) {}
  std::uint64_t Limit() const { return limit_; }

 private:
  std::uint64_t limit_;
};

// Keeps (or only counts) at most `limit` bytes. With kRaise, a write past the limit throws and
// Passed() tells so afterwards (qpdf's decoders catch what a pipeline throws and report the
// stream as damaged, so the caller asks Passed() once the decoding returns). With kCut, it keeps
// the first `limit` bytes and stops the decoding the same way: the data is cut, not refused.
class BoundedSink : public Pipeline {
 public:
  enum Past { kRaise, kCut };
  // `keep` receives the data; null counts it only.
  BoundedSink(std::string* keep, std::uint64_t limit, Past past = kRaise);
  void write(unsigned char const* data, size_t length) override;
  void finish() override {}
  // Whether the data went past the limit (kRaise) or reached it (kCut).
  bool Passed() const { return passed_; }
  std::uint64_t Count() const { return count_; }

 private:
  std::string* keep_;
  std::uint64_t limit_;
  Past past_;
  std::uint64_t count_ = 0;
  bool passed_ = false;
};

// The stream's data decoded as getStreamData decodes it (damaged data gives what could be
// decoded), but never past `limit`: raises StreamTooLarge there, and std::runtime_error when
// the stream's filters cannot be decoded.
std::string DecodeBounded(QPDFObjectHandle stream, std::uint64_t limit,
                          qpdf_stream_decode_level_e level = qpdf_dl_generalized);

// Appends the stream's decoded data to `data` while `data` stays within `limit` (which counts
// what `data` held before); raises as DecodeBounded.
void AppendDecodedBounded(QPDFObjectHandle stream, std::string& data, std::uint64_t limit,
                          qpdf_stream_decode_level_e level = qpdf_dl_generalized);

// The first `most` bytes of the stream's decoded data (all of it when it holds less); the
// decoder stops there. Raises std::runtime_error when the filters cannot be decoded.
std::string DecodePrefix(QPDFObjectHandle stream, std::uint64_t most,
                         qpdf_stream_decode_level_e level = qpdf_dl_generalized);

// How many bytes the stream's data decodes to, counting (and keeping nothing) no further than
// `limit` + 1: more than `limit` tells that it passes. Data that cannot be decoded counts as
// what could be decoded of it.
std::uint64_t DecodedCount(QPDFObjectHandle stream, std::uint64_t limit,
                           qpdf_stream_decode_level_e level = qpdf_dl_generalized);

// Whether the stream's decoded data passes `limit`. A stream whose filters cannot make more
// than `limit` of the data it holds (none, or one /FlateDecode over a little data) is not
// decoded.
bool DecodesPast(QPDFObjectHandle stream, std::uint64_t limit,
                 qpdf_stream_decode_level_e level = qpdf_dl_generalized);

}  // namespace qs::host::cos
