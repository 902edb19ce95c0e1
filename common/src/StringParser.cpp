/*
 * Splits UTF-16 text into fields at a separator, with quoting and escaping. ParseView runs the
 * same pass twice: first to count fields and units, then to fill one block allocated to exactly
 * that size. The block holds the pointer table followed by the NUL-terminated fields, and it lives
 * until the next parse or Free.
 */
#include <common/StringParser.h>

#include <cerrno>
#include <cstdlib>

StringParserOptions StandardStringParserOptions() { return StringParserOptions{}; }

namespace {

// An option byte matches a unit only when it is set and below 0x80.
bool Is(char16_t unit, char option) {
  const auto byte = static_cast<unsigned char>(option);
  return byte != 0 && byte < 0x80 && unit == static_cast<char16_t>(byte);
}

// One pass over the text. Without an output it only counts fields and units (the
// terminating NULs included); with one it writes the fields and their pointers.
struct SplitPass {
  std::u16string_view text;
  const StringParserOptions& options;
  const char16_t** table = nullptr;  // null on the counting pass
  char16_t* out = nullptr;
  int fields = 0;
  size_t units = 0;

  void Put(char16_t unit) {
    // `units` advances on both passes, so the count matches what the second pass writes.
    if (out) out[units] = unit;
    ++units;
  }

  void Run() {
    const size_t len = text.size();
    const char16_t escape = static_cast<char16_t>(static_cast<unsigned char>(options.escape));
    bool inQuote = false;
    // Tells a text that ends in a separator from one that ends in a character, which decides on
    // the empty last field.
    bool endedAtSeparator = false;
    size_t pos = 0;
    while (pos < len) {
      if (table) table[fields] = out + units;
      for (;;) {
        size_t escapes = 0;
        if (pos < len && Is(text[pos], options.escape)) {
          while (pos < len && text[pos] == escape) {
            ++escapes;
            ++pos;
          }
        }
        bool copy = true;
        const bool quoteHere = pos < len && Is(text[pos], options.quote);
        if (quoteHere) {
          // Escapes count only in front of a quote, where each pair becomes one escape and an odd
          // one makes the quote literal. One escape gives a bare literal quote, two give one
          // escape and a working quote, three give one escape and a literal quote. Before other
          // characters they are copied unchanged.
          if (escapes % 2 == 0) {
            if (inQuote && pos + 1 < len && text[pos + 1] == text[pos]) {
              ++pos;  // a doubled quote inside quotes: the second one is copied as a literal
            } else {
              inQuote = !inQuote;
              copy = options.keepQuotes != 0;
            }
          }
          escapes /= 2;
        }
        for (size_t i = 0; i < escapes; ++i) Put(escape);
        if (pos >= len) break;
        // Inside quotes a separator is ordinary text and falls through to the copy below.
        if (!inQuote && !quoteHere && Is(text[pos], options.separator)) {
          ++pos;
          // Merging makes two fields of "a,,b" instead of three.
          if (options.mergeSeparators) {
            while (pos < len && Is(text[pos], options.separator)) ++pos;
          }
          endedAtSeparator = true;
          break;
        }
        if (copy) Put(text[pos]);
        endedAtSeparator = false;
        ++pos;
      }
      Put(u'\0');
      ++fields;
    }
    // With a comma as separator, "a," gives "a" and an empty field unless noEmptyLastField is set.
    if (endedAtSeparator && options.noEmptyLastField == 0) {
      if (table) table[fields] = out + units;
      Put(u'\0');
      ++fields;
    }
    // The table ends in a null pointer, which is the extra entry in tableBytes.
    if (table) table[fields] = nullptr;
  }
};

}  // namespace

CStringParser::~CStringParser() { Free(); }

void CStringParser::Free() {
  std::free(m_block);
  m_block = nullptr;
  m_fields = nullptr;
  m_blockEnd = nullptr;
  m_count = 0;
}

size_t CStringParser::GetFieldLength(int index) const {
  // Fields lie back to back, so the length is the distance to the next one less the NUL. With "ab"
  // and "c", field 0 spans 3 units and has length 2. The index must be from 0 to m_count - 1.
  const char16_t* end = index + 1 < m_count ? m_fields[index + 1] : m_blockEnd;
  return static_cast<size_t>(end - m_fields[index]) - 1;
}

int CStringParser::Parse(const char16_t* text, const StringParserOptions& options) {
  if (!text) {
    Free();
    return 0;
  }
  return ParseView(std::u16string_view(text), options);
}

int CStringParser::Parse(const CStringW& text, const StringParserOptions& options) {
  return ParseView(text, options);
}

int CStringParser::ParseView(std::u16string_view text, const StringParserOptions& options) {
  // The old block goes before the text is read, so the text must not lie in this parser's own
  // fields.
  Free();
  if (text.empty()) return 0;

  SplitPass count{text, options};
  count.Run();
  if (count.fields == 0) return 0;

  const size_t tableBytes = sizeof(const char16_t*) * (static_cast<size_t>(count.fields) + 1);
  // The pointers come first because they need the stricter alignment.
  void* block = std::malloc(tableBytes + sizeof(char16_t) * count.units);
  if (!block) {
    // errno tells a lack of memory from a text without fields, as both return 0.
    errno = ENOMEM;
    return 0;
  }
  SplitPass fill{text, options};
  fill.table = static_cast<const char16_t**>(block);
  fill.out = reinterpret_cast<char16_t*>(static_cast<char*>(block) + tableBytes);
  fill.Run();

  m_block = block;
  m_fields = fill.table;
  m_blockEnd = fill.out + fill.units;
  m_count = fill.fields;
  return m_count;
}
