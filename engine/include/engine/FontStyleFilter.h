#pragma once
// The optional font test of a text search: a font name that must occur in the font's name,
// a font size with a tolerance, or both. A filter with neither test accepts everything.
//
// The tests work on what the host reports of a text style (its font's base name and its
// size): read from the word finder's style handles (a style, a word's first character, a
// word's style transitions), or handed in by a caller that has read them already.

#include <vector>

#include <host/HostCalls.h>
#include <platform/Strings.h>

// One style change inside a word: the character position where it begins, and the style's
// font base name and size. `HasStyle` is false when the host gave no style at the position.
struct CFontStyleTransition {
  int Position = 0;
  bool HasStyle = true;
  CString FontName;
  double FontSize = 0.0;
};

class CFontStyleFilter {
 public:
  // An empty font name, then the defaults.
  CFontStyleFilter();
  ~CFontStyleFilter();

  // Both tests off, size 10.0, tolerance 0.5, the font name emptied.
  void SetDefaults();
  bool IsActive() const { return MatchFontName || MatchFontSize; }

  // The test of one style: the filter's name (upper-cased) occurs in the font's base name
  // (subset prefix removed, upper-cased), and the size lies within the tolerance.
  bool MatchStyle(const CString& fontName, double fontSize) const;
  // Which positions of a word pass, from its style transitions (at most 255 are looked at):
  // positions p with first <= p and, when end is not negative, p < end. With the filter off:
  // first 0, end -1 and true; false when no transition passes.
  bool MatchWordChars(const std::vector<CFontStyleTransition>& transitions, int& first,
                      int& end) const;

  // The same tests on the word finder's styles. `MatchStyle` raises what the host raises
  // (also for no style). `MatchWord` tests the style of a word's first character: true with
  // the filter off or no word; false for a word without positions, a position without a
  // style, or when the host raised. `MatchWordChars` reads the word's style transitions and
  // answers as above (first 0, end -1 and true with the filter off or no word; false when
  // the host raised). Running out of memory and cancelling always propagate.
  bool MatchStyle(PDStyle style) const;
  bool MatchWord(PDWordFinder wordFinder, PDWord word) const;
  bool MatchWordChars(PDWordFinder wordFinder, PDWord word, int& first, int& end) const;

  // "Font: NAME", "Size: S ± T" or both joined by ", "; empty when the filter is off.
  void Describe(CString& out) const;

  // The stored form: a sub-cabinet under `key`. Loading without the sub-cabinet gives the
  // defaults and false; saving replaces any value under the key.
  bool LoadFromCab(const char* key, ASConstCab cabinet);
  bool SaveToCab(const char* key, ASCab cabinet) const;

  bool MatchFontName;
  bool MatchFontSize;
  CString FontName;
  double FontSize;           // points
  double FontSizeTolerance;  // points; below 0.001 counts as 0.001
};

// Drops a subset prefix: keeps what follows the first '+' when it stands after position 1
// ("ABCDEF+Arial-Bold" becomes "Arial-Bold"; "A+B" does not change).
void StripSubsetPrefix(CString& name);

// The base name of a style's font as the host reports it (its first 63 bytes), without a
// subset prefix.
void GetStyleFontBaseName(PDStyle style, CString& name);
