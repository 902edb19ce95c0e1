// Small page operations: new pages, tiles, moved content, page boxes, annotations, the
// outline and the document's changed flag.
#include <doctoolkit/PageUtilities.h>

#include <docmodel/AcrobatElement.h>
#include <docmodel/FixedGeometry.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

#include <algorithm>
#include <cstdint>

#include <common/HostErrors.h>
#include <common/TextEncoding.h>
#include <platform/Unicode.h>

namespace {

// Adds, splits, shifts, marks and inspects pages, and edits annotations, the outline and the
// changed flag. Coordinates are ASFixed, that is 16.16 fixed point; Points converts whole points,
// so 12 becomes 786432, and its argument must lie between -32768 and 32767 to fit. CreatePage is
// the common base of AppendTextPage, AddRuledPage and SplitPageIntoTiles, which then fill the page
// it attached. Work done before a failure is not rolled back, so a false answer can leave added or
// changed pages behind.
constexpr ASFixed Points(int points) { return static_cast<ASFixed>(points * 65536); }

// The crop box, media box, rotation, duration and transition of the page split into
// tiles, given to each new tile page.
struct TileSource {
  ASFixedRect media{};
  ASInt32 rotation = 0;
  ASFixed duration = 0;
  // Guards transition, which is read from the source page only when this is set and otherwise
  // keeps its initial value.
  bool hasTransition = false;
  PDTrans transition{};
};

// The regions of a tile split as the page is shown (see SplitPageIntoTiles); false for an
// unknown kind or kind 0 without rectangles.
bool TileRegions(CAcrobatPage& page, const ASFixedRect& crop, const std::vector<ASFixedRect>& rects,
                 int kind, std::vector<ASFixedRect>& regions) {
  regions.clear();
  if (kind == 0) {
    if (rects.empty()) return false;
    ASFixedMatrix matrix{};
    ASFixedMatrix inverse{};
    // The default matrix leads from user space to the page as shown, rotated and cropped. The
    // rectangles come in shown coordinates, so its inverse brings them back to the user space that
    // page boxes are written in.
    PDPageGetDefaultMatrix(page.HostPage, &matrix);
    ASFixedMatrixInvert(&inverse, &matrix);
    for (const ASFixedRect& rect : rects) {
      ASFixedRect user{};
      ASFixedMatrixTransformRect(&user, &inverse, &rect);
      regions.push_back(user);
    }
    return true;
  }
  if (kind != 1 && kind != 2) return false;
  ASFixedRect a{};
  ASFixedRect b{};
  FixedRectSplitInHalves(crop, a, b);
  const bool landscape = page.IsLandscape();
  if (kind == 1) {
    // The order matters: SplitPageIntoTiles leaves regions[0] on the original page and gives the
    // others to new pages in this sequence.
    regions = landscape ? std::vector<ASFixedRect>{a, b} : std::vector<ASFixedRect>{b, a};
    return true;
  }
  ASFixedRect a1{}, a2{}, b1{}, b2{};
  // Kind 2 halves each half again, which makes four regions; landscape pages start with the
  // quarters of a, the others with those of b.
  FixedRectSplitInHalves(a, a1, a2);
  FixedRectSplitInHalves(b, b1, b2);
  regions = landscape ? std::vector<ASFixedRect>{a2, a1, b2, b1}
                      : std::vector<ASFixedRect>{b1, b2, a1, a2};
  return true;
}

}  // namespace

