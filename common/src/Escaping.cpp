/*
 * Escapes and unescapes text for XML, script strings, string literals, delimited fields and
 * "key,value" lines. Most functions change the string in place through a few templates that serve
 * both UTF-8 and UTF-16, and build a new string that replaces the old one only if something
 * matched. Where several replacements run in sequence, their order matters: the character that
 * introduces an escape is escaped first and unescaped last. FormatStringMapW and ParseStringMapW
 * are a pair, joined by the numeric references that one writes and the other decodes.
 */
#include <common/Escaping.h>

#include <cstdio>

#include <common/StringParser.h>
#include <platform/Unicode.h>

namespace {

// Replaces every occurrence of `from` by `to`, left to right, never looking at what it
// wrote; returns the count.
template <typename Str, typename View>
int ReplaceAll(Str& text, View from, View to) {
  // An empty pattern matches everywhere without moving on, so the loop would not end.
  if (from.empty()) return 0;
  Str out;
  int count = 0;
  size_t pos = 0;
  for (size_t at; (at = text.find(from.data(), pos, from.size())) != Str::npos;
       pos = at + from.size()) {
    out.append(text, pos, at - pos);
    out.append(to.data(), to.size());
    ++count;
  }
  if (count == 0) return 0;
  out.append(text, pos, Str::npos);
  text = std::move(out);
  return count;
}

// These overloads let string literals convert to views, which the template's own argument
// deduction would not do.
int Replace(CString& text, std::string_view from, std::string_view to) {
  return ReplaceAll(text, from, to);
}
int Replace(CStringW& text, std::u16string_view from, std::u16string_view to) {
  return ReplaceAll(text, from, to);
}

template <typename Str>
Str ReferenceText(unsigned value) {
  std::string digits = "&#" + std::to_string(value) + ";";
  // The digits are plain ASCII, so copying them one by one also widens them correctly to UTF-16.
  return Str(digits.begin(), digits.end());
}

template <typename Str>
int ReplaceCharWithReference(Str& text, typename Str::value_type ch, unsigned value) {
  const Str reference = ReferenceText<Str>(value);
  Str out;
  int count = 0;
  for (auto c : text) {
    if (c == ch) {
      out += reference;
      ++count;
    } else {
      out.push_back(c);
    }
  }
  if (count) text = std::move(out);
  return count;
}

// Decodes "&#digits;" references in one pass. `maxDigits` limits the digits of a reference;
// `append` writes the character of a value up to 0x10FFFF (larger values are no reference).
template <typename Str, typename Append>
int DecodeReferences(Str& text, size_t maxDigits, Append append) {
  using Ch = typename Str::value_type;
  // pos is where the search goes on and copied is the start of the text not yet moved to out; both
  // step past a reference once it is decoded.
  Str out;
  int count = 0;
  size_t pos = 0;
  size_t copied = 0;
  while ((pos = text.find(Ch('&'), pos)) != Str::npos) {
    size_t end = pos + 2;
    // The length test comes first, so text[pos + 1] is not read when "&" is the last character.
    if (end > text.size() || text[pos + 1] != Ch('#')) {
      ++pos;
      continue;
    }
    unsigned long value = 0;
    // With a limit of three digits, "&#1234;" stops at the 4, finds no semicolon there and stays
    // as it is.
    while (end < text.size() && text[end] >= Ch('0') && text[end] <= Ch('9') &&
           end - pos - 2 < maxDigits) {
      value = value * 10 + static_cast<unsigned long>(text[end] - Ch('0'));
      // Stopping here keeps a long run of digits from overflowing the value; the test below then
      // rejects it.
      if (value > 0x10FFFF) break;
      ++end;
    }
    const size_t digits = end - pos - 2;
    if (digits == 0 || end >= text.size() || text[end] != Ch(';') || value > 0x10FFFF) {
      // Moves on by one character only, so a reference right behind a broken one is still found:
      // "&#&#65;" becomes "&#A".
      ++pos;
      continue;
    }
    out.append(text, copied, pos - copied);
    append(out, static_cast<char32_t>(value));
    ++count;
    // The search goes on behind the semicolon, so decoded text is not decoded again: "&#38;#65;"
    // becomes "&#65;".
    pos = end + 1;
    copied = pos;
  }
  if (count == 0) return 0;
  out.append(text, copied, Str::npos);
  text = std::move(out);
  return count;
}

template <typename Str>
void QuoteFieldT(Str& text, typename Str::value_type separator) {
  using Ch = typename Str::value_type;
  const Ch quote[] = {Ch('"')};
  const Ch doubled[] = {Ch('"'), Ch('"')};
  // Quotes are doubled before the outer pair is added, or that pair would be doubled too: a"b
  // becomes "a""b".
  const int quotes =
      Replace(text, std::basic_string_view<Ch>(quote, 1), std::basic_string_view<Ch>(doubled, 2));
  if (quotes > 0 || text.find(Ch('\n')) != Str::npos || text.find(Ch('\r')) != Str::npos ||
      text.find(separator) != Str::npos) {
    text.insert(text.begin(), Ch('"'));
    text.push_back(Ch('"'));
  }
}

// What would break a "key,value" line: the reference's own "&" first, then the comma, the
// quote the line parser would take as syntax, and the line ends.
CStringW EscapeMapText(CStringW text) {
  // Traced for "a&,b": first "a&#38;,b", then "a&#38;&#44;b". With the comma first, the "&" of its
  // own reference would be escaped as well.
  ReplaceCharWithEntityW(u'&', text);
  ReplaceCharWithEntityW(u',', text);
  ReplaceCharWithEntityW(u'"', text);
  ReplaceCharWithEntityW(u'\r', text);
  ReplaceCharWithEntityW(u'\n', text);
  return text;
}

}  // namespace

