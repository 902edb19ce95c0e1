#pragma once
// The simple-font encodings: code → glyph name (null for .notdef), generated into
// FontEncodingData.cpp by gen_font_tables.py.

namespace qs::host::content {

extern const char* const kStandardEncoding[256];
extern const char* const kWinAnsiEncoding[256];
extern const char* const kMacRomanEncoding[256];
extern const char* const kMacExpertEncoding[256];
extern const char* const kSymbolEncoding[256];
extern const char* const kZapfDingbatsEncoding[256];

}  // namespace qs::host::content
