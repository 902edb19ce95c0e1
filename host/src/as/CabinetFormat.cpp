// The cabinet file format (docs/cabinet-format.md) and the stream calls built on it.
//
//   QSCAB 1
//   "Name" = text "Grüße\n"
//   "Sub" = cab {
//     "h" = double 0.1
//   }
//   END
//
// Writing builds the whole text first, so a cabinet that cannot be written puts nothing
// on the stream. Reading is iterative (an explicit stack of open cabinets), builds the new
// cabinet under one owner and drops all of it when any line is refused.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <platform/Unicode.h>
#include "as/Cabinet.h"
#include "as/CabinetFormat.h"
#include "as/Files.h"
#include "as/Streams.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

// Turns a cabinet into line-based text and back. FormatCabinet walks the tree recursively through
// AppendCabinet. ParseCabinet cuts the text into lines, wraps each in a Line cursor and lets
// ParseValue read what follows the "=", while a stack of open cabinets says where the next entry
// goes. Both sides share the quoting rules, the depth limit and this NaN pattern, so a change to
// how a value is written needs the matching change in the reader. The two stream calls at the end
// add argument checks, chunked writing and a size limit.
constexpr std::uint64_t kDefaultNaNBits = 0x7FF8000000000000ULL;

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void AppendHex(std::string& out, std::uint64_t value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // The -1 is how callers notice a character that is not a digit, so it must be tested before the
  // result is shifted into a number.
  return -1;
}

// ---- Writing ---------------------------------------------------------------------------

// Bytes in quotes: printable ASCII as it is, everything else as an escape, so any bytes
// (invalid UTF-8 too) come back exactly.
void AppendQuotedBytes(std::string& out, std::string_view bytes) {
  out += '"';
  for (const char ch : bytes) {
    // Unsigned, so that bytes from 0x80 up fail the printable test below and come out as two hex
    // digits: the UTF-8 bytes of "ü" are written \xC3\xBC.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += ch;
        } else {
          out += "\\x";
          AppendHex(out, c, 2);
        }
    }
  }
  out += '"';
}

// UTF-16 text in quotes as UTF-8; control characters, line separators and lone surrogates
// as \uXXXX escapes.
void AppendQuotedText(std::string& out, const ASUTF16Val* units) {
  out += '"';
  for (size_t i = 0; units[i] != 0; ++i) {
    char32_t cp = units[i];
    // Looking at units[i + 1] stays inside the text, because a nonzero unit is followed at least
    // by the terminating zero, and zero is no low surrogate.
    if (IsHighSurrogate(cp) && IsLowSurrogate(units[i + 1])) {
      // Joins the pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600. The extra ++i then keeps the low half from being handled again as a lone
      // surrogate.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    switch (cp) {
      case '"':
        out += "\\\"";
        // These `continue` statements belong to the for loop, not the switch: the character is
        // finished and must skip the escape test and the UTF-8 output below.
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
        IsHighSurrogate(cp) || IsLowSurrogate(cp)) {
      out += "\\u";
      // Four digits are enough, since the values that reach this branch are all below 0x10000;
      // joined pairs go out as UTF-8. A lone surrogate has to be escaped because Utf8CodePoint
      // refuses surrogates in UTF-8 form.
      AppendHex(out, cp, 4);
    } else {
      platform::AppendUtf8(out, cp);
    }
  }
  out += '"';
}

// NaNs are told apart by their bits, so one with another sign or payload survives the round trip
// as nan(0x...) with 16 digits, while the default pattern gets the short word.
void AppendDouble(std::string& out, double value) {
  if (std::isnan(value)) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (bits == kDefaultNaNBits) {
      out += "nan";
    } else {
      out += "nan(0x";
      AppendHex(out, bits, 16);
      out += ')';
    }
  } else if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
  } else {
    char buffer[64];
    // Without a precision, to_chars gives the shortest digits that read back to the same double,
    // whatever the locale: 0.1 is written "0.1". That form fits easily in the 64 bytes, and no
    // terminating zero is written, hence the append up to result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
  }
}

