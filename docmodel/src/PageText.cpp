// Page text: runs in reading order, content text, word-finder text and content questions.
#include <docmodel/PageText.h>

#include <algorithm>

#include <common/HostErrors.h>
#include <common/HostText.h>
#include <common/RegularExpression.h>
#include <common/TextEncoding.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatElement.h>
#include <docmodel/ContentWalks.h>
#include <docmodel/FixedGeometry.h>
#include <docmodel/TextRunInfo.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

// A quarter of the box's extent across the text line: the height when the page is upright or
// turned by 180, the width at 90 and 270. The sign is dropped, so swapped edges do no harm. A box
// 12 high gives 3, which CompareTextLineOrder uses as its tolerance.
ASFixed Quarter(const ASFixedRect& r, int rotation) {
  const ASFixed h = (rotation == 90 || rotation == 270) ? r.right - r.left : r.top - r.bottom;
  return (h < 0 ? -h : h) / 4;
}

// Puts the edges in order after a matrix that mirrors or turns the box. The intersection test, the
// gap measure and the line comparison all read left as the smaller x and bottom as the smaller y.
void Normalise(ASFixedRect& r) {
  if (r.left > r.right) SwapFixed(r.left, r.right);
  if (r.bottom > r.top) SwapFixed(r.bottom, r.top);
}

// The element counter of the run lists: one for all pages, reset by every build.
ASInt32 g_elementNumber = 0;

// Client data of AddTextRunItemsProc; the page is borrowed and receives the items in its
// TextRunItems.
struct RunListBuild {
  CAcrobatPage* page;
};

// Adds one item per run of a text element. Other elements return before the counter moves, so
// element numbers count text elements only, and the runs of one element share a number.
bool AddTextRunItemsProc(CElementLocation& location, PDEElement element, int type, void* client) {
  if (type != kPDEText) return true;
  CAcrobatPage& page = *static_cast<RunListBuild*>(client)->page;
  const ASInt32 runs = PDETextGetNumRuns(element);
  // A run that cannot be read fails the list (and the search over it) rather than being left
  // out of the page's text.
  for (ASInt32 r = 0; r < runs; ++r) {
    ASFixedRect box{};
    GetPDETextBBox(element, kPDETextRun, r, box);
    ASFixedRect mapped{};
    TransformFixedRect(box, mapped, location.matrix);
    Normalise(mapped);
    // A filtered run leaves a gap in the run indexes, but the indexes of the runs that stay still
    // address the host element. Both rectangles must be in user space here, which is why the box
    // is mapped first.
    if (page.AreaFilterOn && !FixedRectsIntersect(mapped, page.AreaFilter)) continue;
    CPageElementItem item;
    item.element = element;
    item.elementType = kPDEText;
    item.box = mapped;
    item.matrix = location.matrix;
    item.runIndex = r;
    item.elementNumber = g_elementNumber;
    page.TextRunItems.push_back(item);
  }
  // Counts the element even when the filter has dropped all of its runs, so the numbers do not
  // depend on the area.
  ++g_elementNumber;
  return true;
}

CString ToNarrow(const CStringW& text) { return qs::platform::Utf16ToUtf8(text); }

// The pieces of the content text in order: runs and separators.
template <typename Piece>
bool JoinRuns(CAcrobatPage& page, bool sort, const ASFixedRect& viewArea, bool useArea,
              Piece piece) {
  // This is the only way to fail, and it comes before the first piece, so a caller that cleared
  // its output still has it empty after false.
  if (!page.BuildTextRunList(sort, useArea ? &viewArea : nullptr)) return false;
  const int rotation = page.GetRotation();
  bool first = true;
  bool endsWithBlank = false;
  bool empty = true;
  ASFixedRect previous{};
  for (const CPageElementItem& item : page.TextRunItems) {
    CTextRunInfo run;
    // An unreadable run is passed over without touching `previous`, so the next run is compared
    // with the last one that was read.
    if (!run.ReadRun(item.element, item.runIndex, false)) continue;
    ASFixedRect box = run.Box;
    TransformFixedRect(run.Box, box, item.matrix);
    Normalise(box);
    if (!first) {
      // Has to be worked out before `previous` is overwritten below; the line break further down
      // still needs the relation to the run before.
      const int relation = CompareTextLineOrder(previous, box, rotation);
      // A blank goes in when the gap is more than a tenth of the run's height: for a height of 12,
      // a gap above 1.2. No blank follows text that already ends in one, and none comes before the
      // first text.
      if (!empty && !endsWithBlank &&
          RectGapAfterForRotation(box, rotation, previous) >
              0.1 * RectHeightForRotation(box, rotation)) {
        piece(" ", nullptr);
        endsWithBlank = true;
      }
      previous = box;
      // Any change of line breaks it, up or down, since unsorted content may jump back. The test
      // is separate from the one for the blank, so a blank may stand right before the line break.
      if (relation != 0 && !empty) {
        piece("\r\n", nullptr);
        endsWithBlank = false;
      }
    } else {
      previous = box;
      first = false;
    }
    const CString text = ToNarrow(run.Text);
    piece(text, &item);
    // An empty run is still handed on as a piece but changes neither flag, so it cannot cause a
    // separator at the start of the text or hide a blank that was just written.
    if (!text.empty()) {
      empty = false;
      endsWithBlank = text.back() == ' ';
    }
  }
  return true;
}