// The ampersand goes first so that those of the later entities stay intact. Curly quotes become
// the plain entities and the long dash a hyphen, so unescaping does not bring them back.
void EscapeXml(CString& text) {
  Replace(text, "&", "&amp;");
  Replace(text, "<", "&lt;");
  Replace(text, ">", "&gt;");
  Replace(text, "\"", "&quot;");
  Replace(text, "\u201C", "&quot;");
  Replace(text, "\u201D", "&quot;");
  Replace(text, "\u2019", "&apos;");
  Replace(text, "'", "&apos;");
  Replace(text, "\u2014", "-");
}

void EscapeXmlW(CStringW& text) {
  Replace(text, u"&", u"&amp;");
  Replace(text, u"<", u"&lt;");
  Replace(text, u">", u"&gt;");
  Replace(text, u"\"", u"&quot;");
  Replace(text, u"\u201C", u"&quot;");
  Replace(text, u"\u201D", u"&quot;");
  Replace(text, u"\u2019", u"&apos;");
  Replace(text, u"'", u"&apos;");
  Replace(text, u"\u2014", u"-");
}

void UnescapeXmlW(CStringW& text) {
  Replace(text, u"&lt;", u"<");
  Replace(text, u"&gt;", u">");
  Replace(text, u"&quot;", u"\"");
  Replace(text, u"&apos;", u"'");
  // Last, so that "&amp;lt;" becomes "&lt;" and is not turned further into "<".
  Replace(text, u"&amp;", u"&");
}

// Goes through the text once, so no backslash it wrote is escaped again. Both kinds of quotes are
// escaped, which lets the result stand between either.
CStringW EscapeScriptStringW(const CStringW& text) {
  CStringW out;
  out.reserve(text.size() + 8);
  for (const char16_t c : text) {
    switch (c) {
      case u'\\':
        out += u"\\\\";
        break;
      case u'"':
        out += u"\\\"";
        break;
      case u'\'':
        out += u"\\'";
        break;
      case u'\n':
        out += u"\\n";
        break;
      case u'\r':
        out += u"\\r";
        break;
      case u'\t':
        out += u"\\t";
        break;
      default:
        // U+2028 and U+2029 are line terminators in JavaScript, so they are escaped like the
        // control characters without a short form.
        if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029) {
          // Room for a backslash, "u", four hex digits and the closing zero, seven in all.
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
          out += qs::platform::Utf8ToUtf16(escape);
        } else {
          out += c;
        }
    }
  }
  return out;
}