// `depth` is the level of `cab` itself, 0 for the top one. It sets the indent, two spaces a level,
// which is for human readers: the parser skips blanks and finds the nesting from the braces.
void AppendCabinet(std::string& out, const ASCabRec& cab, int depth) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  for (const ASCabRec::Entry& entry : cab.entries) {
    // A lent pointer means nothing outside the process that lent it.
    if (cab::KindOf(entry.value) == kASValuePointer) continue;
    out += indent;
    AppendQuotedBytes(out, entry.key);
    out += " = ";
    const cab::Value& value = entry.value;
    switch (cab::KindOf(value)) {
      case kASValueNull:
        out += "null";
        break;
      case kASValueBool:
        out += std::get<bool>(value) ? "bool true" : "bool false";
        break;
      case kASValueInteger:
        out += "int " + std::to_string(std::get<ASInt32>(value));
        break;
      case kASValueDouble:
        out += "double ";
        AppendDouble(out, std::get<double>(value));
        break;
      case kASValueAtom: {
        const ASAtom atom = std::get<cab::Atom>(value).atom;
        out += "atom ";
        // The null atom is a bare word and a named one is quoted, so an atom whose name happens to
        // be "null" stays distinct from it.
        if (atom == ASAtomNull)
          out += "null";
        else
          AppendQuotedBytes(out, impl::ASAtomGetString(atom));
        break;
      }
      case kASValueString:
        out += "string ";
        AppendQuotedBytes(out, std::get<cab::StringPtr>(value).get());
        break;
      case kASValueText:
        out += "text ";
        AppendQuotedText(out, impl::ASTextGetUnicode(std::get<cab::TextPtr>(value).get()));
        break;
      case kASValueCabinet:
        // Tested before the recursion, which also bounds the stack used here. A cabinet at level
        // 255 may hold one at level 256; a child of that one would be level 257 and raises.
        // ParseCabinet accepts the same depth.
        if (depth + 1 > kMaxCabinetDepth)
          Raise(kASErrBadParameter,
                "the cabinet nests deeper than " + std::to_string(kMaxCabinetDepth) + " levels");
        out += "cab {\n";
        AppendCabinet(out, *std::get<cab::CabPtr>(value), depth + 1);
        out += indent;
        out += '}';
        break;
      default:
        break;
    }
    out += '\n';
  }
}

// ---- Reading ---------------------------------------------------------------------------

// One line of the file with a read position; every refusal names the line.
class Line {
 public:
  // Keeps a view, not a copy, and Word returns views into the same bytes, so the file text must
  // outlive the line and its words.
  Line(std::string_view text, int number) : text_(text), number_(number) {}

  [[noreturn]] void Fail(const std::string& problem) const {
    Raise(kASErrBadCabinet, "line " + std::to_string(number_) + ": " + problem);
  }