// Shared client data of the two word callbacks. SelectWordProc gathers into `text`;
// AppendWordPerAreaProc writes to `perArea`, which must have one entry for each area, in the same
// order.
struct WordSelection {
  std::vector<ASFixedRect> areas;  // user space; none: every word
  bool useAreas = false;
  CStringW text;
  std::vector<CStringW>* perArea = nullptr;
};

// Takes the larger of the ratios in the two directions, so the order of the arguments does not
// matter; exactly 0.5 counts as overlapping.
bool Overlaps(const ASFixedRect& quadBox, const ASFixedRect& area) {
  return std::max(FixedRectOverlapRatio(quadBox, area), FixedRectOverlapRatio(area, quadBox)) >=
         0.5;
}

// The finder gives words without what separates them, so the blank and the line end are put back
// from the word's attributes. A word with both attributes gets the blank first, then the line end.
void AppendWord(PDWord word, CStringW& out) {
  CStringW text;
  GetWordTextW(word, 64, text);
  out += text;
  const PDWordAttr attr = PDWordGetAttr(word);
  if (attr & pdWordSpaceFollows) out += u' ';
  if (attr & pdWordLastOnLine) out += u'\n';
}

// Takes a word as soon as one of its quads overlaps one area, and adds it once however many areas
// it meets. With `useAreas` set and no areas, no word is taken.
ASBool SelectWordProc(PDWordFinder, PDWord word, ASInt32, void* client) {
  auto& s = *static_cast<WordSelection*>(client);
  bool taken = !s.useAreas;
  for (ASInt16 q = 0, n = PDWordGetNumQuads(word); q < n && !taken; ++q) {
    ASFixedQuad quad{};
    if (!PDWordGetNthQuad(word, q, &quad)) continue;
    ASFixedRect box{};
    FixedQuadToRect(quad, box);
    for (const ASFixedRect& area : s.areas) taken = taken || Overlaps(box, area);
  }
  if (taken) AppendWord(word, s.text);
  // True keeps the enumeration going; a word that was not wanted must not end it.
  return true;
}

// Unlike SelectWordProc this does not stop at the first hit: a word lying in two areas belongs to
// the text of both.
ASBool AppendWordPerAreaProc(PDWordFinder, PDWord word, ASInt32, void* client) {
  auto& s = *static_cast<WordSelection*>(client);
  for (ASInt16 q = 0, n = PDWordGetNumQuads(word); q < n; ++q) {
    ASFixedQuad quad{};
    if (!PDWordGetNthQuad(word, q, &quad)) continue;
    ASFixedRect box{};
    FixedQuadToRect(quad, box);
    for (size_t a = 0; a < s.areas.size(); ++a)
      if (Overlaps(box, s.areas[a])) AppendWord(word, (*s.perArea)[a]);
  }
  return true;
}

// Returning false ends the enumeration at the first word that has a quad, so a long page is not
// read to its end. The answer therefore travels through the client flag and not through the result
// of the enumeration.
ASBool FindAnyWordProc(PDWordFinder, PDWord word, ASInt32, void* client) {
  if (PDWordGetNumQuads(word) <= 0) return true;
  *static_cast<bool*>(client) = true;
  return false;
}

