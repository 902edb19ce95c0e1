// The PDFEditWrite calls on text: new text elements and runs, splitting runs, removing and
// replacing characters, run matrices and graphics states. Characters keep their places:
// removing or replacing one moves none of the others.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <platform/Unicode.h>

#include "as/PDFDocEncoding.h"
#include "content/PDEImpl.h"
#include "content/TextLayout.h"
#include "pdedit/ClipSteps.h"
#include "pdedit/PDEState.h"
#include "pdedit/SysFonts.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

using namespace qs::host::content;

[[noreturn]] void BadText(const char* call, const std::string& what) {
  Raise(kASErrBadParameter, std::string(call) + ": " + what);
}

// The run and the index within it of an element-wide character index.
std::pair<size_t, size_t> Locate(PDETextRec& text, ASInt32 index, const char* call) {
  const PlacedChar c = CharAt(text, index, call);
  return {static_cast<size_t>(c.runIndex), c.glyphIndex};
}

// Unicode code points of UTF-16 text: a surrogate pair is one character, a lone surrogate
// U+FFFD.
std::u32string CodePoints(const std::u16string& units) {
  std::u32string out;
  for (size_t i = 0; i < units.size();) out.push_back(platform::DecodeUtf16(units, i));
  return out;
}

// Helvetica with WinAnsiEncoding, unembedded: what replaces characters a run's font cannot
// show.
std::shared_ptr<const Font> StandardReplacementFont() {
  static const std::shared_ptr<const Font> font = [] {
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
    dict.replaceKey("/BaseFont", QPDFObjectHandle::newName("/Helvetica"));
    dict.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    return Font::Load(dict);
  }();
  return font;
}

// The fallback system face as an embedded font, for replacement characters that
// WinAnsiEncoding lacks; raises when it is not installed.
EmbeddedFont& FallbackSystemFont() {
  static std::shared_ptr<EmbeddedFont> font = []() -> std::shared_ptr<EmbeddedFont> {
    PDSysFontRec rec;
    if (!FindSystemFace(kFallbackFamily, rec)) return nullptr;
    return EmbeddedFont::Create(rec);
  }();
  if (!font)
    Raise(kASErrUnsupported, std::string("no installed face can show the replacement character (") +
                                 kFallbackFamily + " is missing)");
  return *font;
}

// Takes a glyph of the text out of the clip its text object made, when the glyph was drawn
// into the clip (rendering modes 4 to 7): the clip step is shared by every element drawn
// after the text, so they all lose it, and a removed character leaves no outline behind.
// The clip's glyph is the one with the same code at the same place.
void DropFromClip(PDETextRec& text, const PDETextRec::Run& run, const PDETextRec::Glyph& glyph) {
  if (!text.clipMade || !text.clipMade->text || run.gs->text.render < 4) return;
  const Point offset = run.Offset(glyph);
  const Matrix trm = LayoutGlyph(run.gs->text, *glyph.ch,
                                 Matrix::Translate(offset.x, offset.y).Then(run.Tm()), run.gs->ctm)
                         .trm;
  const auto same = [&](const PlacedGlyph& g) {
    constexpr double kPlace = 1e-3, kShape = 1e-6;
    return g.ch->code == glyph.ch->code && g.ch->length == glyph.ch->length &&
           std::abs(g.trm.e - trm.e) < kPlace && std::abs(g.trm.f - trm.f) < kPlace &&
           std::abs(g.trm.a - trm.a) < kShape && std::abs(g.trm.b - trm.b) < kShape &&
           std::abs(g.trm.c - trm.c) < kShape && std::abs(g.trm.d - trm.d) < kShape;
  };
  auto runs = std::make_shared<std::vector<TextClipRun>>(*text.clipMade->text);
  for (TextClipRun& clipRun : *runs) {
    const auto found = std::find_if(clipRun.glyphs.begin(), clipRun.glyphs.end(), same);
    if (found == clipRun.glyphs.end()) continue;
    clipRun.glyphs.erase(found);
    text.clipMade->text = std::move(runs);
    return;
  }
}