  // A carriage return counts as a blank, so files with CRLF line ends read the same as those with
  // a bare newline.
  void SkipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r'))
      ++pos_;
  }
  bool AtEnd() {
    SkipSpace();
    return pos_ >= text_.size();
  }
  // Skips blanks but does not consume the character it returns; '\0' stands for the end of the
  // line.
  char Peek() {
    SkipSpace();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  // A bare word: letters, digits and the characters of numbers.
  std::string_view Word() {
    // Gives an empty view when the next character cannot be part of a word, so callers have to
    // handle that case. The word stops at a quote, "=" or a brace, which lets "cab{" read like
    // "cab {".
    SkipSpace();
    const size_t start = pos_;
    while (pos_ < text_.size() && IsWordChar(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  // Blanks are skipped before the expected character but not after it, so spaces that follow an
  // opening quote remain part of the value.
  void Expect(char c, const char* what) {
    if (Peek() != c) Fail(std::string("expected ") + what);
    ++pos_;
  }
  // A "#" comment counts as leftover text here too: comments are recognised at the start of a
  // line, not after a value.
  void ExpectEnd() {
    if (!AtEnd())
      Fail("unexpected \"" + std::string(text_.substr(pos_)) + "\" at the end of the line");
  }

  // A quoted run of bytes: a key, a string or an atom name.
  std::string QuotedBytes(const char* what) {
    Expect('"', (std::string(what) + " in quotes").c_str());
    std::string out;
    for (;;) {
      const unsigned char c = Next(what);
      // An unescaped quote ends the run. An escaped one does not get here as `c`, because the
      // backslash branch below takes the following byte itself.
      if (c == '"') return out;
      if (c != '\\') {
        // Bytes from 0x80 up are taken raw, without a UTF-8 check, so a key typed by hand as UTF-8
        // equals the same key written with \x escapes.
        out += static_cast<char>(c);
        continue;
      }
      const char e = static_cast<char>(Next(what));
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'x': {
          const auto byte = static_cast<char>(Hex(2, "\\x"));
          // Names and strings are handed on as zero-terminated C strings, where a zero byte would
          // silently cut off the rest. An unescaped zero byte is already refused by Next.
          if (byte == 0) Fail(std::string("\\x00 in ") + what + ": a zero byte is not allowed");
          out += byte;
          break;
        }
        default:
          BadEscape(e, what);
      }
    }
  }

  // A quoted text: UTF-8 with escapes, as UTF-16 units.
  std::u16string QuotedText() {
    static constexpr const char* kWhat = "a text";
    Expect('"', "a text in quotes");
    std::u16string out;
    for (;;) {
      const unsigned char c = Next(kWhat);
      if (c == '"') return out;
      if (c >= 0x80) {
        // Next has already stepped past the lead byte; going back one lets Utf8CodePoint read the
        // whole sequence from its start.
        --pos_;
        platform::AppendUtf16(out, Utf8CodePoint());
        continue;
      }
      if (c != '\\') {
        out += static_cast<char16_t>(c);
        continue;
      }
      const char e = static_cast<char>(Next(kWhat));
      switch (e) {
        case '"':
          out += u'"';
          break;
        case '\\':
          out += u'\\';
          break;
        case 'n':
          out += u'\n';
          break;
        case 'r':
          out += u'\r';
          break;
        case 't':
          out += u'\t';
          break;
        case 'u': {
          const auto unit = static_cast<char16_t>(Hex(4, "\\u"));
          if (unit == 0) Fail("\\u0000 in a text: a zero character is not allowed");
          out += unit;
          break;
        }
        default:
          BadEscape(e, kWhat);
      }
    }
  }

 private:
  // The parentheses, signs and dot are here so that "nan(0xFFF8000000000000)", "-inf" and "1e-05"
  // are each read as a single word.
  static bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.' || c == '_' || c == '(' || c == ')';
  }

  // The next byte inside quotes; control bytes must be escaped.
  unsigned char Next(const char* what) {
    // Lines are cut at newlines before they get here, so a quoted value cannot run on to the next
    // line: one left open fails on its own line.
    if (pos_ >= text_.size()) Fail(std::string(what) + " lacks its closing quote");
    const auto c = static_cast<unsigned char>(text_[pos_++]);
    if (c < 0x20) Fail("control byte 0x" + HexText(c) + " in " + what + " (write it as an escape)");
    return c;
  }

  // Takes exactly `digits` digits of either case and leaves what follows alone: \xE9 gives 14 * 16
  // + 9 = 233, and \x414 is the byte 0x41 followed by the character "4". With the 2 and 4 digits
  // used here the value fits the char or char16_t it is cast to.
  unsigned Hex(int digits, const char* escape) {
    unsigned value = 0;
    for (int i = 0; i < digits; ++i) {
      const int digit = pos_ < text_.size() ? HexValue(text_[pos_]) : -1;
      if (digit < 0)
        Fail(std::string(escape) + " needs " + std::to_string(digits) + " hexadecimal digits");
      value = value * 16 + static_cast<unsigned>(digit);
      ++pos_;
    }
    return value;
  }

  [[noreturn]] void BadEscape(char e, const char* what) const {
    const auto c = static_cast<unsigned char>(e);
    const std::string shown =
        c > 0x20 && c < 0x7F ? std::string(1, e) : "(byte 0x" + HexText(c) + ")";
    Fail("bad escape \\" + shown + " in " + what);
  }

  static std::string HexText(unsigned char c) {
    std::string out;
    AppendHex(out, c, 2);
    return out;
  }

  // One code point of well-formed UTF-8 (no overlong forms, surrogates or values above
  // U+10FFFF); anything else is refused.
  char32_t Utf8CodePoint() {
    const auto lead = static_cast<unsigned char>(text_[pos_]);
    int length = 0;
    char32_t cp = 0, min = 0;
    // Lead bytes outside these ranges leave length at 0 and are refused: 80 to BF are continuation
    // bytes, C0 and C1 could only start overlong forms, and F5 and up lie beyond U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, cp = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, cp = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, cp = lead & 0x07, min = 0x10000;
    }
    // The length test must come before the loop, which reads ahead without checking bounds. For C3
    // BC the lead gives 3 and the loop makes (3 << 6) | 0x3C = 0xFC, "ü".
    bool good = length != 0 && pos_ + static_cast<size_t>(length) <= text_.size();
    for (int i = 1; good && i < length; ++i) {
      const auto c = static_cast<unsigned char>(text_[pos_ + static_cast<size_t>(i)]);
      good = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    // The lead byte alone does not rule out every bad sequence: E0 80 80 decodes to 0, below its
    // minimum of 0x800, ED A0 80 to the surrogate D800, and F4 90 80 80 to 0x110000.
    if (!good || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      Fail("invalid UTF-8 at byte 0x" + HexText(lead) + " in a text (write raw bytes in a string)");
    pos_ += static_cast<size_t>(length);
    return cp;
  }

  std::string_view text_;
  size_t pos_ = 0;
  int number_;
};

// The special words are handled before from_chars, so that the NaN bits are set here exactly as
// AppendDouble wrote them.
double ParseDouble(Line& line) {
  const std::string_view word = line.Word();
  if (word == "nan") {
    double value;
    std::memcpy(&value, &kDefaultNaNBits, sizeof value);
    return value;
  }
  if (word == "inf") return std::numeric_limits<double>::infinity();
  if (word == "-inf") return -std::numeric_limits<double>::infinity();
  // 23 is the length of "nan(0x" (6), 16 hex digits and ")" (1).
  if (word.size() == 23 && word.substr(0, 6) == "nan(0x" && word.back() == ')') {
    std::uint64_t bits = 0;
    bool good = true;
    for (const char c : word.substr(6, 16)) {
      const int digit = HexValue(c);
      good = good && digit >= 0;
      bits = (bits << 4) | static_cast<std::uint64_t>(digit < 0 ? 0 : digit);
    }
    double value;
    std::memcpy(&value, &bits, sizeof value);
    // The isnan test refuses bits that spell an ordinary number or an infinity, such as
    // 3FF0000000000000, which is 1.0.
    if (good && std::isnan(value)) return value;
    line.Fail("\"" + std::string(word) + "\" is not the bit pattern of a NaN");
  }
  double value = 0;
  const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word has to be used up, so "1.5x" is a bad double. Spelling is judged before range,
  // so "1e999" gets the range message below.
  if (word.empty() || result.ec == std::errc::invalid_argument ||
      result.ptr != word.data() + word.size())
    line.Fail("bad double \"" + std::string(word) + "\"");
  if (result.ec != std::errc()) line.Fail("the double " + std::string(word) + " is out of range");
  return value;
}

// Decimal only, with an optional "-" and no "+": "2147483647" is accepted, "2147483648" is out of
// range and "12a" is a bad integer.
ASInt32 ParseInt(Line& line) {
  const std::string_view word = line.Word();
  ASInt32 value = 0;
  const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || result.ec == std::errc::invalid_argument ||
      result.ptr != word.data() + word.size())
    line.Fail("bad integer \"" + std::string(word) + "\"");
  if (result.ec != std::errc()) line.Fail("the integer " + std::string(word) + " is out of range");
  return value;
}

// The value after "=", up to the end of the line (for "cab", up to its "{").
cab::Value ParseValue(Line& line) {
  const std::string_view kind = line.Word();
  if (kind.empty()) line.Fail("expected a value kind after \"=\"");
  cab::Value value;
  if (kind == "null") {
    value = cab::Null{};
  } else if (kind == "bool") {
    const std::string_view word = line.Word();
    if (word != "true" && word != "false")
      line.Fail("a bool is true or false, not \"" + std::string(word) + "\"");
    // The comparison yields a bool, which selects the bool alternative of the variant.
    value = word == "true";
  } else if (kind == "int") {
    value = ParseInt(line);
  } else if (kind == "double") {
    value = ParseDouble(line);
  } else if (kind == "atom") {
    if (line.Peek() == '"') {
      const std::string name = line.QuotedBytes("an atom name");
      value = cab::Atom{impl::ASAtomFromString(name.c_str())};
    } else if (line.Word() == "null") {
      value = cab::Atom{ASAtomNull};
    } else {
      line.Fail("an atom is a name in quotes or null");
    }
  } else if (kind == "string") {
    const std::string bytes = line.QuotedBytes("a string");
    // One byte more for the terminating zero, which the memcpy takes along from c_str(). Once
    // wrapped in StringPtr the copy has an owner, so it is freed if ExpectEnd then refuses the
    // line.
    auto* copy = static_cast<char*>(impl::ASmalloc(bytes.size() + 1));
    if (copy == nullptr) Raise(kASErrNoMemory);
    std::memcpy(copy, bytes.c_str(), bytes.size() + 1);
    value = cab::StringPtr(copy);
  } else if (kind == "text") {
    const std::u16string units = line.QuotedText();
    value = cab::TextPtr(impl::ASTextFromUnicode(units.c_str(), kUTF16HostEndian));
  } else if (kind == "cab") {
    line.Expect('{', "\"{\" after cab");
    // An empty cabinet: its entries are on the lines that follow, and ParseCabinet fills it after
    // putting it in its parent. ExpectEnd below means that nothing, not even "}", may follow the
    // "{" on its line.
    value = cab::CabPtr(new ASCabRec);
  } else {
    line.Fail("unknown value kind \"" + std::string(kind) + "\"");
  }
  line.ExpectEnd();
  return value;
}

struct OpenCabinet {
  // Not owned here. The address stays good while entries are added around it, because the cabinet
  // lives on the heap and its parent's entry holds just a pointer to it.
  ASCabRec* cab;
  int line;         // where it was opened
  std::string key;  // under which key, as written in the file
};

}  // namespace