// Writes the run of `piece` again from the piece's text: its first character is replaced by
// the whole text (as a UTF-16 PDF text string of 2n + 2 bytes for n units), then the run's
// other old characters, which now follow the new ones, are removed. False when nothing
// changed (an empty text or run).
bool RewriteRunFromItsText(const CPageTextElement& piece) {
  const CStringW units = qs::platform::Utf8ToUtf16(piece.text);
  if (units.empty()) return false;
  PDEText text = piece.item.element;
  const ASInt32 run = piece.item.runIndex;
  // Read before anything is replaced, because the old length is needed afterwards to know how many
  // old characters to remove.
  const ASInt32 count = PDETextRunGetNumChars(text, run);
  if (count <= 0) return false;
  // Two bytes for the byte order mark and two for each UTF-16 unit: "abc" needs 8. A result of 2
  // bytes or fewer holds no character, and the run is then left as it was.
  std::vector<char> buffer(2 * units.size() + 2);
  const ASUns32 written =
      PDXlateToPDFDocEncEx(true, piece.text.data(), static_cast<ASUns32>(piece.text.size()),
                           buffer.data(), static_cast<ASUns32>(buffer.size()));
  if (written <= 2) return false;
  // The host calls below count characters from the start of the whole text element, not from the
  // start of the run.
  const ASInt32 first = PDETextRunGetCharOffset(text, run);
  const ASInt32 before = PDETextGetNumChars(text);
  PDETextReplaceChars(text, kPDETextChar, first, reinterpret_cast<const ASUns8*>(buffer.data()),
                      static_cast<ASInt32>(written));
  // One character was replaced, hence the + 1. A run of 5 characters at offset 10 in a text of 30,
  // given 5 new ones, makes the text 34 long: 34 - 30 + 1 = 5 inserted, and the 4 old characters
  // left over are removed from offset 15.
  const ASInt32 inserted = PDETextGetNumChars(text) - before + 1;
  if (count > 1) PDETextRemoveChars(text, kPDETextChar, first + inserted, count - 1);
  return true;
}

// The subjects and contents of the page's annotations other than free text, those meeting
// the area (view coordinates) when it is used.
CStringW AnnotsTextW(CAcrobatPage& page, const ASFixedRect& viewArea, bool useArea) {
  CString text;
  page.GetAnnotsText(text, viewArea, useArea, true);
  return qs::platform::Utf8ToUtf16(text);
}

bool CountImageElementsProc(CElementLocation&, PDEElement, int type, void* client) {
  if (type == kPDEImage) ++*static_cast<int*>(client);
  return true;
}

// `maxRatio` is the limit the caller sets; `verdict` is the callback's running answer and stays
// false if no element is visited.
struct ImageOnly {
  double maxRatio;
  bool verdict = false;
};

// The verdict is set anew for each element, so the one that remains belongs to the last element
// visited, and a single good image earlier in the content does not decide the page.
bool ImageOnlyPageProc(CElementLocation&, PDEElement element, int type, void* client) {
  auto& s = *static_cast<ImageOnly*>(client);
  s.verdict = false;
  if (type == kPDEImage) {
    PDEImageAttrs attrs{};
    PDEImageGetAttrs(element, &attrs, sizeof attrs);
    // Only an image kept as a separate object is measured by its Cos stream; an inline image
    // leaves the verdict false.
    if (attrs.flags & kPDEImageExternal) {
      const CosObj stream = PDEImageGetCosObj(element);
      const ASInt32 streamLength = CosStreamLength(stream);
      const ASInt32 dataLength = PDEImageGetDataLen(element);
      // Compares the stored size with the size of the image data. A stream of 50000 bytes for
      // 1000000 bytes of data gives 0.05, which passes a limit of 0.1. The zero tests come first
      // to keep the division valid, and the cast avoids an integer quotient of 0.
      s.verdict = streamLength > 0 && dataLength > 0 &&
                  static_cast<double>(streamLength) / dataLength < s.maxRatio;
    }
  }
  return s.verdict;
}

}  // namespace

// ---- Ordering ----

