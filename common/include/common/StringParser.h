#pragma once
// CStringParser splits one UTF-16 text into fields by a small option set: separator, quote
// and escape characters, merging of repeated separators, the empty last field and keeping
// of quotes. All fields of a text live in one block that the parser owns until the next
// Parse or its destruction.

#include <cstddef>

#include <platform/Strings.h>

// The six option bytes. Each is compared with UTF-16 units, so only characters below 0x80
// are meaningful; 0 disables the quote or the escape character.
struct StringParserOptions {
  char separator = ',';
  char quote = '"';
  char escape = 0;
  char mergeSeparators = 0;  // non-zero: a run of separators counts as one
  char noEmptyLastField =
      1;                // non-zero: a text ending with a separator has no empty field after it
  char keepQuotes = 0;  // non-zero: quotes that open or close a quoted part stay in the field
};

// The standard set: "," separator, double quote, no escape, no merging, no empty last field,
// quotes removed.
StringParserOptions StandardStringParserOptions();

class CStringParser {
 public:
  CStringParser() = default;
  virtual ~CStringParser();
  CStringParser(const CStringParser&) = delete;
  CStringParser& operator=(const CStringParser&) = delete;

  // Frees the previous fields and splits the text; returns the field count. A null text
  // gives 0. When the block cannot be allocated, errno is ENOMEM and the count is 0.
  int Parse(const char16_t* text, const StringParserOptions& options);
  int Parse(const CStringW& text, const StringParserOptions& options);

  void Free();

  int GetCount() const { return m_count; }
  // The i-th field as a NUL-terminated text (valid until the next Parse or Free).
  const char16_t* GetField(int index) const { return m_fields[index]; }
  // Its length in UTF-16 units; a field may hold NUL units when the text did.
  size_t GetFieldLength(int index) const;
  CStringW GetFieldW(int index) const { return CStringW(GetField(index), GetFieldLength(index)); }

 private:
  int ParseView(std::u16string_view text, const StringParserOptions& options);

  void* m_block = nullptr;               // the table of field pointers, then the field characters
  const char16_t** m_fields = nullptr;   // inside m_block, ended by a null pointer
  const char16_t* m_blockEnd = nullptr;  // one past the last field's terminating NUL
  int m_count = 0;
};
