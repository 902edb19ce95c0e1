#pragma once
// The text a mark of the side panel stands for: the words of its page under it (a mark a
// pass made lies over the text it found), shortened to one line. A mark over no text (an
// area drawn by hand on a picture or a blank) has none. What the page's words under a mark
// are is kept between listings, so that a change of one mark finds the words of its page
// alone again.
#include <map>
#include <string>
#include <vector>

#include <host/HostTables.h>

#include "MarkSelection.h"

namespace qs::view {

// The areas a mark covers: the boxes of its quadrilaterals where it has them, otherwise its
// rectangle (normalised).
std::vector<ASFixedRect> MarkAreas(PDAnnot annot);

// The words of `words` whose middles lie in one of the areas, in the word finder's order,
// joined by blanks.
std::string WordsUnder(PDWord* words, ASInt32 count, const std::vector<ASFixedRect>& areas);

// At most this many characters of a mark's text are listed; a longer text ends in "…".
inline constexpr std::size_t kMarkTextLongest = 48;

// `text` on one line (runs of blanks and line ends become one space, none at either end),
// cut after at most `longest` characters (at a word's end where one lies in the last third)
// with "…" added when it was longer.
std::string ShortenedText(const std::string& text, std::size_t longest = kMarkTextLongest);

class MarkTexts {
 public:
  // The text of each mark, in the order of `marks` (all of `doc`): empty for a mark over
  // no words and for an annotation that is no mark (a note's contents are its code).
  std::vector<std::string> Of(PDDoc doc, const std::vector<MarkSelection::Listed>& marks);

 private:
  PDDoc doc_ = nullptr;
  // By page and the areas a mark covers.
  std::map<std::vector<ASFixed>, std::string> known_;
};

}  // namespace qs::view