int CompareTextLineOrder(const ASFixedRect& a, const ASFixedRect& b, int rotation) {
  const ASFixed qa = Quarter(a, rotation), qb = Quarter(b, rotation);
  switch (rotation) {
    case 0:
      // With `a` from 700 to 712 and `b` from 680 to 692, qb is 3: 692 - 700 is below 3 and 700 -
      // 680 is above 6, so `a` comes first. With `b` from 698 to 710 the first test sees 10, the
      // next one 14, and the result is 0.
      if (b.top - a.bottom < qb && a.bottom - b.bottom > 2 * qb) return -1;
      if (a.top - b.bottom < qa && b.bottom - a.bottom > 2 * qa) return 1;
      return 0;
    // At 90 lines follow each other along x, with the smaller x first; 270 is the mirror image,
    // and 180 runs up the page. Each pair of tests is the one for 0 with the edges exchanged.
    case 90:
      if (a.left - b.right < qb && b.right - a.right > 2 * qb) return -1;
      if (b.left - a.right < qa && a.right - b.right > 2 * qa) return 1;
      return 0;
    case 180:
      if (b.bottom - a.top < qb && a.top - b.top > 2 * qb) return -1;
      if (a.bottom - b.top < qa && b.top - a.top > 2 * qa) return 1;
      return 0;
    case 270:
      if (b.left - a.right < qb && a.right - b.right > 2 * qb) return -1;
      if (a.left - b.right < qa && b.right - a.right > 2 * qa) return 1;
      return 0;
    default:
      return 0;
  }
}

// Orders by line first, then along the line. It does not return 0, and two equal boxes give -1
// both ways round. That, and the tolerance in the line test, mean it is no strict weak ordering,
// so it must not be passed to std::sort.
int CompareTextRuns(const CPageElementItem& a, const CPageElementItem& b, int rotation) {
  const int line = CompareTextLineOrder(a.box, b.box, rotation);
  if (line != 0) return line;
  // Both boxes are mapped with the same page rectangle, so only their position relative to each
  // other counts and the real page size is not needed.
  const ASFixedRect page{0, 10000000, 10000000, 0};
  ASFixedRect ma{}, mb{};
  MapRectToRotatedPage(a.box, page, rotation, ma);
  MapRectToRotatedPage(b.box, page, rotation, mb);
  if (ma.right <= mb.left) return -1;
  if (ma.left >= mb.right) return 1;
  // Reached when the boxes overlap along the line: the one that starts further left goes first.
  // Left edges at 100 and 140 with a right edge at 150 give -1 for the first.
  return ma.left <= mb.left ? -1 : 1;
}

void SortTextRunItems(std::vector<CPageElementItem>& items, int rotation) {
  // Bottom-up merge sort: each step asks only whether the right item goes before the left.
  std::vector<CPageElementItem> buffer(items.size());
  // After each pass the list consists of sorted stretches of twice the width. Five items take the
  // widths 1, 2 and 4, and the last pass merges four with one.
  for (size_t width = 1; width < items.size(); width *= 2) {
    for (size_t lo = 0; lo < items.size(); lo += 2 * width) {
      // Both limits are cut to the list's end. A stretch without a partner has `mid` equal to `hi`
      // and is copied as it is, so the buffer is complete before the swap.
      const size_t mid = std::min(lo + width, items.size());
      const size_t hi = std::min(lo + 2 * width, items.size());
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi)
        buffer[k++] = CompareTextRuns(items[j], items[i], rotation) < 0 ? items[j++] : items[i++];
      while (i < mid) buffer[k++] = items[i++];
      while (j < hi) buffer[k++] = items[j++];
    }
    items.swap(buffer);
  }
}

// Finds the piece that covers an offset into the joined text by adding up the lengths. With
// lengths 5, 1 and 4, offset 5 gives the second piece and start 5, while 10 is past the end.
// Pieces of length 0 are not found, and on false both outputs keep their old values.
bool CPageTextWithElements::FindElementAtOffset(
    int offset, int& start, std::list<CPageTextElement>::const_iterator& position) const {
  int at = 0;
  for (auto it = Elements.begin(); it != Elements.end(); ++it) {
    if (offset >= at && offset < at + it->length) {
      start = at;
      position = it;
      return true;
    }
    at += it->length;
  }
  return false;
}

// ---- Content text ----

bool CAcrobatPage::BuildTextRunList(bool sort, const ASFixedRect* viewArea) {
  TextRunItems.clear();
  AreaFilterOn = false;
  // The view rectangle is turned into user space once, for AddTextRunItemsProc to test against. If
  // that fails the filter stays off and all runs are listed.
  if (viewArea != nullptr) AreaFilterOn = ViewRectToUserRect(*viewArea, AreaFilter);
  g_elementNumber = 0;
  RunListBuild build{this};
  if (!EnumElements(AddTextRunItemsProc, &build)) return false;
  if (!sort || TextRunItems.size() < 2) return true;
  const int rotation = GetRotation();
  // For any other rotation there is no line order to sort by, so the runs stay in content order.
  if (rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270)
    SortTextRunItems(TextRunItems, rotation);
  return true;
}

