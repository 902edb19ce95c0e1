// The content tokenizer: PDF's lexical rules over the bytes of a content stream.
#include "cos/ContentTokenizer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <zlib.h>

namespace qs::host::content {
namespace {

using Type = ContentTokenizer::TokenType;

// White space (NUL, tab, LF, VT, FF, CR, space), delimiters, and regular characters.
enum CharClass : uint8_t { kRegular = 0, kSpace = 1, kDelimiter = 2 };

struct CharTable {
  uint8_t cls[256] = {};
  constexpr CharTable() {
    for (unsigned char c : {0, 9, 10, 11, 12, 13, 32}) cls[c] = kSpace;
    for (unsigned char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) cls[c] = kDelimiter;
  }
};
constexpr CharTable kChars;

inline bool IsRegular(unsigned char c) { return kChars.cls[c] == kRegular; }
inline bool IsSpace(unsigned char c) { return kChars.cls[c] == kSpace; }

inline int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A real as written ("-.5", "4.", "+12.25"), correctly rounded.
double ParseReal(std::string_view text, bool negative, size_t digitsFrom) {
  // Exact when the digits fit in 2^53 and the power of ten is exact: one rounding.
  uint64_t mantissa = 0;
  int digits = 0;
  int fraction = -1;
  for (size_t i = digitsFrom; i < text.size(); ++i) {
    if (text[i] == '.') {
      fraction = 0;
      continue;
    }
    if (mantissa != 0 || text[i] != '0') ++digits;
    mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - '0');
    if (fraction >= 0) ++fraction;
    if (digits > 15) break;
  }
  if (digits <= 15 && fraction <= 22) {
    const double value = static_cast<double>(mantissa) / kPow10[fraction < 0 ? 0 : fraction];
    return negative ? -value : value;
  }
  double value = 0;
  const std::string_view body = text.substr(digitsFrom);
  const auto result = std::from_chars(body.data(), body.data() + body.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large for a double, or so small that it is zero.
    const size_t dot = body.find('.');
    const std::string_view whole = body.substr(0, dot);
    value = whole.find_first_not_of('0') != std::string_view::npos
                ? std::numeric_limits<double>::infinity()
                : 0.0;
  }
  return negative ? -value : value;
}

// Classifies a run of regular characters: integer, real, true, false, null, or a word
// ("--5", "1.2.3", "1e5" and "." are words, as other PDF readers take them).
void Classify(std::string_view text, ContentOperand& value, Type& type) {
  type = Type::kValue;
  value.text = text;
  const size_t n = text.size();
  size_t i = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '+' || text[0] == '-') i = 1;
  const size_t digitsFrom = i;
  bool dot = false;
  bool digit = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      break;
    }
  }
  if (i == n && digit) {
    if (!dot) {
      // An integer; one too large for 64 bits is read as a real.
      uint64_t magnitude = 0;
      const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
      bool overflow = false;
      for (size_t k = digitsFrom; k < n; ++k) {
        const uint64_t d = static_cast<uint64_t>(text[k] - '0');
        if (magnitude > (limit - d) / 10) {
          overflow = true;
          break;
        }
        magnitude = magnitude * 10 + d;
      }
      if (!overflow) {
        value.kind = ContentOperand::kInteger;
        value.integer =
            negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
        value.number = static_cast<double>(value.integer);
        return;
      }
    }
    value.kind = ContentOperand::kReal;
    value.number = ParseReal(text, negative, digitsFrom);
    return;
  }
  if (text == "true" || text == "false") {
    value.kind = ContentOperand::kBool;
    value.boolean = text[0] == 't';
    return;
  }
  if (text == "null") {
    value.kind = ContentOperand::kNull;
    return;
  }
  type = Type::kWord;
}

}  // namespace

// ---- ContentOp ----

void ContentOp::Clear() {
  name.clear();
  operands.clear();
  items.clear();
  objects.clear();
  begin = end = 0;
  if (!imageDict.isNull()) imageDict = QPDFObjectHandle::newNull();
  imageData.clear();
  textsUsed_ = 0;
}

std::string& ContentOp::NewText() {
  if (textsUsed_ == texts_.size()) texts_.emplace_back();
  std::string& text = texts_[textsUsed_++];
  text.clear();
  return text;
}

