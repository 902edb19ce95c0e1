#include <engine/PageRedaction.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/TextEncoding.h>
#include <docmodel/AcrobatElement.h>
#include <docmodel/FixedGeometry.h>
#include <engine/AnnotRedaction.h>
#include <engine/ImageRedaction.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

// The replacement character as a PDF text string: one byte for ASCII, else FE FF and
// UTF-16BE (PDFDocEncoding's upper half is not Latin-1, so it is never used).
std::string ReplacementText(char32_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  CStringW units;
  qs::platform::AppendUtf16(units, c);
  return Utf16BEWithBOM(units);
}

// Something covered could not be redacted: every area the element meets gains a failure
// (all of them when even that can't be told), and the page fails; `why`, when known, is said.
void FailAreasMeeting(CPageRedactionContext& context, PDEElement element,
                      const CElementLocation& location, const char* what,
                      const CString& why = CString()) {
  std::vector<CRedactingArea>& areas = *context.areas;
  bool any = false;
  try {
    const CAcrobatElement wrapped(element);
    for (CRedactingArea& area : areas) {
      if (area.FailCount > 0 || !wrapped.IntersectsRect(area.Rect, &location.matrix)) continue;
      area.AddFailure();
      any = true;
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    for (CRedactingArea& area : areas)
      if (area.FailCount == 0) area.AddFailure();
    any = true;
  }
  (void)any;
  context.failed = true;
  CString line = "Page ";
  line += std::to_string(context.page->GetPageNumber() + 1);
  line += ": ";
  line += what;
  line += " under a redacting area could not be redacted";
  if (!why.empty()) line += " (" + why + ")";
  line += "; its mark stays.";
  context.settings->LogFailure(line);
}

// True when the element is painted with a pattern that draws content of its own (a
// tiling pattern's cells, which the walk does not enter: RedactPatternCells takes them). A shading
// pattern draws a gradient only: the element itself is redacted as any other.
bool PaintedWithPattern(PDEElement element, int type) {
  if (type != kPDEText && type != kPDEPath) return false;
  return PDEElementPaintsWithCellPattern(element);
}

// What the host asks about the page boxes of a cell's glyphs: the areas, and those that
// covered one.
struct CellCoverage {
  CRedactingSettings* settings;
  const ASFixedRect* pageBox;
  std::vector<CRedactingArea>* areas;
  const CRectGrid* grid;
  std::vector<int> hits;
};

// The glyphs a tiling pattern's cell shows under an area where the element paints with it
// are removed, in a copy of the pattern only this element paints with (the host makes it).
// Answers how many glyphs went (0 when nothing there was covered), or -1 when the host
// could not remove them (text drawn in the cell through a form, an image in the cell under
// an area): the caller fails the page then.
int RedactPatternCells(CPageRedactionContext& context, PDEElement element,
                       CElementLocation& location) {
  CellCoverage coverage{context.settings, &context.pageBox, context.areas, context.grid, {}};
  const PDERectCoveredProc covered = [](const ASFixedRect* box, void* data) -> ASBool {
    auto& c = *static_cast<CellCoverage*>(data);
    int hit = -1;
    if (!c.settings->IsUnderRedactingArea(c.pageBox, NormalizedRect(*box), *c.areas, c.grid, &hit))
      return false;
    c.hits.push_back(hit);
    return true;
  };
  ASInt32 removed = 0;
  try {
    removed = PDEElementRedactPatternCells(element, &location.matrix, covered, &coverage);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return -1;
  }
  if (removed == 0) return 0;
  std::vector<CRedactingArea>& areas = *context.areas;
  for (int hit : coverage.hits)
    if (hit >= 0) areas[static_cast<size_t>(hit)].AddUse();
  CRedactingSettings& settings = *context.settings;
  if (settings.SaveLogFile) {
    char line[128];
    std::snprintf(line, sizeof line,
                  "Number of characters redacted in a pattern's cell: %d (a copy of the "
                  "pattern for this page).",
                  static_cast<int>(removed));
    settings.LogLine(line);
  }
  settings.Log.CharactersRedacted += static_cast<std::int32_t>(removed);
  return static_cast<int>(removed);
}

bool MeetsAnyArea(PDEElement element, const CElementLocation& location,
                  const std::vector<CRedactingArea>& areas) {
  const CAcrobatElement wrapped(element);
  for (const CRedactingArea& area : areas)
    if (wrapped.IntersectsRect(area.Rect, &location.matrix)) return true;
  return false;
}

// True when the stream's data, decoded, is nothing but white space (Flate data of nothing
// is a few bytes long). Data that can't be decoded is not.
bool DecodesToBlanks(CosObj stream) {
  try {
    StreamOwner data(CosStreamOpenStm(stream, cosOpenFiltered));
    char chunk[1024];
    ASInt32 got = 0;
    do {
      got = ASStmRead(chunk, 1, sizeof chunk, data.get());
      for (ASInt32 i = 0; i < got; ++i)
        if (std::strchr(" \t\r\n\f", chunk[i]) == nullptr || chunk[i] == 0) return false;
    } while (got == static_cast<ASInt32>(sizeof chunk));
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// True when the form's content could not be entered (its data can't be read, it draws
// itself or nests too deep: the host gives it no content) although its stream holds some,
// and the form's box meets an area. Fails closed: a box that can't be read meets.
bool UnreadFormMeetsArea(PDEElement form, const CElementLocation& location,
                         const std::vector<CRedactingArea>& areas) {
  {
    const PDEOwner content(PDEFormGetContent(form));
    if (content.get() != nullptr && PDEContentGetNumElems(content.get()) > 0) return false;
  }
  const CosObj stream = PDEFormGetCosObj(form);
  if (CosObjGetType(stream) != CosStream || DecodesToBlanks(stream)) return false;
  const CosObj bbox = CosDictGet(CosStreamDict(stream), ASAtomFromString("BBox"));
  if (CosObjGetType(bbox) != CosArray || CosArrayLength(bbox) < 4) return !areas.empty();
  ASFixedRect box{CosFixedValue(CosArrayGet(bbox, 0)), CosFixedValue(CosArrayGet(bbox, 3)),
                  CosFixedValue(CosArrayGet(bbox, 2)), CosFixedValue(CosArrayGet(bbox, 1))};
  ASFixedMatrix own{}, full{};
  PDEElementGetMatrix(form, &own);
  ConcatFixedMatrix(location.matrix, own, full);
  ASFixedRect mapped{};
  TransformFixedRect(box, mapped, full);
  mapped = NormalizedRect(mapped);
  for (const CRedactingArea& area : areas) {
    const ASFixedRect a = NormalizedRect(area.Rect);
    if (mapped.left <= a.right && a.left <= mapped.right && mapped.bottom <= a.top &&
        a.bottom <= mapped.top)
      return true;
  }
  return false;
}

// A marked-content sequence whose replacement text (/ActualText), expansion (/E) or
// alternate description (/Alt) the searches read in place of what it draws, with the text
// of what it draws: once a redaction changed that text, the host writes the sequence
// without those entries, and the log says so. A sequence that draws no glyphs is a figure
// that they describe, read over its box on the page.
struct DescribedSequence {
  PDEOwner container;
  CString keys;  // "/E, /Alt"
  CString text;
  bool figure = false;
  ASFixedRect box{};  // a figure's, normalised, in page space
};

bool AppendTextProc(CElementLocation& /*location*/, PDEElement element, int type,
                    void* clientData) {
  if (type != kPDEText) return true;
  auto& out = *static_cast<CString*>(clientData);
  const ASInt32 count = PDETextGetNumChars(element);
  out += std::to_string(count) + ":";
  for (ASInt32 i = 0; i < count; ++i) {
    ASUns8 bytes[16] = {};
    const ASInt32 n = PDETextGetText(element, kPDETextChar, i, bytes);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(std::clamp(n, 0, 16)));
  }
  return true;
}

CString DrawnText(PDEContent content) {
  CString text;
  WalkContentElements(content, AppendTextProc, &text, ASFixedMatrix{0x10000, 0, 0, 0x10000, 0, 0});
  return text;
}

// `toPage` maps the content's user space to the page's.
void CollectDescribed(PDEContent content, std::vector<DescribedSequence>& out, int depth,
                      const ASFixedMatrix& toPage) {
  if (content == nullptr || depth > kPDEMaxFormDepth) return;
  for (ASInt32 i = 0, n = PDEContentGetNumElems(content); i < n; ++i) {
    PDEElement element = PDEContentGetElem(content, i);
    if (element == nullptr) continue;
    const int type = PDEObjectGetType(element);
    if (type == kPDEForm) {
      const PDEOwner inner(PDEFormGetContent(element));
      ASFixedMatrix own{}, full{};
      PDEElementGetMatrix(element, &own);
      ConcatFixedMatrix(toPage, own, full);
      CollectDescribed(inner.get(), out, depth + 1, full);
    } else if (type == kPDEGroup) {
      CollectDescribed(PDEGroupGetContent(element), out, depth, toPage);
    } else if (type == kPDEContainer) {
      CosObj dict{};
      ASBool isInline = false;
      CString keys;
      if (PDEContainerGetDict(element, &dict, &isInline))
        for (const char* key : {"ActualText", "E", "Alt"})
          if (CosDictKnown(dict, ASAtomFromString(key)))
            keys += (keys.empty() ? "/" : ", /") + CString(key);
      const PDEContent inner = PDEContainerGetContent(element);
      if (!keys.empty()) {
        DescribedSequence sequence{AcquirePDE(element), keys, DrawnText(inner)};
        if (sequence.text.empty()) {
          ASFixedRect box{}, mapped{};
          PDEElementGetBBox(element, &box);
          TransformFixedRect(box, mapped, toPage);
          sequence.figure = true;
          sequence.box = NormalizedRect(mapped);
        }
        out.push_back(std::move(sequence));
      }
      CollectDescribed(inner, out, depth, toPage);
    }
  }
}

// The sequence is written without its replacement text, expansion and alternate
// description: a copy of its dictionary without them takes its place (a dictionary named in
// the resources stays as it is for other content).
void RemoveDescriptions(PDEContainer container) {
  CosObj dict{};
  ASBool isInline = false;
  if (!PDEContainerGetDict(container, &dict, &isInline)) return;
  const CosObj copy = CosObjCopy(dict, CosObjGetDoc(dict), false);
  for (const char* key : {"ActualText", "E", "Alt"})
    if (CosDictKnown(copy, ASAtomFromString(key))) CosDictRemove(copy, ASAtomFromString(key));
  PDEContainerSetDict(container, &copy, isInline);
}

// The figures under the areas lose their descriptions: those under an area over the words
// that describe a figure (`describing`: they act on nothing else), and those under any other
// area (what it covers is redacted; its description does not outlive it). Answers whether
// any was removed; a figure whose sequence can't be rewritten fails the page.
bool RedactFigureDescriptions(CPageRedactionContext& context,
                              std::vector<DescribedSequence>& described,
                              std::vector<CRedactingArea>& describing) {
  CRedactingSettings& settings = *context.settings;
  const std::string page = "Page " + std::to_string(context.page->GetPageNumber() + 1);
  bool removed = false;
  for (const DescribedSequence& sequence : described) {
    if (!sequence.figure) continue;
    std::vector<CRedactingArea*> hits;
    for (CRedactingArea& area : describing)
      if (FixedRectsIntersect(NormalizedRect(area.Rect), sequence.box)) hits.push_back(&area);
    bool underOther = false;  // an area that redacts what it covers meets the figure
    for (const CRedactingArea& area : *context.areas)
      underOther = underOther || FixedRectsIntersect(NormalizedRect(area.Rect), sequence.box);
    if (hits.empty() && !underOther) continue;
    try {
      RemoveDescriptions(sequence.container.get());
    } catch (const HostError& e) {
      RethrowIfFatal(e);
      for (CRedactingArea* area : hits)
        if (area->FailCount == 0) area->AddFailure();
      context.failed = true;
      settings.LogFailure(page + ": the " + sequence.keys +
                          " of a figure under a redacting area could not be removed.");
      continue;
    }
    for (CRedactingArea* area : hits) area->AddUse();
    removed = true;
    // A mark over its description leaves the figure as it is; any other redacts what it
    // covers of the figure too.
    settings.LogLine(
        page + ": a figure under a redacting area; its " + sequence.keys +
        (underOther ? " removed with what the area covers." : " removed, the figure kept."));
  }
  return removed;
}

// The page's thumbnail and application data show or hold the page as it was.
void RemoveOldPageViews(CAcrobatPage& page) {
  const CosObj dict = PDPageGetCosObj(page.HostPage);
  for (const char* key : {"Thumb", "PieceInfo"}) {
    const ASAtom atom = ASAtomFromString(key);
    if (CosDictKnown(dict, atom)) CosDictRemove(dict, atom);
  }
}

}  // namespace

bool RemoveCharacters(PDEText text, const std::vector<ASInt32>& indices) {
  std::vector<ASInt32> sorted;
  const std::vector<ASInt32>* set = &indices;
  if (std::adjacent_find(indices.begin(), indices.end(), std::greater_equal<>()) != indices.end()) {
    sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    set = &sorted;
  }
  // Each stretch of consecutive indices in one call, the last stretch first: the indices
  // before a stretch stay valid, and the host finds each from where it found the one after.
  for (size_t end = set->size(); end > 0;) {
    size_t begin = end - 1;
    while (begin > 0 && (*set)[begin - 1] + 1 == (*set)[begin]) --begin;
    PDETextRemoveChars(text, kPDETextChar, (*set)[begin], static_cast<ASInt32>(end - begin));
    end = begin;
  }
  return true;
}

bool AppendHandleCallback(void* handle, void* /*unused*/, void* handleArray) {
  if (handleArray != nullptr) static_cast<std::vector<void*>*>(handleArray)->push_back(handle);
  return true;
}

bool RedactTextElement(CRedactingSettings& settings, PDEText text, CElementLocation& location,
                       const ASFixedRect& pageBox, std::vector<CRedactingArea>& areas,
                       const CRectGrid* grid) {
  // The covered characters in ascending order, each with the area that covered it (-1:
  // outside the page box).
  std::vector<ASInt32> covered;
  std::vector<int> hits;
  const ASInt32 n = PDETextGetNumChars(text);
  // Text of the page's own content is placed by the identity: its boxes are the page's
  // (the transform of a box by it is the box in normal form, which NormalizedRect gives).
  const ASFixedMatrix& m = location.matrix;
  const bool identity =
      m.a == fixedOne && m.b == 0 && m.c == 0 && m.d == fixedOne && m.h == 0 && m.v == 0;
  // What the areas span: a character on the page that does not meet it meets no area (every
  // overlap rule takes a box that meets the area), and is not looked up.
  ASFixedRect span{};
  for (size_t a = 0; a < areas.size(); ++a)
    if (a == 0)
      span = NormalizedRect(areas[a].Rect);
    else
      FixedRectUnion(span, NormalizedRect(areas[a].Rect), span);
  const ASFixedRect page = NormalizedRect(pageBox);
  for (ASInt32 i = 0; i < n; ++i) {
    ASFixedRect box{}, mapped{};
    PDETextGetBBox(text, kPDETextChar, i, &box);
    if (identity)
      mapped = box;
    else
      TransformFixedRect(box, mapped, location.matrix);
    const ASFixedRect normal = NormalizedRect(mapped);
    if (FixedRectsIntersect(normal, page) && (areas.empty() || !FixedRectsIntersect(normal, span)))
      continue;
    int hit = -1;
    if (settings.IsUnderRedactingArea(&pageBox, normal, areas, grid, &hit)) {
      covered.push_back(i);
      hits.push_back(hit);
    }
  }
  if (covered.empty()) return false;

  try {
    // The host keeps every character that stays where it was, whatever is removed or
    // replaced around it: the runs need no splitting first.
    const char32_t replacement = settings.RedactingChar;
    if (replacement == U' ' || replacement == 0) {
      RemoveCharacters(text, covered);
    } else {
      const std::string bytes = ReplacementText(replacement);
      for (ASInt32 index : covered)
        PDETextReplaceChars(text, kPDETextChar, index,
                            reinterpret_cast<const ASUns8*>(bytes.data()),
                            static_cast<ASInt32>(bytes.size()));
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    for (int hit : hits)
      if (hit >= 0 && areas[static_cast<size_t>(hit)].FailCount == 0)
        areas[static_cast<size_t>(hit)].AddFailure();
    throw;
  }
  for (int hit : hits)
    if (hit >= 0) areas[static_cast<size_t>(hit)].AddUse();
  if (settings.SaveLogFile) {
    char line[96];
    std::snprintf(line, sizeof line, "Number of characters redacted: %d ().",
                  static_cast<int>(covered.size()));
    settings.LogLine(line);
  }
  settings.Log.CharactersRedacted += static_cast<std::int32_t>(covered.size());
  return true;
}

bool RedactContentElement(CElementLocation& location, PDEElement element, int type,
                          void* clientData) {
  auto& context = *static_cast<CPageRedactionContext*>(clientData);
  if (context.areas == nullptr || context.areas->empty()) return false;
  CRedactingSettings& settings = *context.settings;
  std::vector<CRedactingArea>& areas = *context.areas;
  bool changed = false;
  try {
    if (type == kPDEText) {
      changed =
          RedactTextElement(settings, element, location, context.pageBox, areas, context.grid);
    } else if (type == kPDEImage) {
      changed = RedactImageElement(settings, *context.page, location, element, areas);
    } else if (type == kPDEForm) {
      if (UnreadFormMeetsArea(element, location, areas)) {
        for (CRedactingArea& area : areas)
          if (area.FailCount == 0) area.AddFailure();
        context.failed = true;
        settings.LogFailure("Page " + std::to_string(context.page->GetPageNumber() + 1) +
                            ": a form under a redacting area could not be read; the marks stay.");
      }
      return false;
    } else if (type == kPDEXObject) {
      // An XObject that is neither image nor form: nothing here can be redacted in it.
      if (MeetsAnyArea(element, location, areas))
        FailAreasMeeting(context, element, location, "An XObject of unknown kind");
      return false;
    }
    if ((type == kPDEText || type == kPDEPath) && PaintedWithPattern(element, type) &&
        MeetsAnyArea(element, location, areas)) {
      const int removed = RedactPatternCells(context, element, location);
      if (removed < 0)
        FailAreasMeeting(context, element, location, "Content painted with a pattern");
      else if (removed > 0)
        changed = true;
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    FailAreasMeeting(context, element, location,
                     type == kPDEImage ? "An image" : (type == kPDEText ? "A text" : "An element"),
                     HostErrorText(e));
    // What was changed before the error stays changed: it is written back.
    changed = true;
  }
  if (changed) context.changed = true;
  return changed;
}

bool RedactPage(CRedactingSettings& settings, CAcrobatPage& page,
                std::vector<CRedactingArea>& areas) {
  if (areas.empty()) return true;
  // The areas over the words that describe a figure act on those descriptions alone: the
  // content walk, the annotations and the boxes drawn never see them. They come back after
  // the others when the page is done, whichever way.
  std::vector<CRedactingArea> describing;
  const auto split = std::stable_partition(
      areas.begin(), areas.end(), [](const CRedactingArea& a) { return !a.DescribesFigure; });
  describing.assign(split, areas.end());
  areas.erase(split, areas.end());
  struct Restore {
    std::vector<CRedactingArea>& areas;
    std::vector<CRedactingArea>& describing;
    void Now() {
      areas.insert(areas.end(), describing.begin(), describing.end());
      describing.clear();
    }
    ~Restore() { Now(); }
  } restore{areas, describing};
  CPageRedactionContext context;
  context.settings = &settings;
  context.page = &page;
  context.areas = &areas;
  // The areas' rectangles stay as they are while the page is redacted.
  const CRectGrid grid = CRectGrid::OfAreas(areas);
  context.grid = &grid;
  page.GetCropBox(context.pageBox);
  context.pageBox = NormalizedRect(context.pageBox);

  // Content that cannot be read is never taken for a page without text: the page fails
  // with every mark kept, and nothing is written over content that was not read.
  bool acquired = false;
  CString why;  // what the host said was wrong with the content
  try {
    acquired = page.AcquireContent();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    why = e.Detail();
  }
  if (!acquired) {
    restore.Now();
    for (CRedactingArea& area : areas)
      if (area.FailCount == 0) area.AddFailure();
    settings.LogFailure("Page " + std::to_string(page.GetPageNumber() + 1) +
                        ": the content could not be read" + (why.empty() ? "" : " (" + why + ")") +
                        "; the page is not redacted and its marks stay.");
    return false;
  }
  std::vector<DescribedSequence> described;
  try {
    CollectDescribed(page.Content, described, 0, ASFixedMatrix{0x10000, 0, 0, 0x10000, 0, 0});
    page.ContentChanged = WalkContentEdit(page.Content, RedactContentElement, &context,
                                          ASFixedMatrix{0x10000, 0, 0, 0x10000, 0, 0}) ||
                          page.ContentChanged;
    if (RedactFigureDescriptions(context, described, describing)) context.changed = true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    // The walk itself failed (content it could not read): nothing tells which area that
    // content lay under, so every area keeps its mark.
    for (CRedactingArea& area : areas)
      if (area.FailCount == 0) area.AddFailure();
    for (CRedactingArea& area : describing)
      if (area.FailCount == 0) area.AddFailure();
    context.failed = true;
    page.ContentChanged = true;
    settings.LogFailure("Page " + std::to_string(page.GetPageNumber() + 1) +
                        ": the content could not be walked; its marks stay.");
  }
  if (context.changed) page.ContentChanged = true;
  for (const DescribedSequence& sequence : described) {
    try {
      if (DrawnText(PDEContainerGetContent(sequence.container.get())) == sequence.text) continue;
    } catch (const HostError& e) {
      RethrowIfFatal(e);
    }
    settings.LogLine("Page " + std::to_string(page.GetPageNumber() + 1) +
                     ": text redacted in marked content; its " + sequence.keys +
                     " removed with it.");
  }

  // The annotation steps never keep the content from being written: a failure there fails
  // the page, and what the walk redacted is committed below.
  bool annotationsDone = false;
  try {
    annotationsDone = RedactAnnotationsUnderAreas(settings, page, areas);
    if (settings.StrokeBoxes || settings.FillBoxes)
      DrawRedactionBoxes(settings, page, page.Content, areas);
    if (settings.AddExemptionBoxes) DrawExemptionCodes(settings, page, page.Content, areas);
    page.ContentChanged = true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    annotationsDone = false;
    settings.LogFailure("Page " + std::to_string(page.GetPageNumber() + 1) +
                        ": the annotations, boxes or codes under the areas could not be done.");
  }
  if (!annotationsDone) context.failed = true;

  if (context.changed) {
    page.SetPrivateMark(kRedactedPageMarker);
    RemoveOldPageViews(page);
  }
  page.ContentChanged = true;
  page.CommitContent();

  restore.Now();
  if (settings.DeleteAnnotations) {
    try {
      DeleteUsedMarks(settings, page, areas);
    } catch (const HostError& e) {
      RethrowIfFatal(e);
      context.failed = true;
      settings.LogFailure("Page " + std::to_string(page.GetPageNumber() + 1) +
                          ": the used marks could not be deleted.");
    }
  }
  return !context.failed;
}
