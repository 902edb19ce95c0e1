// Glyph names to Unicode.
#include "font/FontGlyphNames.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include <platform/Unicode.h>

#include "font/FontEncodings.h"

namespace qs::host::content {
namespace {

// Turns glyph names into UTF-16 text in two flavours that share one splitter. ForEachComponent
// drops the suffix, cuts the rest at underscores and joins what a component function returns for
// the pieces. Component is the strict flavour, trying the glyph list and then the numeric forms;
// TexComponent wraps it with ligature letters, TeX names and size suffixes. WinAnsiCodes inverts
// the WinAnsi table through the strict flavour and keeps the result for the life of the process. A
// name that nothing recognises yields empty text, not an error.
bool IsHex(const std::string& s, size_t from, size_t count) {
  if (s.size() < from + count) return false;
  // Lowercase digits are refused, so an ordinary name such as "uface" is not taken for U+FACE.
  for (size_t i = from; i < from + count; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i])) ||
        std::islower(static_cast<unsigned char>(s[i])))
      return false;
  return true;
}

// Excludes the surrogates D800 to DFFF, which are no characters on their own, and values past the
// end of Unicode. The numeric name forms are checked with this before they are appended.
bool Scalar(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

// One component of a glyph name (no suffix, no underscore).
std::u16string Component(const std::string& name) {
  std::u16string out;
  if (name.empty()) return out;
  // The binary search needs kGlyphList in strcmp order. It returns the first entry not below the
  // name, so the equality test after it tells a hit from a mere neighbour.
  const auto found = std::lower_bound(kGlyphList, kGlyphList + kGlyphListSize, name,
                                      [](const GlyphListEntry& e, const std::string& key) {
                                        return std::strcmp(e.name, key.c_str()) < 0;
                                      });
  if (found != kGlyphList + kGlyphListSize && name == found->name) {
    for (char32_t c : found->value)
      if (c != 0) platform::AppendUtf16(out, c);
    return out;
  }
  // uniXXXX[XXXX...]: one or more UTF-16 code units in groups of four.
  if (name.size() >= 7 && name.compare(0, 3, "uni") == 0 && (name.size() - 3) % 4 == 0 &&
      IsHex(name, 3, name.size() - 3)) {
    // "uni00410042" has eight digits after the prefix, read as 0041 and 0042, which gives "AB".
    for (size_t i = 3; i < name.size(); i += 4) {
      const char32_t c = static_cast<char32_t>(std::stoul(name.substr(i, 4), nullptr, 16));
      // One surrogate group rejects the whole name, including groups already appended:
      // "uni0041D800" gives empty text, not "A".
      if (!Scalar(c)) return {};
      platform::AppendUtf16(out, c);
    }
    return out;
  }
  // uXXXX to uXXXXXX: one code point.
  if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u' && IsHex(name, 1, name.size() - 1)) {
    // Four to six hex digits were checked above, so stoul neither throws nor overflows. The value
    // can still lie beyond Unicode, as in "uFFFFFF", and then the result stays empty.
    const char32_t c = static_cast<char32_t>(std::stoul(name.substr(1), nullptr, 16));
    if (Scalar(c)) platform::AppendUtf16(out, c);
    return out;
  }
  return out;
}

// The f ligatures, read as the letters they join.
constexpr std::pair<const char*, const char16_t*> kLigatures[] = {
    {"ff", u"ff"}, {"ffi", u"ffi"}, {"ffl", u"ffl"}, {"fi", u"fi"}, {"fl", u"fl"}};

// Glyph names of TeX's fonts (Computer Modern, AMS, Latin Modern) that the glyph list lacks,
// sorted by name.
constexpr std::pair<const char*, char32_t> kTexNames[] = {
    {"angbracketleft", 0x27E8},
    {"angbracketright", 0x27E9},
    {"arrowbothv", 0x2195},
    {"arrowdblbothv", 0x21D5},
    {"arrowhookleft", 0x21AA},
    {"arrowhookright", 0x21A9},
    {"arrownortheast", 0x2197},
    {"arrownorthwest", 0x2196},
    {"arrowsoutheast", 0x2198},
    {"arrowsouthwest", 0x2199},
    {"bardbl", 0x2016},
    {"ceilingleft", 0x2308},
    {"ceilingright", 0x2309},
    {"circlecopyrt", 0x20DD},
    {"circledivide", 0x2298},
    {"circledot", 0x2299},
    {"circleminus", 0x2296},
    {"contintegral", 0x222E},
    {"coproduct", 0x2210},
    {"diamondmath", 0x22C4},
    {"dotlessj", 0x0237},
    {"epsilon1", 0x03F5},
    {"flat", 0x266D},
    {"floorleft", 0x230A},
    {"floorright", 0x230B},
    {"follows", 0x227B},
    {"followsequal", 0x2AB0},
    {"greatermuch", 0x226B},
    {"greaterorequalslant", 0x2A7E},
    {"harpoonleftdown", 0x21BD},
    {"harpoonleftup", 0x21BC},
    {"harpoonrightdown", 0x21C1},
    {"harpoonrightup", 0x21C0},
    {"hatwide", 0x0302},
    {"hatwider", 0x0302},
    {"hatwidest", 0x0302},
    {"intersectionsq", 0x2293},
    {"kappa1", 0x03F0},
    {"latticetop", 0x22A4},
    {"lessmuch", 0x226A},
    {"lessorequalslant", 0x2A7D},
    {"lscript", 0x2113},
    {"mapsto", 0x21A6},
    {"natural", 0x266E},
    {"negationslash", 0x0338},
    {"owner", 0x220B},
    {"pi1", 0x03D6},
    {"precedesequal", 0x2AAF},
    {"prime", 0x2032},
    {"rho1", 0x03F1},
    {"sharp", 0x266F},
    {"similarequal", 0x2243},
    {"slurabove", 0x2322},
    {"slurbelow", 0x2323},
    {"square", 0x25A1},
    {"star", 0x22C6},
    {"subsetsqequal", 0x2291},
    {"supersetsqequal", 0x2292},
    {"tie", 0x2040},
    {"tildewide", 0x02DC},
    {"tildewider", 0x02DC},
    {"tildewidest", 0x02DC},
    {"triangle", 0x25B3},
    {"triangleinv", 0x25BD},
    {"triangleleft", 0x25C1},
    {"triangleright", 0x25B7},
    {"turnstileleft", 0x22A2},
    {"turnstileright", 0x22A3},
    {"unionmulti", 0x228E},
    {"unionsq", 0x2294},
    {"vector", 0x20D7},
    {"visiblespace", 0x2423},
    {"wreathproduct", 0x2240},
};

