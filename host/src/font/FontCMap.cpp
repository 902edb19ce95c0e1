// CMaps: parsed with the content tokenizer, since a CMap is PostScript of the same syntax
// ("<00> <FF> endcodespacerange" reads as one operator with its operands).
#include "font/FontCMap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "cos/ContentTokenizer.h"

namespace qs::host::content {
namespace {

constexpr int kMaxUseCMapDepth = 8;

std::string CMapFolder() {
  if (const char* dir = std::getenv("QS_CMAP_DIR"); dir != nullptr && *dir != '\0') return dir;
  return "/usr/share/poppler/cMap";
}

// The predefined CMap file of a name: poppler-data keeps each collection in its own folder.
std::string ReadPredefined(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
    return {};
  static const char* const kCollections[] = {"Adobe-Japan1", "Adobe-GB1", "Adobe-CNS1",
                                             "Adobe-Korea1", "Adobe-KR",  "Adobe-Japan2"};
  for (const char* collection : kCollections) {
    std::ifstream in(CMapFolder() + "/" + collection + "/" + name, std::ios::binary);
    if (!in) continue;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  return {};
}

// The CID of a cidrange or cidchar entry: an integer from 0 to the top of the CID range.
bool CidValue(QPDFObjectHandle value, uint32_t& cid) {
  if (!value.isInteger()) return false;
  const long long number = value.getIntValue();
  if (number < 0 || number > UINT32_MAX) return false;
  cid = static_cast<uint32_t>(number);
  return true;
}

bool HexCode(QPDFObjectHandle value, uint32_t& code, int& length) {
  if (!value.isString()) return false;
  const std::string bytes = value.getStringValue();
  if (bytes.empty() || bytes.size() > 4) return false;
  code = CodeValue(bytes);
  length = static_cast<int>(bytes.size());
  return true;
}

}  // namespace

uint32_t CodeValue(std::string_view bytes) {
  uint32_t value = 0;
  for (unsigned char c : bytes) value = (value << 8) | c;
  return value;
}

std::u16string FromUtf16BE(std::string_view bytes) {
  std::u16string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    out.push_back(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                        static_cast<unsigned char>(bytes[i + 1])));
  return out;
}

std::shared_ptr<const CMap> CMap::Predefined(const std::string& name, int depth) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const CMap>> cache;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (const auto found = cache.find(name); found != cache.end()) return found->second;
  }
  std::shared_ptr<const CMap> result;
  if (name == "Identity-H" || name == "Identity-V") {
    auto identity = std::make_shared<CMap>();
    identity->name_ = name;
    identity->wmode_ = name == "Identity-V" ? 1 : 0;
    identity->identity_ = true;
    identity->codeSpace_.push_back(Range{0, 0xFFFF, 2});
    identity->cids_.push_back(CidRange{Range{0, 0xFFFF, 2}, 0});
    result = identity;
  } else if (depth < kMaxUseCMapDepth) {
    const std::string text = ReadPredefined(name);
    if (!text.empty()) result = Parse(text, depth + 1);
  }
  std::lock_guard<std::mutex> lock(mutex);
  cache[name] = result;
  return result;
}

