// The PDFEditWrite calls on text: splitting runs, removing and replacing characters,
// run matrices and graphics states. Characters keep their places: removing or replacing
// one moves none of the others.
#include <hostimpl/HostImpl.h>
#include <hostimpl/PDEImpl.h>
#include <hostimpl/PDEState.h>
#include <hostimpl/TextLayout.h>

namespace qs::host {
namespace {

using namespace qs::host::content;

[[noreturn]] void Bad(const char* call, const std::string& what) {
  Raise(kASErrBadParameter, std::string(call) + ": " + what);
}

// The run and the index within it of an element-wide character index.
std::pair<size_t, size_t> Locate(PDETextRec& text, ASInt32 index, const char* call) {
  const PlacedChar c = CharAt(text, index, call);
  const size_t run = static_cast<size_t>(c.runIndex);
  return {run, static_cast<size_t>(c.glyph - text.runs[run].glyphs.data())};
}

void DropEmptyRuns(PDETextRec& text) {
  for (size_t r = text.runs.size(); r-- > 0;) {
    if (!text.runs[r].glyphs.empty()) continue;
    Release(text.runs[r].fontObject);
    text.runs.erase(text.runs.begin() + static_cast<long>(r));
  }
}

}  // namespace

namespace impl {

// Splits the run that holds the character so that the character starts a run of its own.
void PDETextSplitRunAt(PDEText text, ASInt32 charIndex) {
  PDETextRec& t = TextOf(text, "PDETextSplitRunAt");
  const auto [r, k] = Locate(t, charIndex, "PDETextSplitRunAt");
  if (k == 0) return;
  PDETextRec::Run& run = t.runs[r];
  PDETextRec::Run tail;
  tail.gs = run.gs;
  const Point origin = run.glyphs[k].offset;
  tail.tm = Matrix::Translate(origin.x, origin.y).Then(run.tm);
  for (size_t i = k; i < run.glyphs.size(); ++i) {
    PDETextRec::Glyph g = run.glyphs[i];
    g.offset = Point{g.offset.x - origin.x, g.offset.y - origin.y};
    tail.glyphs.push_back(g);
  }
  run.glyphs.resize(k);
  t.runs.insert(t.runs.begin() + static_cast<long>(r) + 1, std::move(tail));
  t.edited = true;
}

// Removes `count` characters from a character index, or `count` runs from a run index.
// Runs left without characters go.
void PDETextRemoveChars(PDEText text, PDETextFlags flags, ASInt32 index, ASInt32 count) {
  PDETextRec& t = TextOf(text, "PDETextRemoveChars");
  if (count < 0) Bad("PDETextRemoveChars", "negative count");
  if (flags == kPDETextRun) {
    if (index < 0 || static_cast<size_t>(index) + static_cast<size_t>(count) > t.runs.size())
      Bad("PDETextRemoveChars", "runs out of range");
    for (ASInt32 i = 0; i < count; ++i) Release(t.runs[static_cast<size_t>(index + i)].fontObject);
    t.runs.erase(t.runs.begin() + index, t.runs.begin() + index + count);
  } else if (flags == kPDETextChar) {
    if (count > 0) CharAt(t, index + count - 1, "PDETextRemoveChars");  // the last must exist
    for (ASInt32 i = count; i-- > 0;) {
      const auto [r, k] = Locate(t, index + i, "PDETextRemoveChars");
      t.runs[r].glyphs.erase(t.runs[r].glyphs.begin() + static_cast<long>(k));
    }
    DropEmptyRuns(t);
  } else {
    Bad("PDETextRemoveChars", "flags must be run (1) or character (2)");
  }
  t.edited = true;
}

// Replaces one character by the characters that `bytes` encode in its run's font: the
// first takes the replaced character's place, the others follow it by their own widths.
void PDETextReplaceChars(PDEText text, PDETextFlags flags, ASInt32 index, const ASUns8* bytes, ASInt32 length) {
  PDETextRec& t = TextOf(text, "PDETextReplaceChars");
  if (flags != kPDETextChar) Bad("PDETextReplaceChars", "only characters can be replaced");
  if (bytes == nullptr || length <= 0) Bad("PDETextReplaceChars", "no bytes");
  const auto [r, k] = Locate(t, index, "PDETextReplaceChars");
  PDETextRec::Run& run = t.runs[r];
  const Font* font = run.gs.text.fontObject.get();
  if (font == nullptr) Bad("PDETextReplaceChars", "the run has no font");
  const std::string_view data(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  std::vector<PDETextRec::Glyph> glyphs;
  Point offset = run.glyphs[k].offset;
  for (size_t pos = 0; pos < data.size();) {
    PDETextRec::Glyph g;
    g.ch = font->NextChar(data, pos);
    pos += static_cast<size_t>(g.ch.length);
    g.offset = offset;
    const GlyphLayout layout = LayoutGlyph(run.gs.text, g.ch, Matrix{}, Matrix{});
    offset = Point{offset.x + layout.advance.x, offset.y + layout.advance.y};
    glyphs.push_back(g);
  }
  run.glyphs.erase(run.glyphs.begin() + static_cast<long>(k));
  run.glyphs.insert(run.glyphs.begin() + static_cast<long>(k), glyphs.begin(), glyphs.end());
  t.edited = true;
}

// Sets a run's matrix (as PDETextGetMatrix gives it: the font size and the CTM included).
void PDETextSetMatrix(PDEText text, PDETextFlags flags, ASInt32 index, const ASFixedMatrix* matrix) {
  PDETextRec& t = TextOf(text, "PDETextSetMatrix");
  if (matrix == nullptr) Bad("PDETextSetMatrix", "no matrix");
  if (flags != kPDETextRun) Bad("PDETextSetMatrix", "only a run's matrix can be set");
  if (index < 0 || static_cast<size_t>(index) >= t.runs.size()) Bad("PDETextSetMatrix", "run out of range");
  PDETextRec::Run& run = t.runs[static_cast<size_t>(index)];
  if (!run.gs.ctm.Invertible()) Raise(kASErrUnsupported, "PDETextSetMatrix: the run is drawn with a singular matrix");
  const double size = run.gs.text.size;
  Matrix m = FromFixed(*matrix).Then(run.gs.ctm.Inverse());
  if (size != 0) m = Matrix::Scale(1 / size, 1 / size).Then(m);
  run.tm = m;
  t.edited = true;
}

// Sets the colours, line style and ExtGState parameters of a run (see ApplyGStateRecord).
void PDETextRunSetGState(PDEText text, ASInt32 run, const PDEGraphicState* state, ASUns32 stateSize) {
  PDETextRec& t = TextOf(text, "PDETextRunSetGState");
  if (run < 0 || static_cast<size_t>(run) >= t.runs.size()) Bad("PDETextRunSetGState", "run out of range");
  ApplyGStateRecord(state, stateSize, t.runs[static_cast<size_t>(run)].gs, "PDETextRunSetGState");
  t.edited = true;
}

}  // namespace impl
}  // namespace qs::host
