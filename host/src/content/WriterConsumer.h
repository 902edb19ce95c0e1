#pragma once
// The writer: content events become content-stream bytes and the resources they use.
//
// It keeps the state already emitted apart from the state each event needs and emits only
// the difference, in three levels: a q that holds the clip and the ExtGState operators
// (which only Q can undo), inside it a q that holds the CTM (cm), and inside that the
// parameters (colours, line style, text state), set as they change. Clipping paths are
// written in the stream's own space (their points mapped through their CTM), so the clip
// level needs no cm. Text is written a line at a time: a Tm, then one TJ whose numbers put
// each glyph where it was, for as long as the runs that follow continue the line in the
// same state (a run split into pieces, or with characters taken out of it, comes back as
// one show operator, the gaps as numbers). Numbers have no exponent and no locale. Resources are
// collected from what was written: nothing unused is kept.
//
// Marked content that was read inside a text object (a span of glyphs with its /ActualText,
// as cairo writes around ligatures and Google Docs around emoji) goes back inside one: it
// is held until its
// end, and when all it holds is text in the clip, graphics states and CTM of the text object
// (nothing else can stand between BT and ET), it is written between the show operators, and
// the text around it stays in the same text object, each piece going on from where the text
// before it ended (no new Tm, as the content read had it). pdftotext places a span's text with the
// font in force at its EMC: a span written around a text object of its own whose font a Q undid
// before the EMC reads as nothing. Sequences that hold anything else are written outside text
// objects, around every level they need.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>

#include "content/ContentConsumer.h"

namespace qs::host::content {

class WriterConsumer : public ContentConsumer {
 public:
  WriterConsumer();

  void BeginText(const GraphicsState& state) override;
  void Text(const TextEvent& event) override;
  void EndText(const GraphicsState& state) override;
  void Path(const PathEvent& event) override;
  void Image(const ImageEvent& event) override;
  void BeginForm(const FormEvent& event) override;
  void Shading(const ShadingEvent& event) override;
  void BeginMarked(const MarkedEvent& event) override;
  void EndMarked() override;
  void MarkPoint(const MarkedEvent& event) override;
  void Raw(const RawEvent& event) override;
  bool NeedsGlyphBoxes() const override { return false; }

  // Closes every level still open; call once after the last event.
  void Finish();
  // Everything written, in one string.
  std::string Bytes() const;
  // Hands what was written over to the caller, in pieces to be joined in order (none
  // larger than about kChunk, none holding spare capacity); the writer is left empty.
  std::vector<std::string> TakeChunks();
  // From now on, what is written is compressed (Flate, as the document writer would
  // compress it) piece by piece as each fills, so that only the compressed bytes are held:
  // a page of many runs writes megabytes of content. Call before the first event; the
  // output is then taken with TakeDeflated, never with Bytes or TakeChunks.
  void DeflateAsWritten();
  // The compressed bytes of everything written; the writer is left empty.
  std::string TakeDeflated();

  // The output is kept in pieces of about this size: a page of many runs grows to
  // megabytes, and one string would hold its old and new storage at once as it grows.
  static constexpr size_t kChunk = 64 * 1024;
  // The resource dictionary of what was written.
  QPDFObjectHandle Resources() const { return resources_; }

 private:
  enum Use : unsigned { kFill = 1, kStroke = 2, kLine = 4, kText = 8, kIntent = 16 };

  void Prepare(const GraphicsState& state, unsigned use);
  void CloseTo(size_t level);
  void OpenClipLevel(const GraphicsState& state);
  void WriteClip(const ClipNode& node);
  void WriteClipText(const std::vector<TextClipRun>& runs, const Matrix& ctm);
  void SetParameters(const GraphicsState& state, unsigned use);
  void SetColor(const ColorState& color, bool stroke);
  void SetTextState(const TextState& ts, unsigned set, bool withFont);
  void WriteRun(const TextState& ts, const Matrix& tm, const std::vector<PlacedGlyph>& glyphs,
                bool clip);
  void OpenLine(const TextState& ts, const Matrix& tm, bool clip);
  void ResumeLine(const TextState& ts);
  void BreakLine();
  void CloseLine();
  bool OnLine(const Matrix& tm, Point& shift) const;
  void ApplyExtGState(QPDFObjectHandle dict);
  void LeaveText();