std::shared_ptr<const CMap> CMap::Parse(const std::string& text, int depth) {
  auto map = std::make_shared<CMap>();
  ContentTokenizer tokenizer(text);
  ContentOp op;
  QPDFObjectHandle lastName;
  std::vector<QPDFObjectHandle> v;
  while (tokenizer.Next(op)) {
    v.clear();
    for (const ContentOperand& operand : op.operands) v.push_back(op.Object(operand));
    if (op.name == "usecmap" && !v.empty() && v.back().isName()) {
      if (depth < kMaxUseCMapDepth) {
        if (auto parent = Predefined(v.back().getName().substr(1), depth + 1))
          map->Inherit(*parent);
      }
    } else if (op.name == "def" && v.size() >= 2 && v[v.size() - 2].isName()) {
      const std::string key = v[v.size() - 2].getName();
      if (key == "/WMode" && v.back().isInteger())
        map->wmode_ = static_cast<int>(v.back().getIntValue());
      if (key == "/CMapName" && v.back().isName()) map->name_ = v.back().getName().substr(1);
    } else if (op.name == "endcodespacerange") {
      for (size_t i = 0; i + 1 < v.size(); i += 2)
        if (v[i].isString() && v[i + 1].isString())
          map->AddCodeSpace(v[i].getStringValue(), v[i + 1].getStringValue());
    } else if (op.name == "endcidrange") {
      for (size_t i = 0; i + 2 < v.size(); i += 3) {
        uint32_t lo = 0, hi = 0;
        int n1 = 0, n2 = 0;
        uint32_t cid = 0;
        if (!HexCode(v[i], lo, n1) || !HexCode(v[i + 1], hi, n2) || hi < lo ||
            !CidValue(v[i + 2], cid))
          continue;
        // The codes whose CIDs would pass the top map nothing: none wraps around to CID 0.
        hi = static_cast<uint32_t>(std::min<uint64_t>(hi, uint64_t{lo} + (UINT32_MAX - cid)));
        map->cids_.push_back(CidRange{Range{lo, hi, n1}, cid});
      }
    } else if (op.name == "endcidchar") {
      for (size_t i = 0; i + 1 < v.size(); i += 2) {
        uint32_t code = 0, cid = 0;
        int n = 0;
        if (!HexCode(v[i], code, n) || !CidValue(v[i + 1], cid)) continue;
        map->cids_.push_back(CidRange{Range{code, code, n}, cid});
      }
    } else if (op.name == "endbfchar") {
      for (size_t i = 0; i + 1 < v.size(); i += 2) {
        uint32_t code = 0;
        int n = 0;
        if (!HexCode(v[i], code, n)) continue;
        // Only a string is Unicode text (an empty one: no character); a glyph name or
        // anything else maps nothing.
        if (!v[i + 1].isString()) continue;
        UnicodeRange range{Range{code, code, n}, {}, {}};
        range.base = FromUtf16BE(v[i + 1].getStringValue());
        map->unicode_.push_back(std::move(range));
      }
    } else if (op.name == "endbfrange") {
      for (size_t i = 0; i + 2 < v.size(); i += 3) {
        uint32_t lo = 0, hi = 0;
        int n1 = 0, n2 = 0;
        if (!HexCode(v[i], lo, n1) || !HexCode(v[i + 1], hi, n2) || hi < lo) continue;
        UnicodeRange range{Range{lo, hi, n1}, {}, {}};
        if (v[i + 2].isString()) {
          range.base = FromUtf16BE(v[i + 2].getStringValue());
        } else if (v[i + 2].isArray()) {
          for (QPDFObjectHandle item : v[i + 2].aitems()) {
            if (item.isString())
              range.entries.emplace_back(FromUtf16BE(item.getStringValue()));
            else
              range.entries.emplace_back();  // maps nothing
          }
        } else {
          continue;
        }
        map->unicode_.push_back(std::move(range));
      }
    }
  }
  map->Finish();
  return map;
}

void CMap::Inherit(const CMap& parent) {
  codeSpace_.insert(codeSpace_.end(), parent.codeSpace_.begin(), parent.codeSpace_.end());
  cids_.insert(cids_.end(), parent.cids_.begin(), parent.cids_.end());
  unicode_.insert(unicode_.end(), parent.unicode_.begin(), parent.unicode_.end());
  wmode_ = parent.wmode_;
}

void CMap::AddCodeSpace(const std::string& lo, const std::string& hi) {
  if (lo.empty() || lo.size() > 4 || lo.size() != hi.size()) return;
  codeSpace_.push_back(Range{CodeValue(lo), CodeValue(hi), static_cast<int>(lo.size())});
}