CString EscapeScriptString(const CString& text) {
  return qs::platform::Utf16ToUtf8(EscapeScriptStringW(qs::platform::Utf8ToUtf16(text)));
}

void EscapeStringLiteralW(CStringW& text) {
  // Must come first, or the backslashes written by the lines below would be doubled.
  Replace(text, u"\\", u"\\\\");
  Replace(text, u"\b", u"\\b");
  Replace(text, u"\n", u"\\n");
  Replace(text, u"\r", u"\\r");
  Replace(text, u"\t", u"\\t");
  Replace(text, u"\"", u"\\\"");
}

int ReplaceCharWithEntity(char ch, CString& text) {
  // Without the cast, a byte such as 0xE9 would be negative where char is signed and give a huge
  // number instead of 233.
  return ReplaceCharWithReference(text, ch, static_cast<unsigned char>(ch));
}

int ReplaceCharWithEntityW(char16_t ch, CStringW& text) {
  return ReplaceCharWithReference(text, ch, ch);
}

int DecodeNumericReferences(CString& text) {
  // Three digits limit the value to 999. A reference to 0 is removed from the text but still
  // counted.
  return DecodeReferences(text, 3, [](CString& out, char32_t value) {
    if (value != 0) qs::platform::AppendUtf8(out, value);
  });
}

int DecodeNumericEntitiesW(CStringW& text) {
  // The largest size_t means no limit on digits, so leading zeros are accepted in any number.
  return DecodeReferences(text, static_cast<size_t>(-1), [](CStringW& out, char32_t value) {
    if (value > 0xFFFF) {
      qs::platform::AppendUtf16(out, value);
    } else if (value != 0) {
      out.push_back(static_cast<char16_t>(value));  // a single unit, a lone surrogate included
    }
  });
}

void QuoteFieldIfNeeded(CString& text, char separator) { QuoteFieldT(text, separator); }
void QuoteFieldIfNeededW(CStringW& text, char16_t separator) { QuoteFieldT(text, separator); }

// Writes one "key,value" line per entry, the last one ended too. An empty map gives empty text.
void FormatStringMapW(const CMapStringToStringW& map, CStringW& text) {
  text.clear();
  for (const auto& [key, value] : map) {
    text += EscapeMapText(key);
    text += u',';
    text += EscapeMapText(value);
    text += u'\n';
  }
}

// Replaces what the map held. If a key occurs on two lines, the later value wins.
void ParseStringMapW(CMapStringToStringW& map, const CStringW& text) {
  map.clear();
  StringParserOptions options = StandardStringParserOptions();
  // A line "key," is an entry whose value is empty, as it was written.
  options.noEmptyLastField = 0;
  CStringParser parser;
  size_t pos = 0;
  while (pos < text.size()) {
    // Skips a whole run of line-end characters, so "\r\n" and empty lines make no entries.
    size_t start = text.find_first_not_of(u"\r\n", pos);
    if (start == CStringW::npos) break;
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == CStringW::npos) end = text.size();
    pos = end;
    // A line without a second field is left out; fields after the second are ignored.
    if (parser.Parse(text.substr(start, end - start), options) < 2) continue;
    CStringW key = parser.GetFieldW(0);
    CStringW value = parser.GetFieldW(1);
    // Decoded only after the split, so a comma or quote that was escaped in a key or value cannot
    // act as syntax.
    DecodeNumericEntitiesW(key);
    DecodeNumericEntitiesW(value);
    map[key] = std::move(value);
  }
}