void DropEmptyRuns(PDETextRec& text) {
  if (text.runs.EmptyRuns() == 0) return;
  for (size_t r = text.runs.size(); r-- > 0;) {
    if (text.runs[r].Count() != 0) continue;
    text.runs.erase(text.runs.begin() + static_cast<long>(r));
  }
}

}  // namespace

namespace impl {

// An empty text element: no runs, the default graphics state, the identity CTM.
PDEText PDETextCreate() { return new PDETextRec; }

// Adds text as a new run after the run at `index`: -1 (or 0 when there are no runs) puts
// it first, and `index` must otherwise name an existing run. The run draws with `font`,
// the graphics state of `gstate` (none: the defaults, black fill), the text state of
// `tstate` (none: size 1) and `textMatrix` as its text matrix, in the user space of the
// content (the CTM is the identity). The stroke matrix is not used. No bytes add nothing.
//
// Bytes: for a simple font its codes, one byte each. For a font made from a system font,
// UTF-16 code units in host byte order, two bytes each (a surrogate pair is one
// character): each character is drawn with the face's glyph; a character the face lacks,
// with the glyph of a fallback face that has it, as a run of its own in that face's font
// (so one call may add several runs); a character no face has, as the face's .notdef
// glyph that keeps its Unicode text. The bytes are one line in the order it is read: it is
// drawn in the order the Unicode bidirectional algorithm shows it, its right-to-left runs
// shaped (EmbeddedFont::MapLine). Glyphs are placed by their advance widths (hmtx); there
// is no kerning, and left-to-right runs are not shaped.
void PDETextAdd(PDEText text, PDETextFlags flags, ASInt32 index, const ASUns8* bytes,
                ASInt32 length, PDEFont font, const PDEGraphicState* gstate, ASUns32 gstateSize,
                const PDETextState* tstate, ASUns32 tstateSize, const ASFixedMatrix* textMatrix,
                const ASFixedMatrix* /*strokeMatrix*/) {
  const char* call = "PDETextAdd";
  PDETextRec& t = TextOf(text, call);
  if (flags != kPDETextRun) BadText(call, "only runs can be added");
  if (font == nullptr || font->type != kPDEFont) BadText(call, "not a font");
  if (length < 0 || (bytes == nullptr && length > 0)) BadText(call, "no bytes");
  const ASInt32 runs = static_cast<ASInt32>(t.runs.size());
  if (runs == 0 ? (index != 0 && index != -1) : (index < -1 || index >= runs))
    BadText(call, "run index " + std::to_string(index) + " out of range");
  auto& f = static_cast<PDEFontRec&>(*font);
  if (!f.font) BadText(call, "the font has no metrics");
  if (length == 0) return;

  GraphicsState gs;
  if (gstate != nullptr) ApplyGStateRecord(gstate, gstateSize, gs, call);
  ApplyTextStateRecord(tstate, tstateSize, gs.text, call);
  const Matrix tm = textMatrix != nullptr ? FromFixed(*textMatrix) : Matrix{};

  // The glyphs in order, each with the font that draws it.
  std::vector<SysGlyph> glyphs;
  const std::string_view data(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  if (EmbeddedFont* embedded = EmbeddedFont::Of(f.font.get())) {
    if (length % 2 != 0) BadText(call, "text for a system font is UTF-16: an even number of bytes");
    std::u16string units(static_cast<size_t>(length) / 2, u'\0');
    std::memcpy(units.data(), bytes, static_cast<size_t>(length));
    glyphs = embedded->MapLine(units);
  } else {
    for (size_t pos = 0; pos < data.size();) {
      SysGlyph g{f.font, f.font->NextChar(data, pos)};
      pos += static_cast<size_t>(std::max(1, g.ch.length));
      glyphs.push_back(std::move(g));
    }
  }

  // One run per stretch of glyphs in one font, each starting where the previous ended.
  std::vector<PDETextRec::Run> added;
  std::vector<std::vector<PDETextRec::Glyph>> addedGlyphs;  // each added run's
  Point pen;
  for (const SysGlyph& g : glyphs) {
    if (added.empty() || added.back().gs->text.fontObject != g.font) {
      PDETextRec::Run run;
      GraphicsState& state = run.gs.Write();
      state = gs;
      state.text.fontObject = g.font;
      state.text.font = Resource{"/QF", g.font == f.font ? f.dict : g.font->Dict()};
      run.SetTm(Matrix::Translate(pen.x, pen.y).Then(tm));
      added.push_back(std::move(run));
      addedGlyphs.emplace_back();
    }
    PDETextRec::Run& run = added.back();
    std::vector<PDETextRec::Glyph>& runGlyphs = addedGlyphs.back();
    PDETextRec::Glyph glyph;
    glyph.ch = &g.font->Keep(g.ch);
    if (!runGlyphs.empty()) {
      const PDETextRec::Glyph& prev = runGlyphs.back();
      const GlyphLayout layout = LayoutGlyph(run.gs->text, *prev.ch, Matrix{}, Matrix{});
      glyph.along = prev.along + run.Along(layout.advance);
    }
    const GlyphLayout layout = LayoutGlyph(run.gs->text, *glyph.ch, Matrix{}, Matrix{});
    pen = Point{pen.x + layout.advance.x, pen.y + layout.advance.y};
    runGlyphs.push_back(glyph);
  }
  for (size_t i = 0; i < added.size(); ++i) t.Place(added[i], addedGlyphs[i]);
  // The runs in the font given are described by that PDEFont from now on.
  const auto inFont = std::find_if(added.begin(), added.end(), [&](const PDETextRec::Run& run) {
    return run.gs->text.fontObject == f.font;
  });
  if (inFont != added.end()) {
    Ref<PDEObjectRec> given = Ref<PDEObjectRec>::Share(&f);
    std::erase_if(t.fonts, [&](const Ref<PDEObjectRec>& handed) {
      return static_cast<const PDEFontRec&>(*handed).Describes(inFont->gs->text);
    });
    t.fonts.push_back(std::move(given));
  }
  const size_t at = index < 0 || runs == 0 ? 0 : static_cast<size_t>(index) + 1;
  t.runs.insert(t.runs.begin() + static_cast<long>(at), std::make_move_iterator(added.begin()),
                std::make_move_iterator(added.end()));
  t.edited = true;
}

// Splits the run that holds the character so that the character starts a run of its own.
void PDETextSplitRunAt(PDEText text, ASInt32 charIndex) {
  PDETextRec& t = TextOf(text, "PDETextSplitRunAt");
  const auto [r, k] = Locate(t, charIndex, "PDETextSplitRunAt");
  if (k == 0) return;
  PDETextRec::Run& run = t.runs[r];
  PDETextRec::Run tail;
  tail.gs = run.gs;
  // The tail takes the end of the run's slice as it is.
  const auto glyphs = t.Glyphs(run);
  const Point origin = run.Offset(glyphs[k]);
  tail.SetTm(Matrix::Translate(origin.x, origin.y).Then(run.Tm()), &run);
  const double start = glyphs[k].along;
  for (size_t i = k; i < glyphs.size(); ++i) glyphs[i].along -= start;
  t.Cut(r, k, tail);
  t.runs.insert(t.runs.begin() + static_cast<long>(r) + 1, std::move(tail));
  t.edited = true;
}

// Removes `count` characters from a character index, or `count` runs from a run index.
// Runs left without characters go.
void PDETextRemoveChars(PDEText text, PDETextFlags flags, ASInt32 index, ASInt32 count) {
  PDETextRec& t = TextOf(text, "PDETextRemoveChars");
  if (count < 0) BadText("PDETextRemoveChars", "negative count");
  if (flags == kPDETextRun) {
    if (index < 0 || static_cast<size_t>(index) + static_cast<size_t>(count) > t.runs.size())
      BadText("PDETextRemoveChars", "runs out of range");
    for (ASInt32 i = 0; i < count; ++i) {
      PDETextRec::Run& run = t.runs[static_cast<size_t>(index + i)];
      for (const PDETextRec::Glyph& g : t.Glyphs(run)) DropFromClip(t, run, g);
    }
    t.runs.erase(t.runs.begin() + index, t.runs.begin() + index + count);
  } else if (flags == kPDETextChar) {
    if (count > 0) {  // the first and the last must exist
      CharAt(t, index, "PDETextRemoveChars");
      CharAt(t, index + count - 1, "PDETextRemoveChars");
    }
    // From the last character back, the characters to go of one run at a time: those after
    // them in the run close up once, and a run left empty goes at once.
    for (ASInt32 left = count; left > 0;) {
      const auto [r, last] = Locate(t, index + left - 1, "PDETextRemoveChars");
      const size_t n = std::min(static_cast<size_t>(left), last + 1), from = last + 1 - n;
      PDETextRec::Run& run = t.runs[r];
      const auto glyphs = t.Glyphs(run);
      for (size_t k = last + 1; k-- > from;) DropFromClip(t, run, glyphs[k]);
      std::move(glyphs.begin() + static_cast<long>(last) + 1, glyphs.end(),
                glyphs.begin() + static_cast<long>(from));
      t.runs.SetCount(r, run.Count() - static_cast<uint32_t>(n));
      if (run.Count() == 0) t.runs.erase(t.runs.begin() + static_cast<long>(r));
      left -= static_cast<ASInt32>(n);
    }
    DropEmptyRuns(t);  // and the runs that were empty already
  } else {
    BadText("PDETextRemoveChars", "flags must be run (1) or character (2)");
  }
  t.edited = true;
}

// Replaces one character by the characters of `bytes`, a PDF text string (PDFDocEncoding,
// or FE FF and UTF-16BE): the first takes the replaced character's place, the others follow
// it by their own widths; the characters after it keep their places, and the replaced
// character's code is gone.
//
// Each character is written with the run's own font when that font can show it (a simple
// font whose encoding has a code for it and whose glyph is there, see Font::CodeFor; a font
// made from a system font when its face has the glyph). Otherwise the character stands in
// a run of its own at the replaced character's place (the run is split around it), with
// the same size, colours and text state, drawn in Helvetica with WinAnsiEncoding, or in the
// fallback system face when WinAnsiEncoding has no code for it. A subset font rarely holds
// the replacement glyph, and a composite font's codes cannot be found from Unicode here.
void PDETextReplaceChars(PDEText text, PDETextFlags flags, ASInt32 index, const ASUns8* bytes,
                         ASInt32 length) {
  const char* call = "PDETextReplaceChars";
  PDETextRec& t = TextOf(text, call);
  if (flags != kPDETextChar) BadText(call, "only characters can be replaced");
  if (bytes == nullptr || length <= 0) BadText(call, "no bytes");
  Locate(t, index, call);
  const std::u16string units = PDTextToUnicode(
      std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)));
  const std::u32string chars = CodePoints(units);
  if (chars.empty()) BadText(call, "no characters");

