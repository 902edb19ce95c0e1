// The cross-reference streams of a file, checked before qpdf reads it
// (cos/CrossReferenceStreams.h). The way through the file is qpdf's own: the last startxref
// within the file's last 1054 bytes, offsets counted from the header, and at each offset a
// table ("xref", its trailer's /XRefStm and /Prev) or a stream of /Type /XRef (its /Prev).
#include "cos/CrossReferenceStreams.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>

#include <qpdf/FileInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFTokenizer.hh>

#include "cos/BoundedSink.h"
#include "cos/StreamLimits.h"
#include "runtime/HostImpl.h"

namespace qs::host::cos {
namespace {

// What a cross-reference stream may decode to past what its entries take: qpdf reads data
// longer than its entries (with a warning), and writers have been seen to leave a few bytes.
constexpr std::uint64_t kCrossReferenceSlack = 1u << 20;

// The file as qpdf reads it: offsets count from the header ("%PDF-"), which may stand after
// some bytes of something else.
class OffsetFromHeader final : public InputSource {
 public:
  OffsetFromHeader(std::shared_ptr<InputSource> file, qpdf_offset_t header)
      : file_(std::move(file)), header_(header) {}
  qpdf_offset_t findAndSkipNextEOL() override { return file_->findAndSkipNextEOL() - header_; }
  std::string const& getName() const override { return file_->getName(); }
  qpdf_offset_t tell() override { return file_->tell() - header_; }
  void seek(qpdf_offset_t offset, int whence) override {
    file_->seek(whence == SEEK_SET ? offset + header_ : offset, whence);
  }
  void rewind() override { seek(0, SEEK_SET); }
  size_t read(char* buffer, size_t length) override {
    last_offset = tell();
    return file_->read(buffer, length);
  }
  void unreadCh(char ch) override { file_->unreadCh(ch); }

 private:
  std::shared_ptr<InputSource> file_;
  qpdf_offset_t header_;
};

bool IsPdfSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Whether `value`, or anything within it, is a reference to another object.
bool HoldsReference(QPDFObjectHandle value) {
  if (value.isIndirect()) return true;
  if (value.isArray()) {
    for (QPDFObjectHandle item : value.aitems())
      if (HoldsReference(item)) return true;
  } else if (value.isDictionary()) {
    for (auto& [key, item] : value.ditems())
      if (HoldsReference(item)) return true;
  }
  return false;
}

// A direct integer of a dictionary: its value in `out`, or false.
bool DirectInteger(QPDFObjectHandle dict, const char* key, long long& out) {
  QPDFObjectHandle value = dict.getKey(key);
  if (value.isIndirect() || !value.isInteger()) return false;
  out = value.getIntValue();
  return true;
}

class CrossReferenceWalk {
 public:
  CrossReferenceWalk(const std::string& path, std::string file) : file_(std::move(file)) {
    source_ = std::make_shared<FileInputSource>(path.c_str());
    scratch_.setSuppressWarnings(true);
    scratch_.emptyPDF();
  }

  void Run() {
    source_->seek(0, SEEK_END);
    const qpdf_offset_t end = source_->tell();
    // qpdf finds the header within the first 1024 bytes and the startxref within the last
    // 1054; a file without them is rebuilt from its objects, which reads no such stream.
    const std::string head = ReadAt(*source_, 0, 1024);
    const size_t header = head.find("%PDF-");
    if (header == std::string::npos) return;
    in_ = std::make_shared<OffsetFromHeader>(source_, static_cast<qpdf_offset_t>(header));
    end_ = end - static_cast<qpdf_offset_t>(header);
    qpdf_offset_t offset = 0;
    if (!FindStartXref(end, offset)) return;
    std::set<qpdf_offset_t> seen;
    while (offset > 0 && offset < end_ && seen.insert(offset).second) {
      if (!Section(offset, offset)) return;
    }
  }

 private:
  static std::string ReadAt(InputSource& in, qpdf_offset_t at, size_t length) {
    std::string bytes(length, '\0');
    in.seek(at, SEEK_SET);
    bytes.resize(in.read(bytes.data(), length));
    return bytes;
  }