  // A text object of the text that follows an ended one: the ended one is closed, unless
  // marked content written inside it is open, where the text goes on in it.
  void EndedText();
  void OpenText(const GraphicsState& state);
  void WriteBeginMarked(const MarkedEvent& event, bool inText);
  void WriteEndMarked();
  void WriteMarkPoint(const MarkedEvent& event, bool inText);
  // Marked content held back: whether text drawn with `state` can go in it, the events kept,
  // and the held events written out (inside the text object or outside any).
  bool CanHold(const GraphicsState& state) const;
  void HoldText(const TextEvent& event);
  void Hold(unsigned kind, const MarkedEvent* marked = nullptr);
  void Release(bool inside);
  // Writes what is held outside text objects: something that cannot go inside one came.
  void Unhold();

  std::string Name(const char* category, const Resource& resource);
  bool Properties(const MarkedEvent& event);
  void Num(double value);
  void Op(const char* op);
  void Operand(QPDFObjectHandle value);

  void PieceFull();

  std::string out_;                  // the piece being written
  std::vector<std::string> chunks_;  // the pieces before it, full
  // With DeflateAsWritten: the compressed bytes and the compressor that fills them.
  std::string deflated_;
  std::unique_ptr<Pl_String> deflatedSink_;
  std::unique_ptr<Pl_Flate> deflater_;
  QPDFObjectHandle resources_;
  // Names given out, per category: the name and the object it names.
  std::map<std::string, std::map<std::string, QPDFObjectHandle>> names_;

  GraphicsState cur_;                 // what the emitted content has in force
  std::vector<GraphicsState> saved_;  // the state at each open q
  size_t clipLevel_ = 0;              // the depth of the open clip level's q (0: none)
  size_t ctmLevel_ = 0;               // the depth of the open CTM level's q (0: none)
  bool fontSet_ = false;              // Tf was written in the current state
  bool inText_ = false;
  size_t ops_ = 0;  // operators written
  // The state of the text written last (held, so that it stays that state) and the count
  // of operators once it was written.
  SharedState lastText_;
  size_t opsAfterText_ = 0;
  // The marked-content sequences written and not ended, innermost last: whether each was
  // written inside a text object (it ends there too), and how many were.
  std::vector<bool> marked_;
  size_t markedInText_ = 0;
  // ET is owed: the text object's text ended, and what comes next decides whether it goes on.
  bool textEnded_ = false;
  // A sequence that began inside a text object, held from its BMC or BDC until its EMC.
  struct HeldGlyph {
    const FontChar* ch;
    Point offset;
  };
  struct HeldEvent {
    enum Kind : unsigned { kBeginText, kText, kEndText, kBeginMarked, kEndMarked, kMarkPoint };
    unsigned kind = kText;
    SharedState state;  // text: its state and matrix, and its glyphs in `glyphs`
    Matrix tm;
    size_t first = 0, count = 0;  // text: its glyphs; marked content: its index in `marks`
  };
  struct Held {
    std::vector<HeldEvent> events;
    std::vector<HeldGlyph> glyphs;
    std::vector<MarkedEvent> marks;
    int depth = 0;                // sequences begun and not ended
    bool inText = false;          // a text object was open when it began (its levels hold)
    size_t firstText = SIZE_MAX;  // the event of the first text held
  };
  std::unique_ptr<Held> held_;
  std::unique_ptr<Held> spareHeld_;          // one held and written, kept for its storage
  std::vector<PlacedGlyph> releasedGlyphs_;  // the glyphs of a text released, reused
  // The text line being written: its Tm is out, its show operator not finished.
  struct Line {
    bool open = false;
    // Its show operator was ended by marked content inside the text object, which goes
    // on: the text matrix stands where the line's pen is, and text on the line can go on
    // from there without a Tm.
    bool resumable = false;
    bool clip = false;  // glyphs of a text clip
    TextState ts;
    bool vertical = false;
    double scale = 0;  // what a TJ number is a thousandth of, in unscaled text space
    Matrix tm;         // the Tm written
    Point pen;         // where the next glyph goes, in the text space of `tm`, as written
    const FontChar* last = nullptr;  // the glyph written last
    bool adjusted = false;           // a number or a second string: TJ
    std::string pending;             // the codes of the string being written
    size_t bracket = 0;              // where the TJ array opens in out_
  } line_;
};

// A PDF string of the bytes: literal when printable, with escapes.
std::string PdfString(const std::string& bytes);

}  // namespace qs::host::content
