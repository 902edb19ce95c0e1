// PDFDocEncoding and the PDF text-string forms.
#include "as/PDFDocEncoding.h"

#include <platform/Unicode.h>

namespace qs::host {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// 0x18-0x1F: the spacing accents.
constexpr char16_t kAccents[8] = {
    0x02D8,  // breve
    0x02C7,  // caron
    0x02C6,  // circumflex
    0x02D9,  // dot above
    0x02DD,  // double acute
    0x02DB,  // ogonek
    0x02DA,  // ring
    0x02DC,  // small tilde
};

// 0x80-0xA0; 0x9F is undefined.
constexpr char16_t kHigh[33] = {
    0x2022,        // 80 bullet
    0x2020,        // 81 dagger
    0x2021,        // 82 double dagger
    0x2026,        // 83 ellipsis
    0x2014,        // 84 em dash
    0x2013,        // 85 en dash
    0x0192,        // 86 florin
    0x2044,        // 87 fraction slash
    0x2039,        // 88 single left angle quote
    0x203A,        // 89 single right angle quote
    0x2212,        // 8A minus
    0x2030,        // 8B per mille
    0x201E,        // 8C double low quote
    0x201C,        // 8D left double quote
    0x201D,        // 8E right double quote
    0x2018,        // 8F left single quote
    0x2019,        // 90 right single quote
    0x201A,        // 91 single low quote
    0x2122,        // 92 trade mark
    0xFB01,        // 93 fi ligature
    0xFB02,        // 94 fl ligature
    0x0141,        // 95 L with stroke
    0x0152,        // 96 OE
    0x0160,        // 97 S caron
    0x0178,        // 98 Y diaeresis
    0x017D,        // 99 Z caron
    0x0131,        // 9A dotless i
    0x0142,        // 9B l with stroke
    0x0153,        // 9C oe
    0x0161,        // 9D s caron
    0x017E,        // 9E z caron
    kReplacement,  // 9F undefined
    0x20AC,        // A0 euro
};

}  // namespace

char16_t PDFDocEncodingToUnicode(std::uint8_t byte) {
  if (byte >= 0x18 && byte <= 0x1F) return kAccents[byte - 0x18];
  if (byte >= 0x80 && byte <= 0xA0) return kHigh[byte - 0x80];
  if (byte == 0x7F || byte == 0xAD) return kReplacement;
  return byte;  // 0x00-0x17, ASCII, and Latin-1 from 0xA1
}

bool UnicodeToPDFDocEncoding(char16_t unit, std::uint8_t& byte) {
  if (unit < 0x18 || (unit >= 0x20 && unit < 0x7F) ||
      (unit >= 0xA1 && unit <= 0xFF && unit != 0xAD)) {
    byte = static_cast<std::uint8_t>(unit);
    return true;
  }
  for (int i = 0; i < 8; ++i) {
    if (kAccents[i] == unit) {
      byte = static_cast<std::uint8_t>(0x18 + i);
      return true;
    }
  }
  for (int i = 0; i < 33; ++i) {
    if (kHigh[i] == unit && unit != kReplacement) {
      byte = static_cast<std::uint8_t>(0x80 + i);
      return true;
    }
  }
  return false;
}

bool FitsPDFDocEncoding(std::u16string_view text) {
  std::uint8_t byte = 0;
  for (char16_t unit : text)
    if (!UnicodeToPDFDocEncoding(unit, byte)) return false;
  return true;
}

std::u16string PDTextToUnicode(std::string_view bytes) {
  std::u16string out;
  const auto at = [&](size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
    out.reserve((bytes.size() - 2) / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      out.push_back(static_cast<char16_t>((at(i) << 8) | at(i + 1)));
    return out;
  }
  if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
    return platform::Utf8ToUtf16(bytes.substr(3));
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) out.push_back(PDFDocEncodingToUnicode(at(i)));
  return out;
}

std::string UnicodeToPDText(std::u16string_view text) {
  std::string out;
  // Text that starts with "\u00FE\u00FF" or "\u00EF\u00BB\u00BF" would read back as a
  // marked string in PDFDocEncoding; it goes out as UTF-16 instead.
  const bool looksMarked =
      text.substr(0, 2) == u"\u00FE\u00FF" || text.substr(0, 3) == u"\u00EF\u00BB\u00BF";
  if (!looksMarked && FitsPDFDocEncoding(text)) {
    out.reserve(text.size());
    std::uint8_t byte = 0;
    for (char16_t unit : text) {
      UnicodeToPDFDocEncoding(unit, byte);
      out.push_back(static_cast<char>(byte));
    }
    return out;
  }
  out.reserve(2 + 2 * text.size());
  out.push_back('\xFE');
  out.push_back('\xFF');
  for (char16_t unit : text) {
    out.push_back(static_cast<char>(unit >> 8));
    out.push_back(static_cast<char>(unit & 0xFF));
  }
  return out;
}

}  // namespace qs::host