QPDFObjectHandle ContentOp::Object(const ContentOperand& operand) const {
  switch (operand.kind) {
    case ContentOperand::kNull:
      return QPDFObjectHandle::newNull();
    case ContentOperand::kBool:
      return QPDFObjectHandle::newBool(operand.boolean);
    case ContentOperand::kInteger:
      return QPDFObjectHandle::newInteger(operand.integer);
    case ContentOperand::kReal:
      return QPDFObjectHandle::newReal(std::string(operand.text));
    case ContentOperand::kName:
      return QPDFObjectHandle::newName(std::string(operand.text));
    case ContentOperand::kString:
      return QPDFObjectHandle::newString(std::string(operand.text));
    case ContentOperand::kArray: {
      std::vector<QPDFObjectHandle> array;
      array.reserve(operand.count);
      for (const ContentOperand* item = ItemsBegin(operand); item != ItemsEnd(operand); ++item)
        array.push_back(Object(*item));
      return QPDFObjectHandle::newArray(array);
    }
    case ContentOperand::kDict:
      return objects[operand.first];
  }
  return QPDFObjectHandle::newNull();
}

// ---- ContentTokenizer ----

ContentTokenizer::ContentTokenizer(std::string_view data, QPDFObjectHandle resources)
    : data_(data), resources_(resources) {}

ContentTokenizer::~ContentTokenizer() = default;

void ContentTokenizer::Error(size_t offset, const std::string& what) {
  ++errors_;
  if (messages_.size() < 20) messages_.push_back("offset " + std::to_string(offset) + ": " + what);
  if (errors_ >= kMaxSyntaxErrors) done_ = true;
}

void ContentTokenizer::Lex(ContentOp& op, Token& token) {
  const char* d = data_.data();
  const size_t n = data_.size();
  size_t p = pos_;
  // White space and comments (a comment runs to the end of its line).
  while (p < n) {
    const unsigned char c = static_cast<unsigned char>(d[p]);
    if (IsSpace(c)) {
      ++p;
    } else if (c == '%') {
      while (p < n && d[p] != '\r' && d[p] != '\n') ++p;
    } else {
      break;
    }
  }
  token.start = p;
  token.value = ContentOperand{};
  if (p >= n) {
    token.type = Type::kEof;
    token.end = pos_ = n;
    return;
  }
  switch (d[p]) {
    case '(':
      pos_ = p;
      return LexLiteral(op, token);
    case '/':
      pos_ = p;
      return LexName(op, token);
    case '<':
      if (p + 1 < n && d[p + 1] == '<') {
        token.type = Type::kDictOpen;
        token.end = pos_ = p + 2;
        return;
      }
      pos_ = p;
      return LexHex(op, token);
    case '>':
      if (p + 1 < n && d[p + 1] == '>') {
        token.type = Type::kDictClose;
        token.end = pos_ = p + 2;
        return;
      }
      token.type = Type::kBad;
      token.end = pos_ = p + 1;
      return;
    case ')':
      token.type = Type::kBad;
      token.end = pos_ = p + 1;
      return;
    case '[':
      token.type = Type::kArrayOpen;
      token.end = pos_ = p + 1;
      return;
    case ']':
      token.type = Type::kArrayClose;
      token.end = pos_ = p + 1;
      return;
    case '{':
      token.type = Type::kBraceOpen;
      token.end = pos_ = p + 1;
      return;
    case '}':
      token.type = Type::kBraceClose;
      token.end = pos_ = p + 1;
      return;
    default:
      pos_ = p;
      return LexRegular(token);
  }
}

void ContentTokenizer::LexRegular(Token& token) {
  const char* d = data_.data();
  const size_t n = data_.size();
  size_t p = pos_;
  // Most tokens are short numbers: read in one pass when the value is exact (at most 15
  // significant digits and 22 decimals); anything else goes to Classify.
  {
    size_t q = p;
    const bool negative = d[q] == '-';
    if (d[q] == '+' || d[q] == '-') ++q;
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = -1;
    bool any = false;
    for (; q < n; ++q) {
      const char c = d[q];
      if (c >= '0' && c <= '9') {
        any = true;
        mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
        if (mantissa != 0 && ++digits > 15) break;
        if (fraction >= 0) ++fraction;
      } else if (c == '.' && fraction < 0) {
        fraction = 0;
      } else {
        break;
      }
    }
    if (any && digits <= 15 && fraction <= 22 &&
        (q >= n || !IsRegular(static_cast<unsigned char>(d[q])))) {
      token.type = Type::kValue;
      token.value.text = data_.substr(token.start, q - token.start);
      if (fraction < 0) {
        token.value.kind = ContentOperand::kInteger;
        const auto magnitude = static_cast<long long>(mantissa);
        token.value.integer = negative ? -magnitude : magnitude;
        token.value.number = static_cast<double>(token.value.integer);
      } else {
        token.value.kind = ContentOperand::kReal;
        const double value = static_cast<double>(mantissa) / kPow10[static_cast<size_t>(fraction)];
        token.value.number = negative ? -value : value;
      }
      token.end = pos_ = q;
      return;
    }
  }
  while (p < n && IsRegular(static_cast<unsigned char>(d[p]))) ++p;
  token.end = pos_ = p;
  Classify(data_.substr(token.start, p - token.start), token.value, token.type);
}