  // The glyph of each character, in the run's font when it can show it.
  const std::shared_ptr<const Font> runFont =
      t.runs[Locate(t, index, call).first].gs->text.fontObject;
  if (!runFont) BadText(call, "the run has no font");
  struct Replacement {
    std::shared_ptr<const Font> font;  // null: the run's own font
    FontChar ch;
  };
  std::vector<Replacement> out;
  EmbeddedFont* embedded = EmbeddedFont::Of(runFont.get());
  for (char32_t c : chars) {
    Replacement r;
    uint32_t code = 0;
    if (embedded != nullptr) {
      SysGlyph g = embedded->Map(std::u32string(1, c)).front();
      r.ch = g.ch;
      if (g.font.get() != runFont.get()) r.font = g.font;
    } else if (runFont->CodeFor(c, code)) {
      const char b = static_cast<char>(code);
      r.ch = runFont->NextChar(std::string_view(&b, 1), 0);
    } else {
      r = {nullptr, {}};
      const std::shared_ptr<const Font> helvetica = StandardReplacementFont();
      if (helvetica->CodeFor(c, code)) {
        const char b = static_cast<char>(code);
        r.font = helvetica;
        r.ch = helvetica->NextChar(std::string_view(&b, 1), 0);
      } else {
        SysGlyph g = FallbackSystemFont().Map(std::u32string(1, c)).front();
        r.font = g.font;
        r.ch = g.ch;
      }
    }
    out.push_back(std::move(r));
  }