  // The offset after the last "startxref" of the file's last 1054 bytes that a number
  // follows (as qpdf reads it, from the header).
  bool FindStartXref(qpdf_offset_t fileEnd, qpdf_offset_t& offset) {
    const qpdf_offset_t from = std::max<qpdf_offset_t>(0, fileEnd - 1054);
    const std::string tail = ReadAt(*source_, from, static_cast<size_t>(fileEnd - from));
    for (size_t at = tail.rfind("startxref"); at != std::string::npos;
         at = at == 0 ? std::string::npos : tail.rfind("startxref", at - 1)) {
      size_t digits = at + 9;
      while (digits < tail.size() && IsPdfSpace(tail[digits])) ++digits;
      size_t stop = digits;
      while (stop < tail.size() && tail[stop] >= '0' && tail[stop] <= '9') ++stop;
      if (stop == digits || stop - digits > 18) continue;
      offset = std::stoll(tail.substr(digits, stop - digits));
      return true;
    }
    return false;
  }

  QPDFTokenizer::Token Token() { return tokenizer_.readToken(in_, file_, true, 100); }

  // The section at `offset` (a table or a stream): checks the stream it is or names; `next`
  // is its /Prev (0: none). False when nothing more can be followed.
  bool Section(qpdf_offset_t offset, qpdf_offset_t& next) {
    next = 0;
    in_->seek(offset, SEEK_SET);
    char c = ' ';
    while (in_->read(&c, 1) == 1 && IsPdfSpace(c)) {
    }
    char rest[5] = {};
    const size_t got = in_->read(rest, 4);
    if (c == 'x' && got == 4 && std::memcmp(rest, "ref", 3) == 0 && IsPdfSpace(rest[3])) {
      QPDFObjectHandle trailer = Trailer(in_->tell());
      if (!trailer.isDictionary()) return false;
      long long at = 0;
      if (DirectInteger(trailer, "/XRefStm", at)) {
        qpdf_offset_t ignored = 0;
        Stream(at, ignored);
      }
      long long prev = 0;
      if (DirectInteger(trailer, "/Prev", prev)) next = prev;
      return true;
    }
    return Stream(offset, next);
  }

  // The trailer dictionary after the table that goes on from `from`.
  QPDFObjectHandle Trailer(qpdf_offset_t from) {
    // The table's rows are 20 bytes each; "trailer" ends them.
    constexpr size_t kPiece = 1 << 16;
    for (qpdf_offset_t at = from; at < end_; at += kPiece - 16) {
      const std::string piece = ReadAt(*in_, at, kPiece);
      const size_t found = piece.find("trailer");
      if (found == std::string::npos) {
        if (piece.size() < kPiece) break;
        continue;
      }
      in_->seek(at + static_cast<qpdf_offset_t>(found) + 7, SEEK_SET);
      return Parse("trailer");
    }
    return QPDFObjectHandle();
  }

  QPDFObjectHandle Parse(const std::string& what) {
    try {
      bool empty = false;
      return QPDFObjectHandle::parse(in_, file_ + " " + what, tokenizer_, empty, nullptr,
                                     &scratch_);
    } catch (const std::exception&) {
      RethrowIfFatal();
      return QPDFObjectHandle();
    }
  }

  // The stream object at `offset` when it is a cross-reference stream: decodes it no
  // further than it may (raises past that); `next` is its /Prev. False when it is none.
  bool Stream(qpdf_offset_t offset, qpdf_offset_t& next) {
    next = 0;
    if (offset <= 0 || offset >= end_) return false;
    in_->seek(offset, SEEK_SET);
    const QPDFTokenizer::Token number = Token();
    const QPDFTokenizer::Token generation = Token();
    if (!number.isInteger() || !generation.isInteger() || !Token().isWord("obj")) return false;
    const std::string name = "cross-reference stream " + number.getValue();
    QPDFObjectHandle dict = Parse(name);
    if (!dict.isDictionary() || !Token().isWord("stream")) return false;
    // qpdf reads a section only from a stream of /Type /XRef (an indirect /Type it could
    // look up: taken for one).
    QPDFObjectHandle type = dict.getKey("/Type");
    if (!type.isIndirect() && !type.isNameAndEquals("/XRef")) return false;
    if (HoldsReference(dict.getKey("/Filter")) || HoldsReference(dict.getKey("/DecodeParms")))
      Raise(kPDErrDamaged, file_ + ": " + name +
                               " names its filters indirectly, which a cross-reference stream "
                               "may not");
    const std::string data = Data(dict, name);
    QPDFObjectHandle stream = scratch_.newStream();
    stream.replaceStreamData(data, dict.getKey("/Filter"), dict.getKey("/DecodeParms"));
    std::uint64_t entries = 0;
    const bool declared = DeclaredBytes(dict, entries);
    const std::uint64_t most =
        declared ? std::min(budget_, entries + kCrossReferenceSlack) : budget_;
    const std::uint64_t decoded = DecodedCount(stream, most, qpdf_dl_specialized);
    if (decoded > most) {
      if (most < budget_)
        Raise(kPDErrDamaged, file_ + ": " + name + " decodes to more than " + LimitText(most) +
                                 " (its entries take " + LimitText(entries) + ")");
      Raise(kPDErrDamaged, file_ + ": " + name + " decodes to more than " +
                               LimitText(kCrossReferenceStreamLimit) +
                               (budget_ < kCrossReferenceStreamLimit
                                    ? " with the file's other cross-reference streams"
                                    : ""));
    }
    budget_ -= decoded;
    long long prev = 0;
    if (DirectInteger(dict, "/Prev", prev)) next = prev;
    return true;
  }