// A literal string: balanced parentheses, backslash escapes (\n \r \t \b \f \( \) \\, up to
// three octal digits, a backslash before an end of line continues the string, before any
// other character it is dropped). A raw end of line keeps its bytes: the standard reads it
// as LF, but viewers (poppler, MuPDF) draw the codes as they stand, and a producer that
// numbers its codes by first use puts glyphs at 13 and 10; the writer escapes them.
void ContentTokenizer::LexLiteral(ContentOp& op, Token& token) {
  const char* d = data_.data();
  const size_t n = data_.size();
  size_t p = token.start + 1;
  int depth = 1;
  // Most strings have no escapes: they are read in place.
  for (; p < n; ++p) {
    const char c = d[p];
    if (c == '\\') break;
    if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      token.type = Type::kValue;
      token.value.kind = ContentOperand::kString;
      token.value.text = data_.substr(token.start + 1, p - token.start - 1);
      token.end = pos_ = p + 1;
      return;
    }
  }
  std::string& out = op.NewText();
  out.assign(d + token.start + 1, p - token.start - 1);
  while (p < n) {
    const char c = d[p++];
    if (c == '\\') {
      if (p >= n) break;
      const char e = d[p++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case '\r':
          if (p < n && d[p] == '\n') ++p;
          break;
        case '\n':
          break;
        default:
          if (e >= '0' && e <= '7') {
            int value = e - '0';
            for (int k = 0; k < 2 && p < n && d[p] >= '0' && d[p] <= '7'; ++k)
              value = value * 8 + (d[p++] - '0');
            out += static_cast<char>(value & 0xff);
          } else {
            out += e;  // \( \) \\ and any other character stand for themselves
          }
      }
    } else if (c == '(') {
      ++depth;
      out += c;
    } else if (c == ')') {
      if (--depth == 0) {
        token.type = Type::kValue;
        token.value.kind = ContentOperand::kString;
        token.value.text = out;
        token.end = pos_ = p;
        return;
      }
      out += c;
    } else {
      out += c;
    }
  }
  // The data ends inside the string.
  token.type = Type::kBad;
  token.end = pos_ = n;
}

// A hexadecimal string: white space between the digits is skipped, an odd last digit is
// followed by 0, any other character makes the token bad.
void ContentTokenizer::LexHex(ContentOp& op, Token& token) {
  const char* d = data_.data();
  const size_t n = data_.size();
  std::string& out = op.NewText();
  int high = -1;
  for (size_t p = token.start + 1; p < n; ++p) {
    const unsigned char c = static_cast<unsigned char>(d[p]);
    if (c == '>') {
      if (high >= 0) out += static_cast<char>(high << 4);
      token.type = Type::kValue;
      token.value.kind = ContentOperand::kString;
      token.value.text = out;
      token.end = pos_ = p + 1;
      return;
    }
    if (IsSpace(c)) continue;
    const int v = HexValue(c);
    if (v < 0) {
      token.type = Type::kBad;
      token.end = pos_ = p + 1;
      return;
    }
    if (high < 0) {
      high = v;
    } else {
      out += static_cast<char>((high << 4) | v);
      high = -1;
    }
  }
  token.type = Type::kBad;
  token.end = pos_ = n;
}