// `cab` must not be null. The closing END line is what lets the reader tell a complete file from
// one that was cut short.
std::string FormatCabinet(ASConstCab cab) {
  std::string out(kCabinetMagic);
  out += ' ' + std::to_string(kCabinetFormatVersion) + '\n';
  AppendCabinet(out, *cab, 0);
  out += "END\n";
  return out;
}

ASCab ParseCabinet(std::string_view text) {
  if (text.empty()) Raise(kASErrBadCabinet, "line 1: the file is empty");
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
  // Tested again because a file holding nothing but the byte-order mark is empty once the mark is
  // gone.
  if (text.empty()) Raise(kASErrBadCabinet, "line 1: the file is empty");

  // This owner holds the whole tree until the release at the end, since nested cabinets are put
  // into their parents as soon as they are opened.
  cab::CabPtr root(new ASCabRec);
  // The bottom element is the top cabinet, so a size of 1 means that no nested cabinet is open,
  // and the size equals the level a new child would have.
  std::vector<OpenCabinet> open{{root.get(), 0, {}}};
  bool ended = false;
  int number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t stop = text.find('\n', start);
    // The last line may lack its newline. `start` then becomes size + 1, which ends the loop.
    if (stop == std::string_view::npos) stop = text.size();
    Line line(text.substr(start, stop - start), ++number);
    start = stop + 1;

    if (number == 1) {
      if (line.Word() != kCabinetMagic)
        line.Fail("not a cabinet file (the first line must be \"" + std::string(kCabinetMagic) +
                  " " + std::to_string(kCabinetFormatVersion) + "\")");
      const std::string_view version = line.Word();
      if (version.empty() || version.find_first_not_of("0123456789") != std::string_view::npos)
        line.Fail("bad format version \"" + std::string(version) + "\"");
      // Compared as text, so "01" is an unknown version, not version 1.
      if (version != std::to_string(kCabinetFormatVersion))
        line.Fail("unknown format version " + std::string(version) + " (this host reads version " +
                  std::to_string(kCabinetFormatVersion) + ")");
      line.ExpectEnd();
      continue;
    }
    const char first = line.Peek();
    if (first == '\0' || first == '#') continue;  // a blank line or a comment
    if (ended) line.Fail("text after the END line");

    // A reference into the vector: the push_back and pop_back below can invalidate it, so it must
    // not be used after either of them.
    OpenCabinet& current = open.back();
    if (first == '}') {
      if (open.size() == 1) line.Fail("\"}\" without an open cabinet");
      line.Expect('}', "\"}\"");
      line.ExpectEnd();
      open.pop_back();
      continue;
    }
    if (first != '"') {
      if (line.Word() != "END") line.Fail("expected a key in quotes, \"}\" or END");
      line.ExpectEnd();
      if (open.size() > 1)
        line.Fail("END inside the cabinet " + open.back().key + " opened on line " +
                  std::to_string(open.back().line));
      ended = true;
      continue;
    }

    std::string key = line.QuotedBytes("a key");
    std::string shownKey;
    AppendQuotedBytes(shownKey, key);
    // Has to be checked before Put, which would replace the earlier value without a word.
    if (current.cab->Find(key) != nullptr)
      line.Fail("the key " + shownKey + " appears twice in one cabinet");
    line.Expect('=', "\"=\" after the key");
    cab::Value value = ParseValue(line);
    if (auto* child = std::get_if<cab::CabPtr>(&value)) {
      // With 256 cabinets open, counting the top one, the new child is level 256 and still
      // allowed; with 257 open it is refused.
      if (static_cast<int>(open.size()) > kMaxCabinetDepth)
        line.Fail("cabinets nest deeper than " + std::to_string(kMaxCabinetDepth) + " levels");
      // The address must be taken before `value` is moved into the parent, which leaves `child`
      // empty.
      ASCabRec* opened = child->get();
      current.cab->Put(key, std::move(value));
      open.push_back({opened, number, std::move(shownKey)});
    } else {
      current.cab->Put(key, std::move(value));
    }
  }

  // Checked before the missing END line, because the key and line of the unclosed cabinet tell the
  // user more.
  if (open.size() > 1)
    Raise(kASErrBadCabinet, "line " + std::to_string(number) +
                                ": the file ends inside the cabinet " + open.back().key +
                                " opened on line " + std::to_string(open.back().line));
  if (!ended)
    Raise(kASErrBadCabinet,
          "line " + std::to_string(number) + ": the file ends without its END line");
  return root.release();
}

