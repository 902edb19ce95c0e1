// The PDFEditRead calls: reading the element tree.
#include <algorithm>
#include <cstring>

#include "content/PDEImpl.h"
#include "content/PageContent.h"
#include "cos/ContentTokenizer.h"
#include "pdedit/PDEState.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

using namespace qs::host::content;

[[noreturn]] void BadRead(const char* call, const std::string& what) {
  Raise(kASErrBadParameter, std::string(call) + ": " + what);
}

template <typename Rec>
Rec& Kind(PDEObject object, PDEType type, const char* call, const char* what) {
  if (object == nullptr || object->type != type) BadRead(call, std::string("not ") + what);
  return static_cast<Rec&>(*object);
}

PDETextRec::Run& RunAt(PDETextRec& text, ASInt32 run, const char* call) {
  if (run < 0 || static_cast<size_t>(run) >= text.runs.size())
    BadRead(call, "run " + std::to_string(run) + " out of range");
  return text.runs[static_cast<size_t>(run)];
}

// The run that a (flags, index) pair names: the run itself, or the run of a character.
PDETextRec::Run& RunOf(PDETextRec& text, PDETextFlags flags, ASInt32 index, const char* call) {
  if (flags == kPDETextChar) return *const_cast<PDETextRec::Run*>(CharAt(text, index, call).run);
  if (flags != kPDETextRun) BadRead(call, "flags must be run (1) or character (2)");
  return RunAt(text, index, call);
}

std::string CodeBytes(const FontChar& ch) {
  std::string out;
  for (int k = ch.length - 1; k >= 0; --k)
    out.push_back(static_cast<char>((ch.code >> (8 * k)) & 0xFF));
  return out;
}

void FillGState(const PDEElementRec& element, const GraphicsState& gs, PDEGraphicState* out,
                ASUns32 size, const char* call) {
  if (out == nullptr) BadRead(call, "no state record");
  PDEGraphicState state;
  const std::shared_ptr<DocContent> doc = element.doc.lock();
  FillGStateRecord(gs, state, doc.get());
  std::memcpy(out, &state, std::min<size_t>(size, sizeof state));
}

bool HitTest(PDEElementRec& element, const Rect& area) {
  if (element.type == kPDEText) {
    const auto& text = static_cast<PDETextRec&>(element);
    for (const auto& run : text.runs)
      for (const auto& g : text.Glyphs(run))
        if (GlyphBox(run, g).Intersects(area)) return true;
    return false;
  }
  return ElementBox(element).Intersects(area);
}

PDEFont FontFor(PDETextRec& text, const PDETextRec::Run& run) {
  for (const auto& handed : text.fonts)
    if (static_cast<const PDEFontRec&>(*handed).Describes(run.gs->text)) return handed;
  auto font = MakeRef<PDEFontRec>();
  if (auto doc = text.doc.lock()) font->cos = &doc->Cos();
  font->font = run.gs->text.fontObject;
  font->dict = run.gs->text.font.object;
  text.fonts.push_back(std::move(font));
  return text.fonts.back();
}

// Whether a tiling pattern's cell shows text, holds an inline image or draws an XObject;
// a cell that can't be read counts as one that does.
bool CellDrawsContent(QPDFObjectHandle pattern) {
  try {
    const std::string data = StreamBytes(pattern, "a pattern's cell");
    ContentTokenizer tokens(data, pattern.getDict().getKey("/Resources"));
    ContentOp op;
    while (tokens.Next(op))
      if (op.name == "Tj" || op.name == "TJ" || op.name == "'" || op.name == "\"" ||
          op.name == "BI" || op.name == "Do")
        return true;
    return tokens.SyntaxErrors() > 0;
  } catch (...) {
    RethrowIfFatal();
    return true;
  }
}

}  // namespace