// A name: "#" and two hexadecimal digits stand for a byte. A "#" without them is kept as
// qpdf keeps it (a NUL byte, which qpdf writes back as "#"); an escaped NUL is an error.
void ContentTokenizer::LexName(ContentOp& op, Token& token) {
  const char* d = data_.data();
  const size_t n = data_.size();
  size_t p = token.start + 1;
  while (p < n && IsRegular(static_cast<unsigned char>(d[p])) && d[p] != '#') ++p;
  if (p >= n || d[p] != '#') {
    token.type = Type::kValue;
    token.value.kind = ContentOperand::kName;
    token.value.text = data_.substr(token.start, p - token.start);
    token.end = pos_ = p;
    return;
  }
  std::string& out = op.NewText();
  out.assign(d + token.start, p - token.start);
  bool bad = false;
  while (p < n && IsRegular(static_cast<unsigned char>(d[p]))) {
    const char c = d[p++];
    if (c != '#') {
      out += c;
      continue;
    }
    const int hi = p < n ? HexValue(static_cast<unsigned char>(d[p])) : -1;
    const int lo = p + 1 < n ? HexValue(static_cast<unsigned char>(d[p + 1])) : -1;
    if (hi < 0 || lo < 0) {
      out += '\0';
      continue;
    }
    p += 2;
    const char byte = static_cast<char>((hi << 4) | lo);
    if (byte == '\0') bad = true;
    out += byte;
  }
  token.end = pos_ = p;
  if (bad) {
    token.type = Type::kBad;
    return;
  }
  token.type = Type::kValue;
  token.value.kind = ContentOperand::kName;
  token.value.text = out;
}

bool ContentTokenizer::CloseLevel(ContentOp& op, ContentOperand& value) {
  const Level level = levels_.back();
  levels_.pop_back();
  const size_t count = pending_.size() - level.start;
  bool ok = true;
  if (!level.dict) {
    value = ContentOperand{};
    value.kind = ContentOperand::kArray;
    value.first = static_cast<uint32_t>(op.items.size());
    value.count = static_cast<uint32_t>(count);
    op.items.insert(op.items.end(), pending_.begin() + static_cast<long>(level.start),
                    pending_.end());
  } else {
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    if (count % 2 != 0) ok = false;
    for (size_t i = level.start; i + 1 < pending_.size(); i += 2) {
      if (!pending_[i].IsName()) {
        ok = false;
        continue;
      }
      dict.replaceKey(pending_[i].Name(), op.Object(pending_[i + 1]));
    }
    value = ContentOperand{};
    value.kind = ContentOperand::kDict;
    value.first = static_cast<uint32_t>(op.objects.size());
    op.objects.push_back(dict);
  }
  pending_.resize(level.start);
  return ok;
}

bool ContentTokenizer::Next(ContentOp& op) {
  op.Clear();
  if (done_) return false;
  levels_.clear();
  pending_.clear();
  bool started = false;
  Token token;
  while (!done_) {
    Lex(op, token);
    if (!started && token.type != Type::kEof) {
      op.begin = token.start;
      started = true;
    }
    switch (token.type) {
      case Type::kEof:
        if (!op.operands.empty() || !levels_.empty())
          Error(token.start, "operands without an operator");
        done_ = true;
        return false;
      case Type::kBad:
        Error(token.start, "bad token " + std::string(token.Raw(data_)));
        op.operands.clear();
        levels_.clear();
        pending_.clear();
        started = false;
        continue;
      case Type::kValue:
        break;
      case Type::kArrayOpen:
      case Type::kDictOpen:
        if (levels_.size() >= kMaxNesting) {
          // What reads these values (and qpdf's own objects) would recurse as deep.
          Error(token.start,
                "arrays and dictionaries nested deeper than " + std::to_string(kMaxNesting));
          op.operands.clear();
          levels_.clear();
          pending_.clear();
          started = false;
          continue;
        }
        levels_.push_back(Level{token.type == Type::kDictOpen, pending_.size()});
        continue;
      case Type::kArrayClose:
      case Type::kDictClose: {
        const bool dict = token.type == Type::kDictClose;
        if (levels_.empty() || levels_.back().dict != dict) {
          Error(token.start, "unexpected " + std::string(token.Raw(data_)));
          continue;
        }
        if (!CloseLevel(op, token.value))
          Error(token.start, "dictionary with a key that is not a name");
        break;
      }
      case Type::kBraceOpen:
      case Type::kBraceClose:
        // PostScript calculator braces have no place in page content.
        Error(token.start, "unexpected " + std::string(token.Raw(data_)));
        continue;
      case Type::kWord: {
        const std::string_view word = token.Raw(data_);
        if (!levels_.empty()) {
          Error(token.start, "operator " + std::string(word) + " inside an array or dictionary");
          levels_.clear();
          pending_.clear();
          op.operands.clear();
        }
        op.name.assign(word.data(), word.size());
        op.end = token.end;
        if (op.name == "BI") {
          if (!ReadInlineImage(op)) continue;
        }
        return true;
      }
    }
    if (levels_.empty()) {
      op.operands.push_back(token.value);
    } else {
      pending_.push_back(token.value);
    }
  }
  return false;
}