bool CAcrobatPage::GetContentText(bool sort, const ASFixedRect& viewArea, bool useArea,
                                  CString& text, bool includeAnnots) {
  text.clear();
  if (!JoinRuns(*this, sort, viewArea, useArea,
                [&](const CString& piece, const CPageElementItem*) { text += piece; }))
    return false;
  if (includeAnnots) {
    // The break depends only on there being page text; it is added even when no annotation text
    // follows.
    if (!text.empty()) text += "\r\n";
    CString annots;
    GetAnnotsText(annots, viewArea, useArea, false);
    text += annots;
  }
  return true;
}

// Keeps Text equal to the joined texts of Elements, separators included. Offsets found in Text can
// therefore be traced back to a run by adding up lengths, which count bytes of the narrow text.
bool CAcrobatPage::GetContentTextWithElements(bool sort, const ASFixedRect& viewArea, bool useArea,
                                              CPageTextWithElements& out) {
  out.Text.clear();
  out.Elements.clear();
  return JoinRuns(*this, sort, viewArea, useArea,
                  [&](const CString& piece, const CPageElementItem* item) {
                    CPageTextElement e;
                    e.text = piece;
                    e.length = static_cast<ASInt32>(piece.size());
                    e.isRun = item != nullptr;
                    if (item != nullptr) {
                      e.item = *item;
                    } else {
                      // A separator has no run behind it; the index -1 and `isRun` mark it, and
                      // its other item fields must not be used.
                      e.item.runIndex = -1;
                    }
                    out.Text += piece;
                    out.Elements.push_back(std::move(e));
                  });
}

// Appends the runs' bytes as the content holds them, without turning them into Unicode, to
// whatever `text` already contains.
bool CAcrobatPage::GetRawContentText(CString& text) {
  return EnumElements(
      [](CElementLocation&, PDEElement element, int type, void* client) {
        if (type != kPDEText) return true;
        CString& out = *static_cast<CString*>(client);
        ASFixedRect previous{};
        bool first = true;
        for (ASInt32 r = 0, n = PDETextGetNumRuns(element); r < n; ++r) {
          // The first call, without a buffer, only asks for the size; empty runs are dropped and
          // do not become `previous`.
          const ASInt32 size = PDETextGetText(element, kPDETextRun, r, nullptr);
          if (size <= 0) continue;
          std::string bytes(static_cast<size_t>(size), '\0');
          PDETextGetText(element, kPDETextRun, r, reinterpret_cast<ASUns8*>(bytes.data()));
          ASFixedRect box{};
          GetPDETextBBox(element, kPDETextRun, r, box);
          // A line end goes in when the next run lies wholly below the last one: a bottom of 700
          // and a top of 692 do it, a top of 705 does not. The boxes are not mapped, so they are
          // compared only within one element.
          if (!first && previous.bottom > box.top) out += "\n";
          out += bytes;
          previous = box;
          first = false;
        }
        return true;
      },
      &text);
}

bool CAcrobatPage::RewriteRunsMatching(const CString& pattern) {
  CPageTextWithElements list;
  // Unsorted and without an area, so the pattern sees the whole page in content order.
  if (!GetContentTextWithElements(false, ASFixedRect{}, false, list)) return false;
  CRegularExpression expression;
  if (!expression.Compile(pattern)) return false;
  if (!AcquireContent()) return false;  // the listed elements are this content's
  bool changed = false;
  try {
    int from = 0, start = 0, length = 0;
    // The search runs over the text gathered beforehand. Rewriting runs does not change that text
    // or the piece lengths, so the positions of later matches still fit.
    while (expression.FindMatchPos(list.Text, from, 0, start, length)) {
      const int end = start + length;
      int at = 0;
      for (const CPageTextElement& piece : list.Elements) {
        if (at >= end) break;
        const int pieceEnd = at + piece.length;
        // A run is taken if it shares any part with the match. For a match from 6 to 9 over pieces
        // of length 5, 1 and 4, the first two end at 5 and 6 and are passed over; the third, from
        // 6 to 10, is rewritten.
        if (piece.isRun && pieceEnd > start) {
          try {
            // The call stands before `|| changed`; the other way round, the first success would
            // keep all later runs from being written.
            changed = RewriteRunFromItsText(piece) || changed;
          } catch (const HostError& e) {
            if (IsFatalHostError(e.Code())) throw;  // a run that cannot be written stays
          }
        }
        at = pieceEnd;
      }
      from = end;
    }
  } catch (...) {
    // Recorded before the release on this path too, so that runs rewritten before the exception
    // still count as a change. A failing release is swallowed to let the first exception reach the
    // caller.
    ContentChanged = ContentChanged || changed;
    try {
      ReleaseContent();
    } catch (const HostError&) {
    }
    throw;
  }
  ContentChanged = ContentChanged || changed;
  ReleaseContent();
  return false;
}

