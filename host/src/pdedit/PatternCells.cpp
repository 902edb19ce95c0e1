// Redacting the text a tiling pattern's cell shows where an element paints with it: the
// glyphs removed from a copy of the pattern that only this element paints with.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/PDEImpl.h"
#include "content/PageContent.h"
#include "content/TextExtractor.h"
#include "cos/CosImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

using namespace qs::host::content;

// A pattern painted in more places than this by one element under an area is not
// redacted (the page fails): every place a glyph shows is looked at, or none.
constexpr int kMaxCellPlaces = 4096;

// The text elements of the cell's own content (not those of forms or patterns it draws),
// and the boxes of everything else it draws that is not a path (forms, images, XObjects),
// in the cell's space.
void CellElements(PDEContentRec& content, std::set<const PDETextRec*>& texts,
                  std::vector<Rect>& others) {
  for (PDEElementRec* e : content.elems) {
    if (e->type == kPDEText) {
      texts.insert(static_cast<PDETextRec*>(e));
    } else if (e->type == kPDEContainer || e->type == kPDEGroup) {
      if (PDEContentRec* inner = HeldContent(*e)) CellElements(*inner, texts, others);
    } else if (e->type != kPDEPath) {
      others.push_back(ElementBox(*e));
    }
  }
}

// The tiling patterns the element's fill and stroke (every run's, for text) paint with,
// each once.
std::vector<QPDFObjectHandle> TilingPatterns(PDEElementRec& element) {
  std::vector<QPDFObjectHandle> found;
  const auto add = [&](const GraphicsState& gs) {
    for (const ColorState* c : {&gs.fill, &gs.stroke}) {
      QPDFObjectHandle pattern = c->pattern.object;
      if (c->pattern.name.empty() || !pattern.isStream()) continue;
      QPDFObjectHandle type = pattern.getDict().getKey("/PatternType");
      if (!type.isInteger() || type.getIntValue() != 1) continue;
      if (std::none_of(found.begin(), found.end(),
                       [&](QPDFObjectHandle& f) { return f.getObjGen() == pattern.getObjGen(); }))
        found.push_back(pattern);
    }
  };
  if (element.type == kPDEText) {
    for (const auto& run : static_cast<PDETextRec&>(element).runs) add(*run.gs);
  } else {
    add(*element.gs);
  }
  return found;
}

// The fill and stroke of `gs` that paint with a pattern of `copies` paint with its copy.
void PaintWithCopies(SharedState& gs, const std::map<QPDFObjGen, QPDFObjectHandle>& copies) {
  for (const bool fill : {true, false}) {
    const ColorState& color = fill ? gs->fill : gs->stroke;
    if (color.pattern.name.empty() || !color.pattern.object.isStream()) continue;
    const auto copy = copies.find(color.pattern.object.getObjGen());
    if (copy == copies.end()) continue;
    GraphicsState& own = gs.Write();
    (fill ? own.fill : own.stroke).pattern.object = copy->second;
  }
}

}  // namespace

namespace impl {

// The glyphs the cells of the tiling patterns an element paints with show under a covered
// place are removed: each pattern with such a glyph is copied, the copy's cell without
// them, and the element paints with the copy (the original stays as it is for whatever
// else paints with it). `toPage` maps the element's user space to the page's. Answers how
// many glyphs went. A cell that can't be read or placed, one painted in too many places,
// and one whose covered place holds a glyph drawn through a form or a nested pattern or
// anything but text and paths, raise (kASErrUnsupported): nothing is changed then.
ASInt32 PDEElementRedactPatternCells(PDEElement element, const ASFixedMatrix* toPage,
                                     PDERectCoveredProc covered, void* clientData) {
  const char* call = "PDEElementRedactPatternCells";
  PDEElementRec& e = ElementOf(element, call);
  if (covered == nullptr) cos::BadParameter(call, "no procedure to ask");
  if (e.type != kPDEText && e.type != kPDEPath) return 0;
  auto doc = e.doc.lock();
  if (!doc) Raise(kASErrBadParameter, std::string(call) + ": the element's document is closed");
  const Matrix toStart = toPage != nullptr ? FromFixed(*toPage) : Matrix{};
  const auto coveredAnywhere = [&](const Rect& box, const std::vector<Matrix>& places) {
    if (!box.valid) return false;
    for (const Matrix& place : places) {
      const ASFixedRect fixed = ToFixed(place.Apply(box));
      if (covered(&fixed, clientData)) return true;
    }
    return false;
  };

  struct Edit {
    QPDFObjectHandle pattern;
    Ref<PDEContentRec> cell;
    std::map<PDETextRec*, std::vector<int>> glyphs;  // by element, the character indices
  };
  std::vector<Edit> edits;
  ASInt32 removed = 0;
  for (QPDFObjectHandle pattern : TilingPatterns(e)) {
    const std::string what = "the cell of pattern " + pattern.getObjGen().unparse(' ');
    const std::vector<Matrix> places = CellPlacements(e, pattern, toStart, kMaxCellPlaces + 1);
    if (places.empty())
      Raise(kASErrUnsupported, what + ": where it is painted can't be told (its box or matrix)");
    if (places.size() > static_cast<size_t>(kMaxCellPlaces))
      Raise(kASErrUnsupported,
            what + " is painted in more than " + std::to_string(kMaxCellPlaces) + " places");
    Edit edit{pattern,
              doc->Parse(StreamBytes(pattern, what), pattern.getDict().getKey("/Resources")),
              {}};
    std::set<const PDETextRec*> texts;
    std::vector<Rect> others;
    CellElements(*edit.cell, texts, others);
    for (const Rect& box : others)
      if (coveredAnywhere(box, places))
        Raise(kASErrUnsupported, what + " draws a form, an image or an XObject under the area");
    const ExtractedText text = ExtractText(*edit.cell);
    for (const ExtractedChar& ch : text.chars) {
      if (!coveredAnywhere(ch.box, places)) continue;
      if (texts.count(ch.element) == 0)
        Raise(kASErrUnsupported, what + " shows text under the area through a form or pattern");
      edit.glyphs[ch.element].push_back(ch.index);
    }
    if (!edit.glyphs.empty()) edits.push_back(std::move(edit));
  }
  if (edits.empty()) return 0;

  CosDocRec& cosDoc = doc->Cos();
  std::map<QPDFObjGen, QPDFObjectHandle> copies;
  for (Edit& edit : edits) {
    for (auto& [text, indices] : edit.glyphs) {
      std::sort(indices.begin(), indices.end(), std::greater<>());
      indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
      for (int index : indices) PDETextRemoveChars(text, kPDETextChar, index, 1);
      removed += static_cast<ASInt32>(indices.size());
    }
    WrittenContent written = WriteContent(*edit.cell, cosDoc);
    QPDFObjectHandle copy = written.stream;
    QPDFObjectHandle dict = copy.getDict();
    for (const std::string& key : edit.pattern.getDict().getKeys())
      if (key != "/Length" && key != "/Filter" && key != "/DecodeParms" && key != "/Resources")
        dict.replaceKey(key, edit.pattern.getDict().getKey(key));
    dict.replaceKey("/Resources", written.resources);
    copies.emplace(edit.pattern.getObjGen(), copy);
  }
  if (e.type == kPDEText) {
    for (auto& run : static_cast<PDETextRec&>(e).runs) PaintWithCopies(run.gs, copies);
  } else {
    PaintWithCopies(e.gs, copies);
  }
  e.edited = true;
  cos::MarkChanged(cosDoc);
  return removed;
}

}  // namespace impl
}  // namespace qs::host
