// The annotation steps of redacting a page: what lies under the areas among the page's
// annotations, the boxes and exemption codes drawn over what was redacted, and the deletion
// of the marks that were used.
#include <engine/AnnotRedaction.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostValues.h>
#include <common/TextEncoding.h>
#include <docmodel/CosStrings.h>
#include <docmodel/PathObjects.h>
#include <docmodel/WatermarkSettings.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

bool IsNullAnnot(PDAnnot annot) { return annot == PDAnnot{}; }

ASFixed ClampFixed(std::int64_t value) {
  return static_cast<ASFixed>(
      std::clamp<std::int64_t>(value, INT32_MIN, static_cast<std::int64_t>(INT32_MAX)));
}

// ---- Cos helpers ----

bool IsDict(CosObj obj) { return CosObjGetType(obj) == CosDict; }

// Removes every entry of the array that is the object; the number removed.
int RemoveFromArray(CosObj array, CosObj obj) {
  if (CosObjGetType(array) != CosArray) return 0;
  int removed = 0;
  for (ASTArraySize i = CosArrayLength(array); i-- > 0;) {
    if (CosObjEqual(CosArrayGet(array, i), obj)) {
      CosArrayRemoveNth(array, i);
      ++removed;
    }
  }
  return removed;
}

bool Contains(const std::vector<CosObj>& objects, CosObj obj) {
  return std::any_of(objects.begin(), objects.end(),
                     [&](CosObj other) { return CosObjEqual(other, obj); });
}

struct CosObjHash {
  size_t operator()(CosObj obj) const {
    return std::hash<std::uint64_t>()((std::uint64_t{obj.docWord} << 32) | obj.objWord);
  }
};
using CosObjSet = std::unordered_set<CosObj, CosObjHash>;

// Removes the annotations from the page together with their pop-ups and every reply to them
// (a reply's own pop-ups and replies too): a reply or pop-up repeats or shows what its
// annotation said. Annotations in `keep` (marks whose own step decides on them) stay, but
// lose their /IRT, so that nothing on the page still reaches what was removed.
//
// The page's annotations are read once, in page order, when the first annotation's replies
// and pop-ups are looked for; each annotation is then filed under the annotation its /IRT and
// (a pop-up's) /Parent name, and later look-ups take only those filed under theirs. A
// removed annotation leaves the page by its first entry in /Annots, as PDPageGetAnnotIndex
// finds it; the entries all go at once.
void RemoveWithPopupsAndReplies(PDPage page, const std::vector<PDAnnot>& annots,
                                const CosObjSet& keep) {
  struct Entry {
    PDAnnot annot;
    CosObj dict;
    bool popup;
    CosObj parent;  // a pop-up's /Parent
  };
  std::vector<Entry> entries;  // the valid annotations of the page, in page order
  std::unordered_map<CosObj, std::vector<size_t>, CosObjHash> filed;
  bool read = false;

  CosObjSet removed;
  std::vector<PDAnnot> todo(annots.rbegin(), annots.rend());
  std::vector<PDAnnot> order;
  // What an annotation of the page that replies to `obj` or is its pop-up becomes: a kept
  // reply loses its /IRT, anything else is removed in its turn.
  const auto follow = [&](const Entry& entry, CosObj obj) {
    const bool reply = CosObjEqual(CosDictGet(entry.dict, Atom("IRT")), obj);
    const bool popupOf = entry.popup && CosObjEqual(entry.parent, obj);
    if (!reply && !popupOf) return;
    if (reply && keep.count(entry.dict) != 0) {
      CosDictRemove(entry.dict, Atom("IRT"));
      return;
    }
    todo.push_back(entry.annot);
  };
  while (!todo.empty()) {
    const PDAnnot annot = todo.back();
    todo.pop_back();
    const CosObj obj = PDAnnotGetCosObj(annot);
    if (!removed.insert(obj).second) continue;
    order.push_back(annot);
    const PDAnnot popup = PDAnnotGetPopup(annot);
    if (!IsNullAnnot(popup)) todo.push_back(popup);
    if (read) {
      const auto found = filed.find(obj);
      if (found == filed.end()) continue;
      for (const size_t i : found->second) follow(entries[i], obj);
      continue;
    }
    const ASInt32 count = PDPageGetNumAnnots(page);
    for (ASInt32 i = 0; i < count; ++i) {
      const PDAnnot other = PDPageGetAnnot(page, i);
      if (!PDAnnotIsValid(other)) continue;
      Entry entry{other, PDAnnotGetCosObj(other), false, CosObj{}};
      const CosObj irt = CosDictGet(entry.dict, Atom("IRT"));
      entry.popup = PDAnnotGetSubtype(other) == Atom("Popup");
      if (entry.popup) entry.parent = CosDictGet(entry.dict, Atom("Parent"));
      entries.push_back(entry);
      filed[irt].push_back(entries.size() - 1);
      if (entry.popup && !CosObjEqual(entry.parent, irt))
        filed[entry.parent].push_back(entries.size() - 1);
      follow(entry, obj);
    }
    read = true;
  }

  std::unordered_map<CosObj, ASInt32, CosObjHash> firstIndex;
  const ASInt32 count = PDPageGetNumAnnots(page);
  for (ASInt32 i = 0; i < count; ++i)
    firstIndex.emplace(PDAnnotGetCosObj(PDPageGetAnnot(page, i)), i);
  std::vector<ASInt32> indexes;
  for (const PDAnnot annot : order) {
    const CosObj obj = PDAnnotGetCosObj(annot);
    if (obj == CosObj{}) continue;  // never on a page
    const auto found = firstIndex.find(obj);
    if (found != firstIndex.end()) indexes.push_back(found->second);
  }
  if (!indexes.empty())
    PDPageRemoveAnnots(page, indexes.data(), static_cast<ASInt32>(indexes.size()));
}