namespace impl {

void ASCabWriteToStream(ASConstCab cab, ASStm stream) {
  if (cab == nullptr) Raise(kASErrBadParameter, "ASCabWriteToStream: no cabinet");
  if (stream == nullptr) Raise(kASErrBadParameter, "ASCabWriteToStream: no stream");
  const std::string text = FormatCabinet(cab);
  // The stream call takes its count as an ASInt32, so a long text goes out in pieces of 1 MiB: 2.5
  // MiB makes two full writes and one of half a MiB.
  constexpr size_t kChunk = size_t{1} << 20;
  for (size_t done = 0; done < text.size(); done += kChunk) {
    const size_t n = std::min(kChunk, text.size() - done);
    ASStmWrite(text.data() + done, 1, static_cast<ASInt32>(n), stream);
  }
}

// A cabinet is read whole: from a file, only from a regular file within the limit of files
// read whole (a device or a pipe could be read forever).
ASCab ASCabReadFromStream(ASStm stream) {
  if (stream == nullptr) Raise(kASErrBadParameter, "ASCabReadFromStream: no stream");
  // Streams that are not backed by a file skip these checks and rely on the size limit further
  // down.
  if (const ASFileRec* file = stream->File()) {
    struct stat info {};
    // Asks about the open descriptor, not the path, so the answer is for the very file that will
    // be read even if the path now names another.
    if (fstat(file->fd, &info) != 0)
      Raise(kASErrFileRead, "\"" + file->path + "\": " + std::strerror(errno));
    const std::string problem = WholeFileProblem(info);
    if (!problem.empty()) Raise(kASErrFileRead, "\"" + file->path + "\" " + problem);
  }
  const std::string text = ReadAll(stream, kWholeFileLimit);
  // Applies to streams of both sorts, and to a file that grew after the check above.
  if (text.size() > kWholeFileLimit)
    Raise(kASErrBadCabinet, "the cabinet is larger than " + std::to_string(kWholeFileLimit >> 20) +
                                " MB, more than a cabinet file may hold");
  return ParseCabinet(text);
}

}  // namespace impl
}  // namespace qs::host