// The new page goes behind the zero-based index in after; -1 makes it the first page.
bool CreatePage(CAcrobatDoc& doc, CAcrobatPage& page, int after, const ASFixedRect& mediaBox) {
  if (doc.HostDoc == nullptr) return false;
  try {
    PDPage created = PDDocCreatePage(doc.HostDoc, after, mediaBox);
    page.AttachPage(created);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool AppendTextPage(CAcrobatDoc& doc, const CStringArray& lines, const ASFixedRect& mediaBox,
                    ASFixed top) {
  // Without an open document a new one is created to take the page.
  if (doc.HostDoc == nullptr && !doc.CreateNew()) return false;
  CAcrobatPage page;
  // In a document without pages this passes -1, so the new page becomes the first.
  if (!CreatePage(doc, page, doc.GetPageCount() - 1, mediaBox)) return false;
  // The page exists by now, so an empty list still leaves a new page in the document.
  if (lines.empty()) return page.AddTextLines(Points(10), top, lines);
  // Runs of lines that WinAnsiEncoding holds are drawn in Helvetica; the others in the
  // Unicode font, whose fallback faces draw what it lacks (each embedded as a subset).
  bool drawn = true;
  for (size_t first = 0; first < lines.size();) {
    const bool plain = IsWinAnsiText(qs::platform::Utf8ToUtf16(lines[first]));
    size_t end = first + 1;
    while (end < lines.size() && IsWinAnsiText(qs::platform::Utf8ToUtf16(lines[end])) == plain)
      ++end;
    const ASFixed y = static_cast<ASFixed>(std::max<std::int64_t>(
        static_cast<std::int64_t>(top) - static_cast<std::int64_t>(first) * Points(12), INT32_MIN));
    if (plain) {
      // The drawing call stands before && drawn, so a run that failed earlier does not keep this
      // one from being drawn; the failure still shows in the result.
      drawn = page.AddTextLines(Points(10), y,
                                CStringArray(lines.begin() + first, lines.begin() + end)) &&
              drawn;
    } else {
      CStringArrayW wide;
      for (size_t i = first; i < end; ++i) wide.push_back(qs::platform::Utf8ToUtf16(lines[i]));
      drawn = page.AddTextLinesW(Points(10), y, wide) && drawn;
    }
    first = end;
  }
  return drawn;
}

// Vertical lines and the margin line are drawn only together with horizontalLines; without it the
// page gets at most its background.
bool AddRuledPage(CAcrobatDoc& doc, int after, const ASFixedRect& mediaBox, double lineWidth,
                  COLORREF background, COLORREF lineColor, COLORREF marginColor,
                  bool fillBackground, bool horizontalLines, bool verticalLines, ASFixed spacing) {
  // A spacing of zero or less would never reach the far edge.
  if (spacing <= 0) return false;
  CAcrobatPage page;
  if (!CreatePage(doc, page, after, mediaBox)) return false;
  CColorValue back;
  CColorValue line;
  CColorValue margin;
  back.SetFromCOLORREF(background);
  line.SetFromCOLORREF(lineColor);
  margin.SetFromCOLORREF(marginColor);
  const auto draw = [&](const CColorValue& color, ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2) {
    page.DrawPolyline("Line", color, lineWidth, {ASFixedPoint{x1, y1}, ASFixedPoint{x2, y2}}, 0,
                      fixedOne);
  };
  // The corners are put in order first, so a media box given with swapped edges still yields a
  // height and width of zero or more.
  const ASFixed left = std::min(mediaBox.left, mediaBox.right);
  const ASFixed right = std::max(mediaBox.left, mediaBox.right);
  const ASFixed bottom = std::min(mediaBox.bottom, mediaBox.top);
  const ASFixed top = std::max(mediaBox.bottom, mediaBox.top);
  // Held in 64 bits: the distance between two ASFixed values can exceed 32 bits, and so can an
  // offset that steps past the far edge.
  const std::int64_t height = static_cast<std::int64_t>(top) - bottom;
  const std::int64_t width = static_cast<std::int64_t>(right) - left;
  try {
    if (fillBackground) page.FillBackground(back);
    if (horizontalLines) {
      // The far edge is included. A height of 100 points with a spacing of 30 gives lines at 0,
      // 30, 60 and 90; with a spacing of 25 the last one lies on the top edge.
      for (std::int64_t offset = 0; offset <= height; offset += spacing)
        draw(line, left, static_cast<ASFixed>(bottom + offset), right,
             static_cast<ASFixed>(bottom + offset));
      if (verticalLines) {
        for (std::int64_t offset = 0; offset <= width; offset += spacing)
          draw(line, static_cast<ASFixed>(left + offset), bottom,
               static_cast<ASFixed>(left + offset), top);
      }
      // The margin line stands 100 points from the left edge, whatever the page width or the
      // spacing.
      draw(margin, left + Points(100), bottom, left + Points(100), top);
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;  // the page stays, drawn as far as it got
  }
  return true;
}

// Each tile is a whole copy of the page contents whose boxes show just one region. The original
// page becomes the first tile, so four regions add three pages.
bool SplitPageIntoTiles(CAcrobatDoc& doc, int pageIndex, int insertAfter,
                        const std::vector<ASFixedRect>& rects, int kind) {
  if (doc.HostDoc == nullptr || pageIndex < 0 || pageIndex >= doc.GetPageCount()) return false;
  CAcrobatPage page;
  if (!doc.AcquirePage(page, pageIndex)) return false;
  try {
    ASFixedRect crop{};
    TileSource source;
    page.GetCropBox(crop);
    page.GetMediaBox(source.media);
    std::vector<ASFixedRect> regions;
    // Checked before any page is created, so an unknown kind leaves the document unchanged.
    if (!TileRegions(page, crop, rects, kind, regions)) return false;
    source.rotation = page.GetRotation();
    source.duration = page.GetDuration();
    source.hasTransition = page.HasTransition();
    if (source.hasTransition) source.transition = page.GetTransition();
    for (size_t i = 1; i < regions.size(); ++i) {
      CAcrobatPage tile;
      // Each tile goes behind the one before it: with insertAfter 4, tiles 1, 2 and 3 become pages
      // 5, 6 and 7.
      if (!CreatePage(doc, tile, insertAfter + static_cast<int>(i) - 1, source.media)) return false;
      tile.SetRotation(source.rotation);
      tile.SetAllBoxes(regions[i]);
      if (source.hasTransition) tile.SetTransition(source.transition);
      tile.SetDuration(source.duration);
      if (!tile.CopyContentsFrom(page)) return false;
    }
    // TileRegions never answers true with an empty list, so regions[0] exists. The original is cut
    // down last: when a tile fails, it still has its full boxes, though tiles made by then remain.
    page.SetAllBoxes(regions[0]);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool TranslatePageContent(CAcrobatDoc& doc, int pageIndex, ASFixed dx, ASFixed dy) {
  CAcrobatPage page;
  if (!doc.AcquirePage(page, pageIndex)) return false;
  try {
    if (!page.AcquireContent()) return false;
    const ASInt32 count = PDEContentGetNumElems(page.Content);
    for (ASInt32 i = 0; i < count; ++i) {
      // The elements are moved in place, so their count and order hold for the whole loop.
      // CommitContent follows once all are moved, and its answer is the result.
      CAcrobatElement element(PDEContentGetElem(page.Content, i));
      element.Translate(dx, dy);
    }
    return page.CommitContent();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// The range excludes end, so first equal to end marks nothing and returns true. The first page
// that cannot be acquired stops the run; the pages before it keep their mark.
bool MarkPagesPrivate(CAcrobatDoc& doc, int first, int end, const char* key) {
  for (int i = first; i < end; ++i) {
    CAcrobatPage page;
    if (!doc.AcquirePage(page, i)) return false;
    page.SetPrivateMark(key);
  }
  return true;
}

// When no crop box can be read, unionBox keeps what the caller put in it, while the two counts are
// set to zero.
void GetPageBoxesSummary(const CAcrobatDoc& doc, ASFixedRect& unionBox, int& trimBoxes,
                         int& bleedBoxes) {
  trimBoxes = 0;
  bleedBoxes = 0;
  if (doc.HostDoc == nullptr) return;
  bool first = true;
  for (int i = 0; i < doc.GetPageCount(); ++i) {
    CAcrobatPage page;
    if (!doc.AcquirePage(page, i)) continue;
    try {
      ASFixedRect crop{};
      page.GetCropBox(crop);
      // The first crop box is copied, not united, since whatever unionBox held on entry would
      // otherwise stretch the result.
      if (first) {
        unionBox = crop;
        first = false;
      } else {
        FixedRectUnion(unionBox, crop, unionBox);
      }
      ASFixedRect box{};
      if (page.GetTrimBox(box)) ++trimBoxes;
      if (page.GetBleedBox(box)) ++bleedBoxes;
    } catch (const HostError& e) {
      RethrowIfFatal(e);
    }
  }
}

bool GetPageBoxes(const CAcrobatDoc& doc, std::vector<CPageBoxInfo>& boxes) {
  if (doc.HostDoc == nullptr) return false;
  // One entry for each page is made up front, so boxes[i] belongs to page i even when pages are
  // skipped; a skipped page keeps its default entry.
  boxes.assign(static_cast<size_t>(doc.GetPageCount()), CPageBoxInfo{});
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
    CAcrobatPage page;
    if (!doc.AcquirePage(page, i)) continue;
    try {
      CPageBoxInfo& info = boxes[static_cast<size_t>(i)];
      page.GetCropBox(info.CropBox);
      info.Rotation = page.GetRotation();
      info.Reserved = 0;
    } catch (const HostError& e) {
      RethrowIfFatal(e);
    }
  }
  return true;
}

bool RemoveCommentAnnotations(CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return false;
  const ASAtom text = ASAtomFromString("Text");
  const ASAtom popup = ASAtomFromString("Popup");
  const ASAtom freeText = ASAtomFromString("FreeText");
  try {
    for (int i = 0; i < doc.GetPageCount(); ++i) {
      CAcrobatPage page;
      if (!doc.AcquirePage(page, i)) continue;
      // Runs from the last annotation down, because a removal moves the later ones up by one. If 1
      // of 0, 1 and 2 goes, the old 2 takes its index, but it has been looked at already.
      for (int a = page.GetAnnotCount() - 1; a >= 0; --a) {
        const PDAnnot annot = page.GetAnnot(a);
        if (!PDAnnotIsValid(annot)) continue;
        const ASAtom subtype = PDAnnotGetSubtype(annot);
        if (subtype == text || subtype == popup || subtype == freeText) page.RemoveAnnot(a);
      }
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

// Searches from the end and gives a zero-based index; -1 stands for no document, no annotation and
// a host error alike.
int FindLastAnnotatedPage(const CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return -1;
  try {
    for (int i = doc.GetPageCount() - 1; i >= 0; --i) {
      CAcrobatPage page;
      if (!doc.AcquirePage(page, i)) continue;
      for (int a = 0; a < page.GetAnnotCount(); ++a)
        if (PDAnnotIsValid(page.GetAnnot(a))) return i;
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
  return -1;
}

// Handles count pages from first on. Annotations changed before a failure stay changed.
bool ConvertWidgetsToFreeText(CAcrobatDoc& doc, int first, int count) {
  if (doc.HostDoc == nullptr) return false;
  const ASAtom widget = ASAtomFromString("Widget");
  try {
    for (int i = first; i < first + count; ++i) {
      CAcrobatPage page;
      if (!doc.AcquirePage(page, i)) continue;
      const CosDoc cos = PDDocGetCosDoc(doc.HostDoc);
      for (int a = page.GetAnnotCount() - 1; a >= 0; --a) {
        const PDAnnot annot = page.GetAnnot(a);
        if (!PDAnnotIsValid(annot) || PDAnnotGetSubtype(annot) != widget) continue;
        // Only the Subtype entry is replaced, in the annotation's own dictionary; this loop leaves
        // its other entries as they are.
        CosDictPut(PDAnnotGetCosObj(annot), ASAtomFromString("Subtype"),
                   CosNewName(cos, false, ASAtomFromString("FreeText")));
      }
    }
  } catch (const HostError& e) {
    // Nothing is reported as converted that was not.
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

void DeleteAllBookmarks(CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return;
  try {
    const PDBookmark root = doc.GetRootBookmark();
    if (!PDBookmarkIsValid(root)) return;
    // The root's children go with the links to them; what only they reached is not
    // written again.
    const CosObj dict = PDBookmarkGetCosObj(root);
    // The three keys go together: a Count left behind would speak of children that First and Last
    // no longer reach.
    for (const char* key : {"First", "Last", "Count"}) CosDictRemove(dict, ASAtomFromString(key));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
}

void SetModified(CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return;
  try {
    // The flags already set are passed along with the new one.
    PDDocSetFlags(doc.HostDoc, PDDocGetFlags(doc.HostDoc) | PDDocNeedsSave);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
}