// ---- Free text ----

// The character that takes the place of each redacted character.
char32_t ReplacementChar(const CRedactingSettings& settings) {
  using Unit = std::make_unsigned_t<decltype(settings.RedactingChar)>;
  return static_cast<char32_t>(static_cast<Unit>(settings.RedactingChar));
}

// The contents with every character replaced: the PDF text string's characters (UTF-16,
// UTF-8 or PDFDocEncoding) each become the replacement, line breaks stay where they were so
// the box keeps its lines. Written as ASCII when the replacement is ASCII, else as UTF-16BE.
std::string ReplacedContents(const std::string& bytes, char32_t replacement) {
  std::u32string text;
  const auto put = [&](char32_t c) { text.push_back(c == U'\r' || c == U'\n' ? c : replacement); };
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 2 &&
      ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0xFF && byte(1) == 0xFE))) {
    const bool big = byte(0) == 0xFE;
    bool afterHigh = false;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const unsigned unit = big ? (byte(i) << 8) | byte(i + 1) : (byte(i + 1) << 8) | byte(i);
      const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
      if (!(low && afterHigh)) put(unit);  // a surrogate pair is one character
      afterHigh = unit >= 0xD800 && unit <= 0xDBFF;
    }
    if (bytes.size() % 2 != 0) put(U'?');  // a stray last byte still counts
  } else if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    for (size_t i = 3; i < bytes.size(); ++i)
      if ((byte(i) & 0xC0) != 0x80) put(byte(i));
  } else {
    for (size_t i = 0; i < bytes.size(); ++i) put(byte(i));
  }
  std::string out;
  if (replacement < 0x80) {
    for (char32_t c : text) out.push_back(static_cast<char>(c));
    return out;
  }
  CStringW units;
  for (char32_t c : text) qs::platform::AppendUtf16(units, c);
  return Utf16BEWithBOM(units);
}

// Every character of the contents replaced, the rich text and the old appearance dropped;
// setting the contents makes the host draw a new appearance from them.
void ClearFreeText(PDAnnot annot, char32_t replacement) {
  const CosObj dict = PDAnnotGetCosObj(annot);
  const CosObj contents = CosDictGet(dict, Atom("Contents"));
  std::string bytes;
  if (CosObjGetType(contents) == CosString) {
    ASTArraySize length = 0;
    const char* data = CosStringValue(contents, &length);
    if (data != nullptr) bytes.assign(data, length);
  }
  const std::string replaced = ReplacedContents(bytes, replacement);
  CosDictRemove(dict, Atom("RC"));
  CosDictRemove(dict, Atom("AP"));
  PDTextAnnotSetContents(annot, replaced.data(), static_cast<ASInt32>(replaced.size()));
}

// ---- Widgets ----

// Takes the widget off the page and out of its field (RemoveWidgetFromFieldTree). Replies
// to the widget go with it.
void RemoveWidgetAndField(CosDoc cosDoc, PDPage page, PDAnnot widget, const CosObjSet& keep) {
  RemoveWidgetFromFieldTree(cosDoc, PDAnnotGetCosObj(widget));
  RemoveWithPopupsAndReplies(page, {widget}, keep);
}