  // A character in another font stands alone in its run, drawn in that font: a replacement
  // needing a font other than the run's after its first character fails before anything
  // changes.
  const bool foreign =
      std::any_of(out.begin(), out.end(), [](const Replacement& r) { return r.font != nullptr; });
  if (foreign) {
    const Font* draws = runFont.get();
    for (size_t i = 0; i < out.size(); ++i) {
      if (!out[i].font || out[i].font.get() == draws) continue;
      if (i > 0)
        Raise(kASErrUnsupported, std::string(call) + ": the replacement needs more than one font");
      draws = out[i].font.get();
    }
  }
  if (foreign) {
    impl::PDETextSplitRunAt(text, index);
    if (static_cast<size_t>(index) + 1 < t.runs.Chars()) impl::PDETextSplitRunAt(text, index + 1);
  }
  const auto [r, k] = Locate(t, index, call);
  PDETextRec::Run& run = t.runs[r];
  const auto old = t.Glyphs(run);
  DropFromClip(t, run, old[k]);
  std::vector<PDETextRec::Glyph> added;
  double along = old[k].along;
  for (const Replacement& rep : out) {
    if (foreign && rep.font && rep.font.get() != run.gs->text.fontObject.get()) {
      TextState& ts = run.gs.Write().text;
      ts.fontObject = rep.font;
      ts.font = Resource{"/QF", rep.font->Dict()};
    }
    PDETextRec::Glyph g;
    g.ch = &run.gs->text.fontObject->Keep(rep.ch);
    g.along = along;
    const GlyphLayout layout = LayoutGlyph(run.gs->text, *g.ch, Matrix{}, Matrix{});
    along += run.Along(layout.advance);
    added.push_back(g);
  }
  if (added.size() == 1) {
    old[k] = added.front();  // in its place
  } else {
    // The run's glyphs with the character replaced, as its new slice.
    std::vector<PDETextRec::Glyph> glyphs(old.begin(), old.begin() + static_cast<long>(k));
    glyphs.insert(glyphs.end(), added.begin(), added.end());
    glyphs.insert(glyphs.end(), old.begin() + static_cast<long>(k) + 1, old.end());
    t.Replace(r, glyphs);
  }
  t.edited = true;
}

