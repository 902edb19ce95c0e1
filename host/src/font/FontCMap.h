#pragma once
// CMaps: the code space of a composite font's strings, codes to CIDs, and codes to Unicode
// (ToUnicode). Embedded CMaps are parsed from their stream; predefined ones are Identity-H
// and Identity-V, built in, or read at run time from poppler-data's files under
// /usr/share/poppler/cMap/<collection>/<name> (QS_CMAP_DIR overrides the folder), which
// keeps the large tables out of the binary and follows the installed package.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs::host::content {

class CMap {
 public:
  // Parses CMap text; `usecmap` parents are predefined CMaps, looked up by name.
  static std::shared_ptr<const CMap> Parse(const std::string& text, int depth = 0);
  // A predefined CMap by name ("Identity-H", "UniGB-UCS2-H", ...); null when unknown.
  static std::shared_ptr<const CMap> Predefined(const std::string& name, int depth = 0);

  // The length in bytes (1 to 4) of the code that starts at `pos`, from the code space
  // ranges; at least 1 and never past the end of `bytes`.
  int CodeLength(std::string_view bytes, size_t pos) const;
  // The CID of a code of `length` bytes; `found` false (CID 0) when no range maps it.
  uint32_t Cid(uint32_t code, int length, bool& found) const;
  // The Unicode text of a code (bfchar and bfrange entries); false when there is none. An
  // empty text (`<>`) is the code mapped to no character.
  bool Unicode(uint32_t code, int length, std::u16string& out) const;

  int WMode() const { return wmode_; }
  const std::string& Name() const { return name_; }
  bool HasCodeSpace() const { return !codeSpace_.empty(); }
  bool IsIdentity() const { return identity_; }

 private:
  struct Range {
    uint32_t lo = 0;
    uint32_t hi = 0;
    int length = 0;
  };
  struct CidRange {
    Range range;
    uint32_t cid = 0;
  };
  struct UnicodeRange {
    Range range;
    std::u16string base;  // lo maps to base, lo+1 to base with its last unit + 1
    // or one text per code of the range (none where the CMap gives no string)
    std::vector<std::optional<std::u16string>> entries;
  };

  void Inherit(const CMap& parent);
  void AddCodeSpace(const std::string& lo, const std::string& hi);
  void Finish();

  std::string name_;
  int wmode_ = 0;
  bool identity_ = false;
  std::vector<Range> codeSpace_;
  std::vector<CidRange> cids_;  // disjoint, sorted by (length, lo) once finished
  std::vector<UnicodeRange> unicode_;
};

// A byte string as a big-endian code value.
uint32_t CodeValue(std::string_view bytes);
// UTF-16BE bytes as UTF-16 text.
std::u16string FromUtf16BE(std::string_view bytes);

}  // namespace qs::host::content