namespace {

constexpr size_t kNone = std::string_view::npos;

// An entry of an inline image's dictionary by its key or the key's abbreviation. A key
// given twice has its last value, as in the image's dictionary.
QPDFObjectHandle Entry(const std::vector<QPDFObjectHandle>& items, const char* key,
                       const char* abbreviation) {
  QPDFObjectHandle value = QPDFObjectHandle::newNull();
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    QPDFObjectHandle item = items[i];
    if (item.isNameAndEquals(key) || item.isNameAndEquals(abbreviation)) value = items[i + 1];
  }
  return value;
}

// The number of colour components of an image's colour space: a device space by its name
// or abbreviation, another space by its name in the resources (`resources` a dictionary or
// null) or as an array. 0 where it is not known: a name the resources do not hold, a damaged
// space, a pattern space (which no image has).
int SpaceComponents(QPDFObjectHandle space, QPDFObjectHandle resources) {
  if (space.isName()) {
    const std::string name = space.getName();
    // A bare /I is no colour space, but reading it as an index keeps its data's length.
    if (name == "/G" || name == "/DeviceGray" || name == "/I" || name == "/Indexed") return 1;
    if (name == "/RGB" || name == "/DeviceRGB") return 3;
    if (name == "/CMYK" || name == "/DeviceCMYK") return 4;
    if (!resources.isDictionary()) return 0;
    QPDFObjectHandle spaces = resources.getKey("/ColorSpace");
    if (!spaces.isDictionary()) return 0;
    // The resource is looked up once: a name found there names a device space only.
    return SpaceComponents(spaces.getKey(name), QPDFObjectHandle::newNull());
  }
  if (!space.isArray() || space.getArrayNItems() == 0 || !space.getArrayItem(0).isName()) return 0;
  const std::string family = space.getArrayItem(0).getName();
  if (family == "/I" || family == "/Indexed" || family == "/Separation" || family == "/CalGray" ||
      family == "/G" || family == "/DeviceGray")
    return 1;
  if (family == "/CalRGB" || family == "/Lab" || family == "/RGB" || family == "/DeviceRGB")
    return 3;
  if (family == "/CMYK" || family == "/DeviceCMYK") return 4;
  if (family == "/DeviceN" && space.getArrayNItems() > 1 && space.getArrayItem(1).isArray())
    return space.getArrayItem(1).getArrayNItems();
  if (family == "/ICCBased" && space.getArrayNItems() > 1 && space.getArrayItem(1).isStream()) {
    QPDFObjectHandle n = space.getArrayItem(1).getDict().getKey("/N");
    if (n.isInteger() && (n.getIntValue() == 1 || n.getIntValue() == 3 || n.getIntValue() == 4))
      return static_cast<int>(n.getIntValue());
  }
  return 0;
}

// Whether an inline image's dictionary describes an image that viewers draw: a width and a
// height, and either a mask or bits per component and a colour space of known components.
// `samples` is then the length of its samples, rows of ceil(Width * components * bits / 8)
// bytes (UINT64_MAX where that is beyond 64 bits).
bool DescribedImage(const std::vector<QPDFObjectHandle>& items, QPDFObjectHandle resources,
                    uint64_t& samples) {
  QPDFObjectHandle width = Entry(items, "/Width", "/W");
  QPDFObjectHandle height = Entry(items, "/Height", "/H");
  if (!width.isInteger() || !height.isInteger() || width.getIntValue() < 1 ||
      height.getIntValue() < 1 || width.getIntValue() > (1 << 30) ||
      height.getIntValue() > (1 << 30))
    return false;
  uint64_t components = 1;
  uint64_t bits = 1;
  QPDFObjectHandle mask = Entry(items, "/ImageMask", "/IM");
  if (!(mask.isBool() && mask.getBoolValue())) {
    QPDFObjectHandle bpc = Entry(items, "/BitsPerComponent", "/BPC");
    if (!bpc.isInteger()) return false;
    bits = static_cast<uint64_t>(bpc.getIntValue());
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) return false;
    const int n = SpaceComponents(Entry(items, "/ColorSpace", "/CS"), resources);
    if (n < 1 || n > 32) return false;
    components = static_cast<uint64_t>(n);
  }
  const uint64_t row = (static_cast<uint64_t>(width.getIntValue()) * components * bits + 7) / 8;
  const uint64_t rows = static_cast<uint64_t>(height.getIntValue());
  samples = rows > UINT64_MAX / row ? UINT64_MAX : row * rows;
  return true;
}