// ---- Word-finder text ----

bool CAcrobatPage::GetPageTextW(PDWordFinder finder, const ASFixedRect& viewArea, bool useArea,
                                CStringW& text, bool includeAnnots) {
  // The list holds one area even when `useArea` is false: the annotation text is gathered once per
  // list entry, so an empty list would drop it.
  return GetPageTextInAreasW(finder, std::vector<ASFixedRect>{viewArea}, useArea, text,
                             includeAnnots);
}

bool CAcrobatPage::GetPageText(PDWordFinder finder, const ASFixedRect& viewArea, bool useArea,
                               CString& text, bool includeAnnots) {
  CStringW wide;
  const bool result = GetPageTextW(finder, viewArea, useArea, wide, includeAnnots);
  // Converted whatever the result, so text collected before an enumeration ended early is still
  // handed over.
  text = ToNarrow(wide);
  return result;
}

bool CAcrobatPage::GetPageTextInAreasW(PDWordFinder finder,
                                       const std::vector<ASFixedRect>& viewAreas, bool useArea,
                                       CStringW& text, bool includeAnnots) {
  text.clear();
  if (finder == nullptr || HostPage == nullptr) return false;
  WordSelection s;
  s.useAreas = useArea;
  if (useArea) {
    for (const ASFixedRect& view : viewAreas) {
      ASFixedRect user{};
      // An area that cannot be converted is left out. If none remains, `useAreas` still holds and
      // no word is selected, instead of the whole page.
      if (ViewRectToUserRect(view, user)) s.areas.push_back(user);
    }
  }
  const bool result = PDWordFinderEnumWords(finder, GetPageNumber(), SelectWordProc, &s);
  text = std::move(s.text);
  if (includeAnnots) {
    if (!text.empty()) text += u"\r\n";
    for (const ASFixedRect& view : viewAreas) text += AnnotsTextW(*this, view, useArea);
  }
  return result;
}

bool CAcrobatPage::GetPageTextInAreas(PDWordFinder finder,
                                      const std::vector<ASFixedRect>& viewAreas, bool useArea,
                                      CString& text, bool includeAnnots) {
  CStringW wide;
  const bool result = GetPageTextInAreasW(finder, viewAreas, useArea, wide, includeAnnots);
  text = ToNarrow(wide);
  return result;
}

bool CAcrobatPage::GetPageTextPerArea(PDWordFinder finder,
                                      const std::vector<ASFixedRect>& viewAreas,
                                      CStringArray& texts, bool includeAnnots) {
  texts.assign(viewAreas.size(), CString());
  if (viewAreas.empty() || finder == nullptr || HostPage == nullptr) return false;
  WordSelection s;
  std::vector<CStringW> perArea(viewAreas.size());
  s.perArea = &perArea;
  for (const ASFixedRect& view : viewAreas) {
    ASFixedRect user{};
    // Here an area keeps its place even when the conversion fails, because the index in `areas` is
    // also the index in `perArea` and `texts`.
    ViewRectToUserRect(view, user);
    s.areas.push_back(user);
  }
  const bool result = PDWordFinderEnumWords(finder, GetPageNumber(), AppendWordPerAreaProc, &s);
  for (size_t a = 0; a < perArea.size(); ++a) {
    if (includeAnnots) perArea[a] += AnnotsTextW(*this, viewAreas[a], true);
    texts[a] = ToNarrow(perArea[a]);
  }
  return result;
}