// Later entries win over earlier ones (a CMap's own entries over its parent's). The CID
// ranges become disjoint, sorted by (length, lo): each range laid over the ones before it
// cuts away what it covers, so one binary search finds the one range that maps a code.
// The Unicode ranges are sorted stably and look-ups take the last range that holds a code.
void CMap::Finish() {
  const auto byStart = [](const auto& x, const auto& y) {
    return x.range.length != y.range.length ? x.range.length < y.range.length
                                            : x.range.lo < y.range.lo;
  };
  std::map<std::pair<int, uint32_t>, CidRange> disjoint;  // by (length, lo)
  for (const CidRange& add : cids_) {
    const Range& r = add.range;
    if (r.hi < r.lo) continue;
    // The ranges that overlap [lo, hi]: the one starting below lo (when it reaches lo) and
    // those starting inside.
    auto it = disjoint.lower_bound({r.length, r.lo});
    if (it != disjoint.begin()) {
      auto before = std::prev(it);
      if (before->first.first == r.length && before->second.range.hi >= r.lo) it = before;
    }
    std::vector<CidRange> keep;  // the parts of the overlapped ranges outside [lo, hi]
    while (it != disjoint.end() && it->first.first == r.length && it->second.range.lo <= r.hi) {
      const CidRange old = it->second;
      it = disjoint.erase(it);
      if (old.range.lo < r.lo)
        keep.push_back(CidRange{Range{old.range.lo, r.lo - 1, r.length}, old.cid});
      if (old.range.hi > r.hi)
        keep.push_back(
            CidRange{Range{r.hi + 1, old.range.hi, r.length}, old.cid + (r.hi + 1 - old.range.lo)});
    }
    for (const CidRange& part : keep) disjoint[{r.length, part.range.lo}] = part;
    disjoint[{r.length, r.lo}] = add;
  }
  cids_.clear();
  for (const auto& [key, range] : disjoint) cids_.push_back(range);
  std::stable_sort(unicode_.begin(), unicode_.end(), byStart);
}

int CMap::CodeLength(std::string_view bytes, size_t pos) const {
  const size_t left = bytes.size() - pos;
  if (codeSpace_.empty()) return 1;
  // A code matches a range when each of its bytes lies between the range's bytes.
  for (int n = 1; n <= 4 && static_cast<size_t>(n) <= left; ++n) {
    for (const Range& r : codeSpace_) {
      if (r.length != n) continue;
      bool inside = true;
      for (int k = 0; k < n && inside; ++k) {
        const int shift = 8 * (n - 1 - k);
        const unsigned byte = static_cast<unsigned char>(bytes[pos + static_cast<size_t>(k)]);
        inside = byte >= ((r.lo >> shift) & 0xFF) && byte <= ((r.hi >> shift) & 0xFF);
      }
      if (inside) return n;
    }
  }
  // No range holds it: take the length of the shortest range, as far as the bytes go.
  int shortest = 4;
  for (const Range& r : codeSpace_) shortest = std::min(shortest, r.length);
  return static_cast<int>(std::min<size_t>(static_cast<size_t>(shortest), left));
}

uint32_t CMap::Cid(uint32_t code, int length, bool& found) const {
  found = false;
  uint32_t cid = 0;
  // The ranges are disjoint: the one starting closest below the code is the only candidate.
  auto it = std::upper_bound(cids_.begin(), cids_.end(), std::make_pair(length, code),
                             [](const std::pair<int, uint32_t>& key, const CidRange& r) {
                               return key.first != r.range.length ? key.first < r.range.length
                                                                  : key.second < r.range.lo;
                             });
  if (it == cids_.begin()) return cid;
  --it;
  if (it->range.length == length && code >= it->range.lo && code <= it->range.hi) {
    found = true;
    cid = it->cid + (code - it->range.lo);
  }
  return cid;
}

bool CMap::Unicode(uint32_t code, int length, std::u16string& out) const {
  for (auto it = unicode_.rbegin(); it != unicode_.rend(); ++it) {
    const Range& r = it->range;
    if (r.length != length || code < r.lo || code > r.hi) continue;
    const uint32_t offset = code - r.lo;
    if (!it->entries.empty()) {
      if (offset >= it->entries.size() || !it->entries[offset]) return false;
      out = *it->entries[offset];
      return true;
    }
    out = it->base;
    if (!out.empty()) out.back() = static_cast<char16_t>(out.back() + offset);
    return true;
  }
  return false;
}

}  // namespace qs::host::content