// Where each filter's reading of the data from `p` stops: once it has decoded `want` bytes
// (a viewer reads no more than the image's samples), or just after its end-of-data mark.
// kNone where neither comes before the data's end, or the data before is damaged.
size_t AsciiHexEnd(std::string_view d, size_t p, uint64_t want) {
  uint64_t decoded = 0;
  bool half = false;
  for (; p < d.size(); ++p) {
    const unsigned char c = static_cast<unsigned char>(d[p]);
    if (c == '>') return p + 1;
    if (IsSpace(c)) continue;
    if (HexValue(c) < 0) return kNone;
    half = !half;
    if (!half && ++decoded >= want) return p + 1;
  }
  return kNone;
}

size_t Ascii85End(std::string_view d, size_t p, uint64_t want) {
  uint64_t decoded = 0;
  int group = 0;  // the characters of the group read so far
  for (; p < d.size(); ++p) {
    const unsigned char c = static_cast<unsigned char>(d[p]);
    // "~>"; viewers take a "~" alone as the end too.
    if (c == '~') return p + 1 < d.size() && d[p + 1] == '>' ? p + 2 : p + 1;
    if (IsSpace(c)) continue;
    if (c == 'z' && group == 0) {
      group = 5;
    } else if (c >= '!' && c <= 'u') {
      ++group;
    } else {
      return kNone;
    }
    if (group < 5) continue;
    group = 0;
    decoded += 4;
    if (decoded >= want) return p + 1;
  }
  return kNone;
}

size_t RunLengthEnd(std::string_view d, size_t p, uint64_t want) {
  uint64_t decoded = 0;
  while (p < d.size()) {
    const unsigned length = static_cast<unsigned char>(d[p]);
    if (length == 128) return p + 1;
    // A run of length + 1 literal bytes, or one byte repeated 257 - length times.
    p += length < 128 ? length + 2 : 2;
    decoded += length < 128 ? length + 1 : 257 - length;
    if (p <= d.size() && decoded >= want) return p;
  }
  return kNone;
}

size_t LzwEnd(std::string_view d, size_t p, uint64_t want, int early) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(d.data());
  uint64_t bit = static_cast<uint64_t>(p) * 8;
  const uint64_t bits = static_cast<uint64_t>(d.size()) * 8;
  // The length of each code's string; the codes below 258 are single bytes (or none).
  std::vector<uint32_t> lengths(4097, 1);
  unsigned next = 258;  // the code the next table entry gets
  unsigned width = 9;
  bool first = true;  // the first code after a clear adds no entry
  uint32_t previous = 0;
  uint64_t decoded = 0;
  while (bit + width <= bits) {
    unsigned code = 0;
    for (unsigned k = 0; k < width; ++k, ++bit)
      code = (code << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
    if (code == 256) {
      next = 258;
      width = 9;
      first = true;
      continue;
    }
    if (code == 257) return static_cast<size_t>((bit + 7) / 8);
    if (code > next || (first && code > 255)) return kNone;
    // A code not yet in the table is the previous string and its first byte.
    const uint32_t length = code < next ? lengths[code] : previous + 1;
    if (!first && next < 4096) lengths[next++] = previous + 1;
    first = false;
    previous = length;
    decoded += length;
    if (decoded >= want) return static_cast<size_t>((bit + 7) / 8);
    const unsigned reach = next + static_cast<unsigned>(early);
    width = reach >= 2048 ? 12 : reach >= 1024 ? 11 : reach >= 512 ? 10 : 9;
  }
  return kNone;
}