  // The stored data of the stream whose "stream" keyword was just read, as qpdf finds it:
  // from the end of that line, its /Length when "endstream" follows there, else up to the
  // next "endstream".
  std::string Data(QPDFObjectHandle dict, const std::string& name) {
    char c = 0;
    while (in_->read(&c, 1) == 1) {
      if (c == '\n') break;
      if (c == '\r') {
        if (in_->read(&c, 1) == 1 && c != '\n') in_->unreadCh(c);
        break;
      }
      if (!IsPdfSpace(c)) {
        in_->unreadCh(c);
        break;
      }
    }
    const qpdf_offset_t start = in_->tell();
    long long length = -1;
    if (DirectInteger(dict, "/Length", length) && length >= 0 && length <= end_ - start) {
      in_->seek(start + length, SEEK_SET);
      if (!Token().isWord("endstream")) length = -1;
    }
    if (length < 0) {
      length = end_ - start;
      constexpr size_t kPiece = 1 << 16;
      for (qpdf_offset_t at = start; at < end_; at += kPiece - 16) {
        const std::string piece = ReadAt(*in_, at, kPiece);
        const size_t found = piece.find("endstream");
        if (found != std::string::npos) {
          length = at + static_cast<qpdf_offset_t>(found) - start;
          break;
        }
        if (piece.size() < kPiece) break;
      }
    }
    if (static_cast<std::uint64_t>(length) > budget_)
      Raise(kPDErrDamaged,
            file_ + ": " + name + " holds more than " + LimitText(kCrossReferenceStreamLimit));
    return ReadAt(*in_, start, static_cast<size_t>(length));
  }

  // The bytes the stream's entries take: the sum of /W's widths times the entries of /Index
  // (or /Size), when the stream gives them plainly.
  static bool DeclaredBytes(QPDFObjectHandle dict, std::uint64_t& bytes) {
    QPDFObjectHandle widths = dict.getKey("/W");
    if (widths.isIndirect() || !widths.isArray() || widths.getArrayNItems() < 3) return false;
    std::uint64_t row = 0;
    for (int k = 0; k < 3; ++k) {
      QPDFObjectHandle w = widths.getArrayItem(k);
      if (w.isIndirect() || !w.isInteger() || w.getIntValue() < 0 || w.getIntValue() > 8)
        return false;
      row += static_cast<std::uint64_t>(w.getIntValue());
    }
    std::uint64_t count = 0;
    QPDFObjectHandle index = dict.getKey("/Index");
    if (!index.isIndirect() && index.isNull()) {
      long long size = 0;
      if (!DirectInteger(dict, "/Size", size) || size < 0) return false;
      count = static_cast<std::uint64_t>(size);
    } else {
      if (index.isIndirect() || !index.isArray() || index.getArrayNItems() % 2 != 0) return false;
      for (int k = 1; k < index.getArrayNItems(); k += 2) {
        QPDFObjectHandle n = index.getArrayItem(k);
        if (n.isIndirect() || !n.isInteger() || n.getIntValue() < 0) return false;
        count += static_cast<std::uint64_t>(n.getIntValue());
        if (count > (1ull << 40)) return false;
      }
    }
    if (count > (1ull << 40)) return false;
    bytes = row * count;
    return true;
  }

  const std::string file_;
  std::shared_ptr<InputSource> source_;
  std::shared_ptr<InputSource> in_;
  qpdf_offset_t end_ = 0;
  QPDF scratch_;
  QPDFTokenizer tokenizer_;
  std::uint64_t budget_ = kCrossReferenceStreamLimit;
};

}  // namespace

void CheckCrossReferenceStreams(const std::string& path, const std::string& file) {
  CrossReferenceWalk(path, file).Run();
}

}  // namespace qs::host::cos