namespace impl {

PDEType PDEObjectGetType(PDEObject object) {
  if (object == nullptr) BadRead("PDEObjectGetType", "no object");
  return object->type;
}

ASInt32 PDEContentGetNumElems(PDEContent content) {
  return static_cast<ASInt32>(ContentOf(content, "PDEContentGetNumElems").elems.size());
}

PDEElement PDEContentGetElem(PDEContent content, ASInt32 index) {
  PDEContentRec& c = ContentOf(content, "PDEContentGetElem");
  if (index < 0 || static_cast<size_t>(index) >= c.elems.size())
    BadRead("PDEContentGetElem", "index " + std::to_string(index) + " out of range");
  return c.elems[static_cast<size_t>(index)];
}

void PDEElementGetBBox(PDEElement element, ASFixedRect* box) {
  PDEElementRec& e = ElementOf(element, "PDEElementGetBBox");
  if (box == nullptr) BadRead("PDEElementGetBBox", "no rectangle");
  *box = ToFixed(ElementBox(e));
}

void PDEElementGetMatrix(PDEElement element, ASFixedMatrix* matrix) {
  PDEElementRec& e = ElementOf(element, "PDEElementGetMatrix");
  if (matrix == nullptr) BadRead("PDEElementGetMatrix", "no matrix");
  *matrix = ToFixed(ElementMatrix(e));
}

void PDEElementGetGState(PDEElement element, PDEGraphicState* state, ASUns32 stateSize) {
  PDEElementRec& e = ElementOf(element, "PDEElementGetGState");
  FillGState(e,
             e.type == kPDEText && !static_cast<PDETextRec&>(e).runs.empty()
                 ? static_cast<PDETextRec&>(e).runs[0].gs
                 : e.gs,
             state, stateSize, "PDEElementGetGState");
}

// The clip of an element; null when nothing clips it.
PDEClip PDEElementGetClip(PDEElement element) {
  PDEElementRec& e = ElementOf(element, "PDEElementGetClip");
  const bool clipped =
      e.type == kPDEText
          ? std::any_of(static_cast<PDETextRec&>(e).runs.begin(),
                        static_cast<PDETextRec&>(e).runs.end(),
                        [](const PDETextRec::Run& r) { return r.gs->clip != nullptr; })
          : e.gs->clip != nullptr;
  if (!clipped) return nullptr;
  if (e.clipObject == nullptr) {
    e.clipObject = MakeRef<PDEClipRec>();
    e.clipObject->owner = &e;
  }
  return e.clipObject;
}

ASInt32 PDEClipGetNumElems(PDEClip clip) {
  auto& c = Kind<PDEClipRec>(clip, kPDEClip, "PDEClipGetNumElems", "a clip");
  ASInt32 n = 0;
  const GraphicsState& gs =
      c.owner->type == kPDEText && !static_cast<PDETextRec*>(c.owner)->runs.empty()
          ? static_cast<PDETextRec*>(c.owner)->runs[0].gs
          : c.owner->gs;
  for (auto node = gs.clip; node; node = node->parent) ++n;
  return n;
}

ASBool PDEElementIsAtPoint(PDEElement element, ASFixedPoint point) {
  PDEElementRec& e = ElementOf(element, "PDEElementIsAtPoint");
  const double x = FromFixed(point.h), y = FromFixed(point.v);
  return HitTest(e, Rect::Of(x, y, x, y));
}

ASBool PDEElementIsAtRect(PDEElement element, ASFixedRect rect) {
  return HitTest(ElementOf(element, "PDEElementIsAtRect"), FromFixed(rect));
}

// A new reference to the form's content, read from the form XObject on first use. A form
// drawn from inside itself (directly or through other forms), or nested deeper than
// kPDEMaxFormDepth, has an empty content and leaves a warning on the document: every walk
// into forms ends.
PDEContent PDEFormGetContent(PDEForm form) {
  PDEContentRec* content =
      InnerContent(Kind<PDEFormRec>(form, kPDEForm, "PDEFormGetContent", "a form"));
  Acquire(content);
  return content;
}

CosObj PDEFormGetCosObj(PDEForm form) {
  auto& f = Kind<PDEFormRec>(form, kPDEForm, "PDEFormGetCosObj", "a form");
  QPDFObjectHandle stream = f.xobject.object;
  auto doc = f.doc.lock();
  if (!doc || !stream.isStream()) return CosObj{0, 0};
  return cos::Wrap(doc->Cos(), stream);
}

PDEContent PDEContainerGetContent(PDEContainer container) {
  return Kind<PDEContainerRec>(container, kPDEContainer, "PDEContainerGetContent", "a container")
      .content;
}

ASAtom PDEContainerGetMCTag(PDEContainer container) {
  auto& c = Kind<PDEContainerRec>(container, kPDEContainer, "PDEContainerGetMCTag", "a container");
  return ASAtomFromString(c.marked.tag.c_str() + 1);
}

// The container's property dictionary: written inline, or a /Properties resource (not
// inline). False for BMC, which has none. The dictionary is a Cos object of `doc`.
ASBool PDEContainerGetDict(PDEContainer container, CosObj* dict, ASBool* isInline) {
  auto& c = Kind<PDEContainerRec>(container, kPDEContainer, "PDEContainerGetDict", "a container");
  QPDFObjectHandle props = c.marked.inlineProperties.isDictionary() ? c.marked.inlineProperties
                                                                    : c.marked.properties.object;
  if (isInline != nullptr) *isInline = c.marked.inlineProperties.isDictionary();
  if (!props.isDictionary()) return false;
  auto doc = c.doc.lock();
  if (dict != nullptr) *dict = doc ? cos::Wrap(doc->Cos(), props) : CosObj{0, 0};
  return true;
}

PDEContent PDEGroupGetContent(PDEGroup group) {
  return Kind<PDEGroupRec>(group, kPDEGroup, "PDEGroupGetContent", "a group").content;
}

// True when the element's fill or stroke (any run's, for text) is a pattern whose cells
// draw text, images or other XObjects: a tiling pattern whose cell shows text, holds an
// inline image or draws an XObject, or one whose kind or cell can't be read. Shading
// patterns draw a gradient, and cells of paths only draw lines and fills.
ASBool PDEElementPaintsWithCellPattern(PDEElement element) {
  PDEElementRec& e = ElementOf(element, "PDEElementPaintsWithCellPattern");
  const auto cells = [](const GraphicsState& gs) {
    for (const ColorState* c : {&gs.fill, &gs.stroke}) {
      if (c->space != "/Pattern" && c->pattern.name.empty()) continue;
      QPDFObjectHandle pattern = c->pattern.object;
      if (c->space == "/Pattern" && c->pattern.name.empty()) continue;  // no pattern chosen yet
      QPDFObjectHandle dict = pattern.isStream() ? pattern.getDict() : pattern;
      QPDFObjectHandle type =
          dict.isDictionary() ? dict.getKey("/PatternType") : QPDFObjectHandle::newNull();
      if (!type.isInteger() || type.getIntValue() != 2) {
        if (!type.isInteger() || type.getIntValue() != 1 || !pattern.isStream()) return true;
        if (CellDrawsContent(pattern)) return true;
      }
    }
    return false;
  };
  if (e.type == kPDEText) {
    for (const auto& run : static_cast<PDETextRec&>(e).runs)
      if (cells(*run.gs)) return true;
    return false;
  }
  return cells(*e.gs);
}

// The `index`th of the patterns a path's or a text's fill and stroke (every run's) paint
// with, each once in the order first met; a null object past the last (and for other
// elements, which paint with none).
CosObj PDEElementGetPattern(PDEElement element, ASInt32 index) {
  PDEElementRec& e = ElementOf(element, "PDEElementGetPattern");
  if (index < 0) BadRead("PDEElementGetPattern", "a negative index");
  std::vector<QPDFObjectHandle> found;
  const auto add = [&](const GraphicsState& gs) {
    for (const ColorState* c : {&gs.fill, &gs.stroke}) {
      QPDFObjectHandle pattern = c->pattern.object;
      if (c->pattern.name.empty() || !(pattern.isStream() || pattern.isDictionary())) continue;
      const bool known =
          pattern.isIndirect() && std::any_of(found.begin(), found.end(), [&](QPDFObjectHandle& f) {
            return f.getObjGen() == pattern.getObjGen();
          });
      if (!known) found.push_back(pattern);
    }
  };
  if (e.type == kPDEText) {
    for (const auto& run : static_cast<PDETextRec&>(e).runs) add(*run.gs);
  } else if (e.type == kPDEPath) {
    add(*e.gs);
  }
  auto doc = e.doc.lock();
  if (!doc || static_cast<size_t>(index) >= found.size()) return CosObj{0, 0};
  return cos::Wrap(doc->Cos(), found[static_cast<size_t>(index)]);
}

ASInt32 PDETextGetNumRuns(PDEText text) {
  return static_cast<ASInt32>(TextOf(text, "PDETextGetNumRuns").runs.size());
}

ASInt32 PDETextGetNumChars(PDEText text) {
  return static_cast<ASInt32>(TextOf(text, "PDETextGetNumChars").runs.Chars());
}

ASInt32 PDETextRunGetNumChars(PDEText text, ASInt32 run) {
  return static_cast<ASInt32>(
      RunAt(TextOf(text, "PDETextRunGetNumChars"), run, "PDETextRunGetNumChars").Count());
}

ASInt32 PDETextRunGetCharOffset(PDEText text, ASInt32 run) {
  PDETextRec& t = TextOf(text, "PDETextRunGetCharOffset");
  RunAt(t, run, "PDETextRunGetCharOffset");
  return static_cast<ASInt32>(t.runs.FirstChar(static_cast<size_t>(run)));
}

ASInt32 PDETextGetRunForChar(PDEText text, ASInt32 charIndex) {
  return CharAt(TextOf(text, "PDETextGetRunForChar"), charIndex, "PDETextGetRunForChar").runIndex;
}

void PDETextGetBBox(PDEText text, PDETextFlags flags, ASInt32 index, ASFixedRect* box) {
  PDETextRec& t = TextOf(text, "PDETextGetBBox");
  if (box == nullptr) BadRead("PDETextGetBBox", "no rectangle");
  if (flags == kPDETextChar) {
    const PlacedChar c = CharAt(t, index, "PDETextGetBBox");
    *box = ToFixed(GlyphBox(*c.run, *c.glyph));
  } else {
    *box = ToFixed(RunBox(t, RunOf(t, flags, index, "PDETextGetBBox")));
  }
}

// A run's matrix: its text space at the run's origin, scaled by the font size, in the
// user space of the content (the CTM included); a character's: the same at its origin.
void PDETextGetMatrix(PDEText text, PDETextFlags flags, ASInt32 index, ASFixedMatrix* matrix) {
  PDETextRec& t = TextOf(text, "PDETextGetMatrix");
  if (matrix == nullptr) BadRead("PDETextGetMatrix", "no matrix");
  const PDETextRec::Run& run = RunOf(t, flags, index, "PDETextGetMatrix");
  Point offset;
  if (flags == kPDETextChar) offset = run.Offset(*CharAt(t, index, "PDETextGetMatrix").glyph);
  const double size = run.gs->text.size;
  *matrix = ToFixed(Matrix::Scale(size, size)
                        .Then(Matrix::Translate(offset.x, offset.y))
                        .Then(run.Tm())
                        .Then(run.gs->ctm));
}

// The codes of a run or a character as they are shown; the length in bytes (the bytes are
// written only when a buffer is given).
ASInt32 PDETextGetText(PDEText text, PDETextFlags flags, ASInt32 index, ASUns8* buffer) {
  PDETextRec& t = TextOf(text, "PDETextGetText");
  std::string bytes;
  if (flags == kPDETextChar) {
    bytes = CodeBytes(*CharAt(t, index, "PDETextGetText").glyph->ch);
  } else {
    for (const auto& g : t.Glyphs(RunOf(t, flags, index, "PDETextGetText")))
      bytes += CodeBytes(*g.ch);
  }
  if (buffer != nullptr) std::memcpy(buffer, bytes.data(), bytes.size());
  return static_cast<ASInt32>(bytes.size());
}

// The Unicode text of a run or a character in UTF-16 (host order), U+FFFD for each
// character whose font cannot say and nothing for one it maps to no character; the number
// of units, written as far as they fit.
ASInt32 PDETextGetUnicode(PDEText text, PDETextFlags flags, ASInt32 index, ASUTF16Val* buffer,
                          ASInt32 bufferSize) {
  PDETextRec& t = TextOf(text, "PDETextGetUnicode");
  std::u16string out;
  const auto append = [&](const FontChar& ch) {
    out += ch.text.empty() && !ch.noCharacter ? std::u16string(1, u'\uFFFD') : ch.text;
  };
  if (flags == kPDETextChar) {
    append(*CharAt(t, index, "PDETextGetUnicode").glyph->ch);
  } else {
    for (const auto& g : t.Glyphs(RunOf(t, flags, index, "PDETextGetUnicode"))) append(*g.ch);
  }
  if (buffer != nullptr && bufferSize > 0)
    std::memcpy(buffer, out.data(),
                sizeof(char16_t) * std::min<size_t>(out.size(), static_cast<size_t>(bufferSize)));
  return static_cast<ASInt32>(out.size());
}

ASBool PDETextIsGeometryEstimated(PDEText text, PDETextFlags flags, ASInt32 index) {
  PDETextRec& t = TextOf(text, "PDETextIsGeometryEstimated");
  if (flags == kPDETextChar)
    return CharAt(t, index, "PDETextIsGeometryEstimated").glyph->ch->estimated;
  for (const auto& g : t.Glyphs(RunOf(t, flags, index, "PDETextIsGeometryEstimated")))
    if (g.ch->estimated) return true;
  return false;
}

PDEFont PDETextGetFont(PDEText text, PDETextFlags flags, ASInt32 index) {
  PDETextRec& t = TextOf(text, "PDETextGetFont");
  return FontFor(t, RunOf(t, flags, index, "PDETextGetFont"));
}

void PDETextGetTextState(PDEText text, PDETextFlags flags, ASInt32 index, PDETextState* state,
                         ASUns32 stateSize) {
  const TextState& ts =
      RunOf(TextOf(text, "PDETextGetTextState"), flags, index, "PDETextGetTextState").gs->text;
  if (state == nullptr) BadRead("PDETextGetTextState", "no state record");
  PDETextState out;
  FillTextStateRecord(ts, out);
  std::memcpy(state, &out, std::min<size_t>(stateSize, sizeof out));
}

void PDETextGetGState(PDEText text, PDETextFlags flags, ASInt32 index, PDEGraphicState* state,
                      ASUns32 stateSize) {
  PDETextRec& t = TextOf(text, "PDETextGetGState");
  FillGState(t, RunOf(t, flags, index, "PDETextGetGState").gs, state, stateSize,
             "PDETextGetGState");
}

void PDEFontGetAttrs(PDEFont font, PDEFontAttrs* attrs, ASUns32 attrsSize) {
  auto& f = Kind<PDEFontRec>(font, kPDEFont, "PDEFontGetAttrs", "a font");
  if (attrs == nullptr) BadRead("PDEFontGetAttrs", "no attribute record");
  PDEFontAttrs out{};
  const Font* loaded = f.font.get();
  out.name = ASAtomNull;
  out.type = ASAtomNull;
  out.encoding = ASAtomNull;
  if (loaded != nullptr) {
    std::string name = loaded->BaseFont();
    if (name.size() > 7 && name[6] == '+') name = name.substr(7);
    if (!name.empty()) out.name = ASAtomFromString(name.c_str());
    if (loaded->Subtype().size() > 1) out.type = ASAtomFromString(loaded->Subtype().c_str() + 1);
    if (!loaded->EncodingName().empty())
      out.encoding = ASAtomFromString(loaded->EncodingName().c_str());
    out.estimated = loaded->Estimated() ? 1 : 0;
    out.ascent = ToFixed(loaded->Ascent());
    out.descent = ToFixed(loaded->Descent());
    out.fontBBox = ASFixedRect{0, out.ascent, 0, out.descent};
    QPDFObjectHandle dict = loaded->Dict();
    QPDFObjectHandle descriptor =
        dict.isDictionary() ? dict.getKey("/FontDescriptor") : QPDFObjectHandle::newNull();
    if (descriptor.isDictionary() && descriptor.getKey("/Flags").isInteger())
      out.flags = static_cast<ASUns32>(descriptor.getKey("/Flags").getIntValue());
  }
  std::memcpy(attrs, &out, std::min<size_t>(attrsSize, sizeof out));
}

CosObj PDEFontGetCosObj(PDEFont font) {
  auto& f = Kind<PDEFontRec>(font, kPDEFont, "PDEFontGetCosObj", "a font");
  if (f.cos == nullptr || !f.dict.isDictionary()) return CosObj{0, 0};
  return cos::Wrap(*f.cos, f.dict);
}

}  // namespace impl
}  // namespace qs::host