size_t FlateEnd(std::string_view d, size_t p, uint64_t want) {
  // Inflated in pieces and dropped; data that inflates beyond this is taken as damaged.
  constexpr uint64_t kMaxInflated = uint64_t{1} << 28;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return kNone;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(d.data() + p));
  size_t left = d.size() - p;
  unsigned char out[16384];
  uint64_t inflated = 0;
  size_t end = kNone;
  while (true) {
    if (z.avail_in == 0 && left > 0) {
      z.avail_in = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
      left -= z.avail_in;
    }
    z.next_out = out;
    z.avail_out = static_cast<uInt>(std::min<uint64_t>(sizeof out, want - inflated));
    const uInt room = z.avail_out;
    const int result = inflate(&z, Z_NO_FLUSH);
    inflated += room - z.avail_out;
    if (result == Z_STREAM_END || (result == Z_OK && inflated >= want)) {
      end = p + static_cast<size_t>(z.total_in);
      break;
    }
    if (result != Z_OK || inflated > kMaxInflated) break;
  }
  inflateEnd(&z);
  return end;
}

// A JPEG: its segments to the EOI marker, each scan's entropy-coded data passed over up to
// the next marker (a 0xFF byte followed by neither 0 nor a restart marker).
size_t JpegEnd(std::string_view d, size_t p) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(d[i]); };
  const size_t n = d.size();
  if (p + 1 >= n || at(p) != 0xFF || at(p + 1) != 0xD8) return kNone;
  p += 2;
  while (p + 1 < n) {
    if (at(p) != 0xFF) return kNone;
    const unsigned char marker = at(p + 1);
    if (marker == 0xFF) {  // a fill byte
      ++p;
      continue;
    }
    if (marker == 0xD9) return p + 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      p += 2;
      continue;
    }
    if (p + 3 >= n) return kNone;
    p += 2 + (static_cast<size_t>(at(p + 2)) << 8 | at(p + 3));
    if (marker != 0xDA) continue;
    while (p + 1 < n &&
           !(at(p) == 0xFF && at(p + 1) != 0 && (at(p + 1) < 0xD0 || at(p + 1) > 0xD7)))
      p += at(p) == 0xFF ? 2 : 1;
  }
  return kNone;
}

// Where a viewer's reading of data that `filter` (a name, as written or abbreviated) encodes
// stops, found without decoding the image: kNone for a filter whose end cannot be found so
// (CCITT fax, JBIG2, JPX, an unknown filter). `want` is the most decoded bytes it reads.
size_t FilterEnd(std::string_view d, size_t start, const std::string& filter,
                 QPDFObjectHandle parms, uint64_t want) {
  if (filter == "/AHx" || filter == "/ASCIIHexDecode") return AsciiHexEnd(d, start, want);
  if (filter == "/A85" || filter == "/ASCII85Decode") return Ascii85End(d, start, want);
  if (filter == "/RL" || filter == "/RunLengthDecode") return RunLengthEnd(d, start, want);
  if (filter == "/Fl" || filter == "/FlateDecode") return FlateEnd(d, start, want);
  if (filter == "/DCT" || filter == "/DCTDecode") return JpegEnd(d, start);
  if (filter == "/LZW" || filter == "/LZWDecode") {
    QPDFObjectHandle early =
        parms.isDictionary() ? parms.getKey("/EarlyChange") : QPDFObjectHandle::newNull();
    return LzwEnd(d, start, want, early.isInteger() && early.getIntValue() == 0 ? 0 : 1);
  }
  return kNone;
}

}  // namespace