bool CAcrobatPage::GetPageTextInQuads(PDWordFinder finder, const std::vector<ASFixed>& quads,
                                      CStringW& text) {
  text.clear();
  // Each quad takes eight numbers, four x and y pairs, so a list of any other length is refused as
  // a whole.
  if (finder == nullptr || HostPage == nullptr || quads.size() < 8 || quads.size() % 8 != 0)
    return false;
  WordSelection s;
  s.useAreas = true;
  for (size_t i = 0; i < quads.size(); i += 8) {
    // Starts from the first corner and widens to the box around all four, whatever their order.
    // The corners (10,20), (50,20), (10,30) and (50,30) give left 10, top 30, right 50, bottom 20.
    // The values go in unconverted, so they must already be in user space.
    ASFixedRect box{quads[i], quads[i + 1], quads[i], quads[i + 1]};
    for (size_t k = 2; k < 8; k += 2) {
      box.left = std::min(box.left, quads[i + k]);
      box.right = std::max(box.right, quads[i + k]);
      box.bottom = std::min(box.bottom, quads[i + k + 1]);
      box.top = std::max(box.top, quads[i + k + 1]);
    }
    s.areas.push_back(box);
  }
  const bool result = PDWordFinderEnumWords(finder, GetPageNumber(), SelectWordProc, &s);
  text = std::move(s.text);
  return result;
}

// ---- Content questions ----

bool CAcrobatPage::HasText(PDWordFinder finder) {
  if (finder == nullptr || HostPage == nullptr) return false;
  bool found = false;
  PDWordFinderEnumWords(finder, GetPageNumber(), FindAnyWordProc, &found);
  // Annotation text is gathered only when no word was found, and it is enough to make the page
  // count as having text.
  return found || !AnnotsTextW(*this, ASFixedRect{}, false).empty();
}

bool CAcrobatPage::HasContentWithoutImages(ASFixedRect& box) {
  if (!AcquireContent()) return false;
  FixedRectSetUndefined(box);
  // A page without elements answers false: it has no content, which is not the same as content
  // without images.
  if (PDEContentGetNumElems(Content) == 0) {
    ReleaseContent();
    return false;
  }
  int images = 0;
  try {
    EnumElements(CountImageElementsProc, &images);
  } catch (const HostError& e) {
    if (IsFatalHostError(e.Code())) throw;
    ReleaseContent();
    return false;  // not known to be without images
  }
  ReleaseContent();
  return images == 0;
}

bool CAcrobatPage::IsImageOnlyPage(double maxRatio) {
  if (!AcquireContent()) return false;
  if (PDEContentGetNumElems(Content) == 0) {
    ReleaseContent();
    // An empty page counts as image-only here, whereas a page whose content cannot be acquired
    // does not.
    return true;
  }
  ImageOnly s{maxRatio};
  try {
    EnumElements(ImageOnlyPageProc, &s);
  } catch (const HostError& e) {
    if (IsFatalHostError(e.Code())) throw;
    s.verdict = false;
  }
  ReleaseContent();
  return s.verdict;
}

// ---- The document's statistics ----

bool CAcrobatDoc::GetPageContentStats(int maxPages, CPageContentStats& stats) {
  stats = CPageContentStats{};
  if (HostDoc == nullptr) return false;
  PDWordFinder finder = PDDocCreateWordFinderUCS(HostDoc, pdWordFinderLatestAlgVersion, 4, nullptr);
  // Destroys the finder however the function is left, also when a page raises. The destructor
  // swallows errors, since one thrown while another is unwinding would end the program.
  struct Destroy {
    PDWordFinder finder;
    ~Destroy() {
      try {
        PDWordFinderDestroy(finder);
      } catch (...) {
      }
    }
  } destroy{finder};
  const int count = PDDocGetNumPages(HostDoc);
  // One finder serves all pages. `maxPages` is an upper limit, and zero or less examines none.
  for (int i = 0; i < count && i < maxPages; ++i) {
    CAcrobatPage page;
    // A page that cannot be acquired is left out of PagesExamined as well, so the other counts can
    // be set against that number.
    if (!AcquirePage(page, i)) continue;
    if (page.HasText(finder)) ++stats.PagesWithText;
    ASFixedRect box{};
    if (page.HasContentWithoutImages(box)) ++stats.PagesWithoutImages;
    ++stats.PagesExamined;
  }
  return true;
}
