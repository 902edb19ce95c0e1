#pragma once
// The text a mark of the side panel stands for: the words of its page under it (a mark a
// pass made lies over the text it found), shortened to one line. A mark over no text (an
// area drawn by hand on a picture or a blank) has none. What the page's words under a mark
// are is kept between listings, so that a change of one mark finds the words of its page
// alone again; a listing of thousands of new marks finds them a few pages at a time, between
// the window's other work.
#include <chrono>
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
  // Starts finding the text of each mark of `marks` (all of `doc`, in the panel's order),
  // which Find does. A text is empty for a mark over no words and for an annotation that is
  // no mark (a note's contents are its code).
  void Begin(PDDoc doc, const std::vector<MarkSelection::Listed>& marks);
  // Finds the texts, page after page in the order of the marks, until all are found or
  // `until` has passed (one page at least); true when all are found. A text known from the
  // listing before (the same mark on a page whose content did not change) is taken without
  // reading the page's words. The document must be as it was at Begin.
  bool Find(std::chrono::steady_clock::time_point until);
  bool Done() const { return next_ >= marks_.size(); }
  // True when texts of the listing before are known (for marks that may be listed again).
  bool KnowsSome() const { return !known_.empty(); }
  // The text of each mark so far ("" where none was found yet).
  const std::vector<std::string>& Texts() const { return texts_; }
  // Begin, then Find to the end.
  std::vector<std::string> Of(PDDoc doc, const std::vector<MarkSelection::Listed>& marks);

 private:
  PDDoc doc_ = nullptr;
  std::vector<MarkSelection::Listed> marks_;
  std::vector<std::string> texts_;
  std::size_t next_ = 0;  // the first mark whose text was not looked for yet
  // By page, its content and the areas a mark covers: the texts of the listing before, and
  // those of this one.
  std::map<std::vector<ASFixed>, std::string> known_;
  std::map<std::vector<ASFixed>, std::string> kept_;
};

}  // namespace qs::view
