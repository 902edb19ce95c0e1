#pragma once
// The consumers of the content interpreter. The interpreter reads operators, keeps the
// graphics state and resources and reports what the content draws; a consumer decides
// what to do with it. Every event carries the full graphics state in force, so a consumer
// (the writer above all) can draw the event again without knowing what came before. The
// element tree replays itself through the same events.
//
// The state an event carries is shared: a consumer that keeps it keeps a copy of the
// SharedState (one reference), not a copy of the state.
//
// Consumers share the suffix "Consumer". Events must not keep references to their
// arguments beyond the call; a consumer that throws ends the interpretation.

#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "content/GraphicsState.h"

namespace qs::host::content {

// How a path is painted: the operator (S s f F f* B B* b b* n) and the clip operator that
// preceded it (W, W* or empty).
struct PathEvent {
  const SharedState& state;
  const PathData& path;
  std::string paint;
  std::string clip;
};

// One show operator (Tj TJ ' "): the text matrix at its start and its glyphs.
struct TextEvent {
  const SharedState& state;
  Matrix tm;
  std::vector<PlacedGlyph> glyphs;
  std::string op;
};

// An image: an image XObject (Do) or an inline image (BI ID EI).
struct ImageEvent {
  const SharedState& state;
  Resource xobject;  // the XObject, or an empty name for an inline image
  mutable QPDFObjectHandle inlineDict =
      QPDFObjectHandle::newNull();  // the inline image's dictionary (keys as written)
  const std::string* inlineData = nullptr;
  Resource inlineColorSpace;  // the colour-space resource an inline image names, if any
};

// A form XObject (Do): its resource, its own /Matrix and the state at the Do.
struct FormEvent {
  const SharedState& state;
  Resource xobject;
  Matrix formMatrix;
};

// sh, or a Do of an XObject that is neither image nor form (kept as it is).
struct ShadingEvent {
  const SharedState& state;
  Resource resource;
  std::string op;  // "sh" or "Do"
};

// BMC BDC MP DP: the tag and, for BDC and DP, the properties (a dictionary written
// inline, or a /Properties resource).
struct MarkedEvent {
  std::string op;
  std::string tag;
  mutable QPDFObjectHandle inlineProperties = QPDFObjectHandle::newNull();
  Resource properties;
  // Between BT and ET: the sequence marks text of a text object (a span of glyphs with its
  // /ActualText), or the point stands between its glyphs, and the writer puts it back
  // inside one.
  bool inText = false;
};

// An operator the interpreter keeps without interpreting (unknown operators, BX, EX, and
// operators in the wrong place), with its operands.
struct RawEvent {
  const SharedState& state;
  std::string op;
  const std::vector<QPDFObjectHandle>& operands;
};

class ContentConsumer {
 public:
  virtual ~ContentConsumer() = default;

  // Whether Do of a form runs the form's content into this consumer (between BeginForm and
  // EndForm). The builder keeps forms as elements and says no.
  virtual bool EntersForms() const { return false; }
  // Whether the glyphs of text need their rendering matrix and box (the writer places
  // glyphs by their offsets alone and the element tree keeps only characters and offsets:
  // both say no). Text in modes 4 to 7 is laid out whatever the consumer says (its clip).
  virtual bool NeedsGlyphBoxes() const { return true; }

  virtual void BeginText(const GraphicsState&) {}
  virtual void Text(const TextEvent&) {}
  virtual void EndText(const GraphicsState&) {}
  // After EndText: the clip step that the text object's glyphs in rendering modes 4 to 7
  // added, which clips everything drawn after it.
  virtual void TextClip(const std::shared_ptr<ClipNode>&) {}
  virtual void Path(const PathEvent&) {}
  virtual void Image(const ImageEvent&) {}
  // With EntersForms: BeginForm, the form's events, EndForm; otherwise BeginForm only.
  virtual void BeginForm(const FormEvent&) {}
  virtual void EndForm(const FormEvent&) {}
  virtual void Shading(const ShadingEvent&) {}
  virtual void BeginMarked(const MarkedEvent&) {}
  virtual void EndMarked() {}
  virtual void MarkPoint(const MarkedEvent&) {}
  virtual void Raw(const RawEvent&) {}
  // Damaged content: a warning with its offset; interpretation goes on.
  virtual void Warning(const std::string&) {}
};

}  // namespace qs::host::content