// ---- Exemption codes ----

constexpr double kPi = 3.14159265358979323846;

// The text matrix of a code at (x, y): turned by `degrees`, scaled by the font size.
ASFixedMatrix CodeTextMatrix(ASFixed x, ASFixed y, ASInt32 degrees, ASInt32 fontSize) {
  const double theta = degrees * kPi / 180.0;
  const double c = std::cos(theta), s = std::sin(theta);
  const double size = fontSize;
  return ASFixedMatrix{ASFloatToFixed(size * c),
                       ASFloatToFixed(size * s),
                       ASFloatToFixed(-size * s),
                       ASFloatToFixed(size * c),
                       x,
                       y};
}

// True when every character of the text has a WinAnsi code (a standard font can draw it).
bool HasWinAnsiCodes(const CStringW& text) {
  const std::string codes = UnicodeToWinAnsi(text);
  if (codes.size() != text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (codes[i] == '?' && text[i] != u'?') return false;
  return true;
}

// Draws the code at (x, y) with the record's font, colours, render mode and angle, before
// the first element with BehindText, else after the last. A code the standard font cannot
// show (Cyrillic, CJK, ...) is drawn with the system's Unicode font instead of as "?".
bool DrawCodeText(CWatermarkSettings& record, PDDoc document, PDEContent content, ASFixed x,
                  ASFixed y, const CStringW& code) {
  const bool unicode = !HasWinAnsiCodes(code);
  bool result = false;
  try {
    if (record.PrepareObjects(document, unicode)) {
      record.TextMatrix = CodeTextMatrix(x, y, record.Angle, record.FontSize);
      const std::string bytes =
          unicode ? std::string(reinterpret_cast<const char*>(code.data()), 2 * code.size())
                  : UnicodeToWinAnsi(code);
      PDETextAdd(record.TextElement, kPDETextRun, 0, reinterpret_cast<const ASUns8*>(bytes.data()),
                 static_cast<ASInt32>(bytes.size()), record.Font, &record.GraphicState,
                 sizeof(PDEGraphicState), &record.TextState, sizeof(PDETextState),
                 &record.TextMatrix, nullptr);
      PDEContentAddElem(content, record.BehindText ? kPDEBeforeFirst : kPDEAfterLast,
                        record.TextElement);
      result = record.EmbedFontNow();
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    result = false;
  }
  record.ReleaseObjects();
  return result;
}

// Below this contrast with the box's fill a code cannot be told from its box.
constexpr double kMinimumCodeContrast = 2.0;

// The code's colours as its render mode paints them, made readable on the fill.
void MakeCodeReadableOn(CWatermarkSettings& record, const CColorValue& fill) {
  const ASInt32 mode = record.RenderMode >= 0 && record.RenderMode <= 7 ? record.RenderMode % 4 : 0;
  const bool fills = mode == 0 || mode == 2;
  const bool strokes = mode == 1 || mode == 2;
  const bool lost = (fills && ContrastRatio(record.FillColor, fill) < kMinimumCodeContrast) ||
                    (strokes && ContrastRatio(record.StrokeColor, fill) < kMinimumCodeContrast);
  if (!lost) return;
  CColorValue white, black;
  white.SetRGB(1.0, 1.0, 1.0);
  black.SetRGB(0.0, 0.0, 0.0);
  const CColorValue& readable =
      ContrastRatio(white, fill) >= ContrastRatio(black, fill) ? white : black;
  record.FillColor = readable;
  record.StrokeColor = readable;
}

CString PageLabel(const CAcrobatPage& page) { return std::to_string(page.GetPageNumber() + 1); }

CString SubtypeName(ASAtom subtype) {
  const char* name = ASAtomGetString(subtype);
  return name != nullptr ? name : "";
}

}  // namespace

void RemoveWidgetFromFieldTree(CosDoc cosDoc, CosObj widget) {
  const CosObj acroForm = CosDictGet(CosDocGetRoot(cosDoc), Atom("AcroForm"));
  const CosObj fields = IsDict(acroForm) ? CosDictGet(acroForm, Atom("Fields")) : CosNewNull();
  const CosObj order = IsDict(acroForm) ? CosDictGet(acroForm, Atom("CO")) : CosNewNull();
  std::vector<CosObj> seen;
  CosObj node = widget;
  for (;;) {
    if (Contains(seen, node)) ASRaise(kASErrBadParameter);
    seen.push_back(node);
    RemoveFromArray(fields, node);
    RemoveFromArray(order, node);
    const CosObj parent = CosDictGet(node, Atom("Parent"));
    if (!IsDict(parent)) break;
    const CosObj kids = CosDictGet(parent, Atom("Kids"));
    RemoveFromArray(kids, node);
    if (CosObjGetType(kids) == CosArray && CosArrayLength(kids) > 0) break;
    node = parent;  // no widget left: the field goes too
  }
}

bool RedactAnnotationsUnderAreas(CRedactingSettings& settings, CAcrobatPage& page,
                                 std::vector<CRedactingArea>& areas) {
  enum class Step { ClearText, RemoveWidget, Remove };
  struct Planned {
    PDAnnot annot;
    Step step;
    int area;
    ASAtom subtype;
  };
  // The marks of the areas are decided by the deletion step, never here.
  CosObjSet marks;
  for (const CRedactingArea& area : areas)
    if (!IsNullAnnot(area.Annot)) marks.insert(PDAnnotGetCosObj(area.Annot));
  std::optional<CRectGrid> grid;  // the areas' rectangles, made when first needed

  // What to do is decided first, last annotation first; the changes then go by handle, so
  // removals never shift an index still to be used. The crop-box rule is for page content
  // only: no page box here.
  std::vector<Planned> plan;
  for (int i = page.GetAnnotCount() - 1; i >= 0; --i) {
    const PDAnnot annot = page.GetAnnot(i);
    if (!PDAnnotIsValid(annot)) continue;
    const ASAtom subtype = PDAnnotGetSubtype(annot);
    Step step = Step::Remove;
    if (subtype == Atom("FreeText")) {
      step = Step::ClearText;
    } else if (subtype == Atom("Widget")) {
      if (!settings.RedactFormFields) continue;
      step = Step::RemoveWidget;
    } else if (subtype == Atom("Popup") || settings.IsSelectedRedactingAnnot(annot) ||
               marks.count(PDAnnotGetCosObj(annot)) != 0) {
      continue;  // pop-ups go with their annotations; marks with their own step
    }
    ASFixedRect rect{};
    PDAnnotGetRect(annot, &rect);
    int hit = -1;
    if (!grid) grid = CRectGrid::OfAreas(areas);
    if (!settings.IsUnderRedactingArea(nullptr, NormalizedRect(rect), areas, &*grid, &hit) ||
        hit < 0)
      continue;
    plan.push_back(Planned{annot, step, hit, subtype});
  }

  bool allRedacted = true;
  const char32_t replacement = ReplacementChar(settings);
  for (const Planned& item : plan) {
    try {
      switch (item.step) {
        case Step::ClearText:
          ClearFreeText(item.annot, replacement);
          break;
        case Step::RemoveWidget:
          RemoveWidgetAndField(page.GetCosDoc(), page.HostPage, item.annot, marks);
          break;
        case Step::Remove:
          RemoveWithPopupsAndReplies(page.HostPage, {item.annot}, marks);
          break;
      }
    } catch (const HostError& e) {
      RethrowIfFatal(e);
      areas[item.area].AddFailure();
      allRedacted = false;
      CString error;
      GetHostErrorString(error);
      settings.LogFailure("Page " + PageLabel(page) + ", the annotation (" +
                          SubtypeName(item.subtype) +
                          ") under a redacting area could not be redacted: " + error);
      continue;
    }
    areas[item.area].AddUse();
    // Every annotation removed or blanked counts: a field with its widget among the form
    // fields, any other among the annotations.
    if (item.step == Step::RemoveWidget) {
      ++settings.Log.FormFieldsDeleted;
      settings.LogLine("Redacted text form field: <Deleted widget/form field>, field text: <>.");
    } else if (item.step == Step::Remove) {
      ++settings.Log.AnnotationsDeleted;
      settings.LogLine("Page " + PageLabel(page) + ", annotation removed under a redacting area (" +
                       SubtypeName(item.subtype) + ")");
    } else {
      ++settings.Log.AnnotationsDeleted;
      settings.LogLine("Page " + PageLabel(page) + ", annotation blanked under a redacting area (" +
                       SubtypeName(item.subtype) + ")");
    }
  }
  return allRedacted;
}

void DrawRedactionBoxes(CRedactingSettings& settings, CAcrobatPage& /*page*/, PDEContent content,
                        const std::vector<CRedactingArea>& areas) {
  if (!settings.StrokeBoxes && !settings.FillBoxes) return;
  constexpr std::int64_t one = fixedOne;
  for (const CRedactingArea& area : areas) {
    if (area.UseCount == 0) continue;
    const ASFixedRect& r = area.Rect;
    // Inset by one unit on every side.
    const ASFixed x = ClampFixed(std::int64_t{r.left} + one);
    const ASFixed y = ClampFixed(std::int64_t{r.bottom} + one);
    const ASFixed width = ClampFixed(std::int64_t{r.right} - r.left - 2 * one);
    const ASFixed height = ClampFixed(std::int64_t{r.top} - r.bottom - 2 * one);
    const PDEOwner path(CreateRectPathElement(x, y, width, height, 0, settings.StrokeBoxes,
                                              settings.FillBoxes, settings.StrokeBoxesColor,
                                              settings.FillBoxesColor));
    if (!path) ASRaise(kASErrGeneral);
    PDEContentAddElem(content, kPDEAfterLast, path.get());
  }
}

void DrawExemptionCodes(CRedactingSettings& settings, CAcrobatPage& page, PDEContent content,
                        const std::vector<CRedactingArea>& areas) {
  if (!settings.AddExemptionBoxes) return;
  CWatermarkSettings record(settings.WatermarkText);
  if (settings.FillBoxes) MakeCodeReadableOn(record, settings.FillBoxesColor);
  const ASInt32 rotation = ((page.GetRotation() % 360) + 360) % 360;
  if (rotation % 90 == 0) record.Angle = rotation;
  const std::int64_t size =
      std::int64_t{std::clamp<ASInt32>(record.FontSize, -32767, 32767)} * fixedOne;
  const std::int64_t cx = settings.CodePos.h, cy = settings.CodePos.v;
  const PDDoc document = page.GetDocument();
  for (const CRedactingArea& area : areas) {
    if (area.UseCount == 0 || area.Code.empty()) continue;
    const ASFixedRect& r = area.Rect;
    std::int64_t x = 0, y = 0;
    switch (rotation) {
      case 90:
        x = std::int64_t{r.left} + cy + size;
        y = std::int64_t{r.bottom} + cx;
        break;
      case 180:
        x = std::int64_t{r.right} - cx;
        y = std::int64_t{r.bottom} + size + cy;
        break;
      case 270:
        x = std::int64_t{r.right} - size - cy;
        y = std::int64_t{r.top} - cx;
        break;
      default:
        x = std::int64_t{r.left} + cx;
        y = std::int64_t{r.top} - size - cy;
        break;
    }
    CStringW code;
    Utf8ToWide(area.Code, code);
    record.SetText(code);
    if (!DrawCodeText(record, document, content, ClampFixed(x), ClampFixed(y), code)) {
      settings.LogFailure("Page " + PageLabel(page) +
                          ", the exemption code could not be drawn: " + area.Code);
      ASRaise(kASErrGeneral);
    }
  }
}

void DeleteUsedMarks(CRedactingSettings& settings, CAcrobatPage& page,
                     const std::vector<CRedactingArea>& areas) {
  if (!settings.DeleteAnnotations) return;
  // A mark's areas follow its first one (which carries the mark) in the array. The mark is
  // done, and goes, unless something under one of them could not be redacted: what it
  // covered was redacted, by it or by a mark before it, or lay outside the crop box, or it
  // covered nothing at all.
  std::vector<PDAnnot> done;
  CosObjSet kept;
  std::vector<ASFixedRect> rects;
  for (size_t i = 0; i < areas.size(); ++i) {
    const PDAnnot mark = areas[i].Annot;
    if (IsNullAnnot(mark) || !PDAnnotIsValid(mark)) continue;
    size_t count = 1;
    if (CollectRedactingAreas(settings, mark, rects)) count = std::max<size_t>(1, rects.size());
    bool anyFailure = false;
    for (size_t k = i; k < areas.size() && k < i + count; ++k) {
      if (k > i && !IsNullAnnot(areas[k].Annot)) break;
      anyFailure = anyFailure || areas[k].FailCount > 0;
    }
    if (anyFailure)
      kept.insert(PDAnnotGetCosObj(mark));
    else
      done.push_back(mark);
  }
  if (!done.empty()) RemoveWithPopupsAndReplies(page.HostPage, done, kept);
}
