#pragma once
// Finds the texts a redaction removed where a document writes them again (outline titles,
// labels, names, scripts, annotations, metadata), compared the way people write a value in
// such places: letter case, blanks and punctuation do not count ("L. Sauvage", "L.SAUVAGE-",
// "l sauvage"; "219-09-9999" and "219 09 9999"), nor compatibility forms (full-width letters,
// ligatures: NFKC), nor the script of a decimal digit (compared by its value). Only letters,
// combining marks and digits are compared; whatever lies between them separates words.
//
// A copy stands on word boundaries: a letter does not continue it with a letter, nor a digit
// with a digit, unless something separates them ("Sauvage" is not in "Sauvageot", "3381" not
// in "33812"); letters of scripts written without blanks between words (Chinese, Japanese,
// Thai, ...) need no boundary. A removed text of fewer than three letters or digits (two of
// such scripts) is not looked for.
//
// Two ways of holding a removed text are found: the place's text holds it ("Statement of
// L. Sauvage" holds "L. Sauvage"), or, for a place that allows it, the place's whole text
// (four letters or digits at least) is part of a removed text (a heading removed with its
// paragraph, the outline title that repeats the heading).

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include <platform/Strings.h>

// A text as it is compared: its letters, marks and digits folded, and for each folded unit
// where it came from and what stands before it. The text is first composed (NFC), which
// changes nothing a reader sees: positions are those of the composed text.
struct CComparedText {
  CStringW Composed;                  // the text, composed
  CStringW Units;                     // folded UTF-16 units
  std::vector<std::uint32_t> Origin;  // index in Composed of each unit's character
  std::vector<std::uint8_t> Flags;    // kSeparatedBefore and the unit's class

  static constexpr std::uint8_t kSeparatedBefore = 0x01;
  static constexpr std::uint8_t kLetter = 0x02;  // needs a boundary against a letter
  static constexpr std::uint8_t kDigit = 0x04;   // needs a boundary against a digit

  // The folded form of the text.
  static CComparedText Of(const CStringW& text);
  // The number of letters, marks and digits (code points) folded.
  std::size_t CountCharacters() const;
  // True when the units first..first+count-1 stand on word boundaries in the text.
  bool IsWholeWordAt(std::size_t first, std::size_t count) const;
};

class CTextCopyFinder {
 public:
  // Adds a removed text and the page (0-based) it was removed from; false (and nothing kept)
  // for one too short to look for. The same text is kept once.
  bool AddRemovedText(const CStringW& text, int page);
  std::size_t RemovedCount() const { return m_removed.size(); }

  // What a place's text holds: the removed text, and the place's text as a report shows it
  // (Excerpt, around the copy); `Whole` when the place's whole text is part of the removed
  // text.
  struct Copy {
    bool Found = false;
    std::size_t Removed = 0;
    CStringW Shown;
    bool Whole = false;
  };
  // For each text, the first copy of a removed text in it, else, when `wholeMayBeInside`
  // allows it for that text, the first removed text that holds the whole text. Each text and
  // each removed text is read once, whatever their number.
  std::vector<Copy> FindIn(const std::vector<CStringW>& texts,
                           const std::vector<bool>& wholeMayBeInside) const;

  const CStringW& RemovedText(std::size_t i) const { return m_removed[i].Text; }
  int RemovedPage(std::size_t i) const { return m_removed[i].Page; }

  // The text as a report shows it: every run of white space or control characters one blank,
  // trimmed; a text longer than 80 characters cut to the stretch first..first+count-1 with
  // up to 30 characters either side of it, "..." where it was cut.
  static CStringW Excerpt(const CStringW& text, std::size_t first, std::size_t count);

 private:
  struct Removed {
    CStringW Text;
    CComparedText Folded;
    int Page = 0;
  };
  std::vector<Removed> m_removed;
  std::set<CStringW> m_folded;  // the folded units of every removed text kept
};