// Sets a run's matrix (as PDETextGetMatrix gives it: the font size and the CTM included).
void PDETextSetMatrix(PDEText text, PDETextFlags flags, ASInt32 index,
                      const ASFixedMatrix* matrix) {
  PDETextRec& t = TextOf(text, "PDETextSetMatrix");
  if (matrix == nullptr) BadText("PDETextSetMatrix", "no matrix");
  if (flags != kPDETextRun) BadText("PDETextSetMatrix", "only a run's matrix can be set");
  if (index < 0 || static_cast<size_t>(index) >= t.runs.size())
    BadText("PDETextSetMatrix", "run out of range");
  PDETextRec::Run& run = t.runs[static_cast<size_t>(index)];
  if (!run.gs->ctm.Invertible())
    Raise(kASErrUnsupported, "PDETextSetMatrix: the run is drawn with a singular matrix");
  const double size = run.gs->text.size;
  Matrix m = FromFixed(*matrix).Then(run.gs->ctm.Inverse());
  if (size != 0) m = Matrix::Scale(1 / size, 1 / size).Then(m);
  run.SetTm(m);
  ClipStepChanged(t);
  t.edited = true;
}

// Sets the colours, line style and ExtGState parameters of a run (see ApplyGStateRecord).
void PDETextRunSetGState(PDEText text, ASInt32 run, const PDEGraphicState* state,
                         ASUns32 stateSize) {
  PDETextRec& t = TextOf(text, "PDETextRunSetGState");
  if (run < 0 || static_cast<size_t>(run) >= t.runs.size())
    BadText("PDETextRunSetGState", "run out of range");
  ApplyGStateRecord(state, stateSize, t.runs[static_cast<size_t>(run)].gs.Write(),
                    "PDETextRunSetGState");
  t.edited = true;
}

}  // namespace impl
}  // namespace qs::host