// Where viewers (poppler, MuPDF) end an inline image: they read its data as its dictionary
// says, then take the first "EI" after it, whatever stands around it. The data of an image
// without filters is its samples; filtered data is read until the filter has given the
// samples or reaches its end-of-data mark (of a chain of filters, the first one's mark). An
// image they do not draw (its size or colour space unknown) ends at the first EI after ID.
// Data whose end cannot be found without decoding it (CCITT fax, an unknown filter) ends at
// the first EI that stands as an operator: white space before it, and white space, a
// delimiter or the end of the data after it.
bool ContentTokenizer::FindImageEnd(const std::vector<QPDFObjectHandle>& items, size_t start,
                                    size_t& from, size_t& ei) const {
  const size_t n = data_.size();
  if (start > n) return false;
  from = start;
  uint64_t samples = 0;
  if (!DescribedImage(items, resources_, samples)) {
    ei = data_.find("EI", start);
    return ei != kNone;
  }
  QPDFObjectHandle filter = Entry(items, "/Filter", "/F");
  QPDFObjectHandle parms = Entry(items, "/DecodeParms", "/DP");
  if (filter.isArray()) {
    // What a chain's first filter gives is read by the next: it reads to its end.
    if (filter.getArrayNItems() > 1) samples = UINT64_MAX;
    filter = filter.getArrayNItems() > 0 ? filter.getArrayItem(0) : QPDFObjectHandle::newNull();
    parms = parms.isArray() && parms.getArrayNItems() > 0 ? parms.getArrayItem(0)
                                                          : QPDFObjectHandle::newNull();
  }
  if (filter.isNull()) {
    // Data that runs past the end: viewers find no EI after it, and draw nothing more.
    if (samples > n - start) return false;
    from = start + samples;
    ei = data_.find("EI", from);
    return ei != kNone;
  }
  const size_t end =
      filter.isName() ? FilterEnd(data_, start, filter.getName(), parms, samples) : kNone;
  if (end != kNone) {
    from = end;
    ei = data_.find("EI", from);
    return ei != kNone;
  }
  for (ei = data_.find("EI", start); ei != kNone; ei = data_.find("EI", ei + 1)) {
    if (ei > start && !IsSpace(static_cast<unsigned char>(data_[ei - 1]))) continue;
    if (ei + 2 < n && IsRegular(static_cast<unsigned char>(data_[ei + 2]))) continue;
    return true;
  }
  return false;
}

// BI <key value ...> ID <data> EI. The data starts after the one white-space byte that
// follows ID and ends where viewers end it (FindImageEnd), less the white-space byte that
// separates it from EI; the next operator starts right after EI.
bool ContentTokenizer::ReadInlineImage(ContentOp& op) {
  std::vector<QPDFObjectHandle> items;
  const size_t at = op.begin;
  Token token;
  const auto scalar = [&](const Token& t) { return t.type == Type::kValue; };
  while (true) {
    Lex(op, token);
    switch (token.type) {
      case Type::kEof:
        Error(at, "inline image without ID");
        done_ = true;
        return false;
      case Type::kWord: {
        const std::string_view word = token.Raw(data_);
        if (word == "ID") {
          const size_t start = token.end + 1;
          size_t from = 0;
          size_t ei = 0;
          if (!FindImageEnd(items, start, from, ei)) {
            Error(at, "inline image without EI");
            done_ = true;
            return false;
          }
          const size_t end =
              ei > from && IsSpace(static_cast<unsigned char>(data_[ei - 1])) ? ei - 1 : ei;
          op.imageData.assign(data_.data() + start, end - start);
          pos_ = op.end = ei + 2;
          QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
          for (size_t i = 0; i + 1 < items.size(); i += 2)
            if (items[i].isName()) dict.replaceKey(items[i].getName(), items[i + 1]);
          op.imageDict = dict;
          return true;
        }
        Error(at, "operator " + std::string(word) + " inside an inline image dictionary");
        continue;
      }
      case Type::kValue:
        items.push_back(op.Object(token.value));
        continue;
      case Type::kArrayOpen: {
        // Arrays in an inline image dictionary (/Decode, /Filter, /D) hold plain values.
        std::vector<QPDFObjectHandle> array;
        while (true) {
          Lex(op, token);
          if (token.type == Type::kArrayClose) break;
          if (token.type == Type::kEof) {
            Error(at, "inline image without ID");
            done_ = true;
            return false;
          }
          if (scalar(token)) array.push_back(op.Object(token.value));
        }
        items.push_back(QPDFObjectHandle::newArray(array));
        continue;
      }
      case Type::kDictOpen: {
        // /DecodeParms << ... >>: one level of plain values.
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        std::string key;
        while (true) {
          Lex(op, token);
          if (token.type == Type::kDictClose) break;
          if (token.type == Type::kEof) {
            Error(at, "inline image without ID");
            done_ = true;
            return false;
          }
          if (token.type == Type::kValue && token.value.IsName() && key.empty()) {
            key = token.value.Name();
            continue;
          }
          QPDFObjectHandle v = scalar(token) ? op.Object(token.value) : QPDFObjectHandle::newNull();
          if (!key.empty()) dict.replaceKey(key, v);
          key.clear();
        }
        items.push_back(dict);
        continue;
      }
      default:
        Error(at, "unexpected " + std::string(token.Raw(data_)) + " in an inline image dictionary");
        continue;
    }
  }
}

}  // namespace qs::host::content