// The sizes and pieces of the extension font's delimiters and operators
// ("parenleftbig", "summationdisplay", "bracelefttp", ...) read as the plain character.
constexpr const char* kSizeSuffixes[] = {"Bigg", "bigg", "Big", "big", "display",
                                         "text", "tp",   "bt",  "mid", "ex"};

std::u16string TexComponent(const std::string& name) {
  // Ligatures are tested before the glyph list so that "fi" gives two letters even if the list has
  // a single character for it.
  for (const auto& [ligature, letters] : kLigatures)
    if (name == ligature) return letters;
  std::u16string out = Component(name);
  // The glyph list gives some of TeX's pieces private-use values; a character is better.
  const bool privateUse = out.size() == 1 && out[0] >= 0xE000 && out[0] <= 0xF8FF;
  if (!out.empty() && !privateUse) return out;
  // A private-use value is kept as the last resort, returned when neither the TeX names nor a
  // shortened name gives anything.
  const std::u16string listed = out;
  out.clear();
  // A new entry in kTexNames must go in its sorted place, or this search can miss it and its
  // neighbours.
  const auto found = std::lower_bound(
      std::begin(kTexNames), std::end(kTexNames), name,
      [](const auto& e, const std::string& key) { return std::strcmp(e.first, key.c_str()) < 0; });
  if (found != std::end(kTexNames) && name == found->first) {
    platform::AppendUtf16(out, found->second);
    return out;
  }
  for (const char* suffix : kSizeSuffixes) {
    const size_t n = std::strlen(suffix);
    // At least two characters must remain once the suffix is cut, which keeps very short names
    // whole.
    if (name.size() > n + 1 && name.compare(name.size() - n, n, suffix) == 0) {
      // The stem goes through all the steps again: "coproductdisplay" becomes "coproduct", which
      // the TeX names map to 0x2210. The recursion ends because the name gets shorter with each
      // call.
      out = TexComponent(name.substr(0, name.size() - n));
      // "bracelefttp" is a piece of a left brace; "parenleftex" a piece of either.
      if (!out.empty()) return out;
    }
  }
  return listed;
}

// For "f_i.alt" the component function sees "f" and then "i". A name that starts with a period,
// such as ".notdef", is reduced to one empty component.
template <typename ComponentFn>
std::u16string ForEachComponent(const std::string& full, ComponentFn component) {
  // A suffix after the first period names a variant of the same character.
  std::string name = full.substr(0, full.find('.'));
  std::u16string out;
  size_t start = 0;
  // Equality is allowed so that an empty name or a trailing underscore still makes one last pass
  // with an empty component; the break below ends the loop.
  while (start <= name.size()) {
    const size_t end = name.find('_', start);
    out +=
        component(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

std::u16string TextForGlyphName(const std::string& full) {
  return ForEachComponent(full, TexComponent);
}

// Leaves single ligature characters and private-use values as the glyph list gives them.
// WinAnsiCodes and FontProgram::TrueTypeGlyph rely on this form, since they accept just one UTF-16
// unit per name.
std::u16string UnicodeForGlyphName(const std::string& full) {
  return ForEachComponent(full, Component);
}

const std::map<char16_t, unsigned char>& WinAnsiCodes() {
  // Built on the first call; the language runs this initialiser once even when threads arrive
  // together, and the map is const afterwards.
  static const std::map<char16_t, unsigned char> codes = [] {
    std::map<char16_t, unsigned char> map;
    for (int code = 32; code < 256; ++code) {
      const char* name = kWinAnsiEncoding[code];
      if (name == nullptr) continue;
      const std::u16string text = UnicodeForGlyphName(name);
      // emplace keeps the existing entry, so when two codes name the same character the lower code
      // stays. Names that give no text or several units are left out.
      if (text.size() == 1) map.emplace(text[0], static_cast<unsigned char>(code));
    }
    return map;
  }();
  return codes;
}

}  // namespace qs::host::content
