#pragma once
// The content interpreter: reads the operators of a content stream through the content
// tokenizer, checks their operands against one operator table, keeps the graphics state,
// the text state and the resources of nested forms, and reports what the content draws to
// one consumer. Damaged content becomes warnings; after ContentTokenizer::kMaxSyntaxErrors
// the rest of a stream is given up. q/Q and BMC/EMC are balanced at the end of each
// stream. Forms nest at most kMaxFormDepth deep and never into themselves.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <host/PDETypes.h>

#include "content/ContentConsumer.h"
#include "cos/ContentTokenizer.h"

namespace qs::host::content {

// Fonts loaded once per font dictionary of a document.
class FontCache {
 public:
  std::shared_ptr<const Font> Get(QPDFObjectHandle dict);
  // Every warning of every font loaded so far, once each.
  std::vector<std::string> Warnings() const;

 private:
  std::map<QPDFObjGen, std::shared_ptr<const Font>> fonts_;
  std::vector<std::shared_ptr<const Font>> direct_;
  std::shared_ptr<const Font> missing_;  // read for a font the content names but lacks
};

// The characters one page may show, its forms' and patterns' as they are drawn included.
// A page past it is refused with TooMuchText's reason before its text is built: ten
// million `(a)Tj` fit in a 90 KB file, and the content model, the extracted characters and
// the words of so many would take gigabytes. Real pages show a few thousand characters (a
// page of a telephone directory or a map in small print some tens of thousands).
constexpr size_t kMaxPageGlyphs = 2'000'000;

// Raises kASErrUnsupported with the reason a page past kMaxPageGlyphs fails with ("more
// than 2,000,000 characters of text"); IsTooMuchText tells that error from others, so that
// a caller that knows the page's number can name it.
[[noreturn]] void RaiseTooMuchText();
bool IsTooMuchText(ASErrorCode code, const std::string& detail);

class ContentInterpreter {
 public:
  static constexpr int kMaxFormDepth = kPDEMaxFormDepth;
  // Marked-content sequences nest at most this deep; deeper ones are read unmarked.
  static constexpr int kMaxMarkedDepth = 256;

  ContentInterpreter(ContentConsumer& consumer, FontCache& fonts);

  // Interprets `data` with `resources` (a dictionary or null) from `initial`.
  void Run(const std::string& data, QPDFObjectHandle resources, const GraphicsState& initial = {});

  int Warnings() const { return warnings_; }

 private:
  struct OpEntry;
  static const OpEntry kOps[];
  static const size_t kOpCount;
  static const OpEntry* Find(const std::string& name);

  void RunStream(const std::string& data, QPDFObjectHandle resources);
  void Execute(const ContentOp& op);
  void Warn(const std::string& what);

  QPDFObjectHandle LookupResource(const char* category, const std::string& name);
  double Num(size_t i) const;
  int IntNum(size_t i) const;

  // Operator handlers, one per row of the table.
  void OpSave(), OpRestore(), OpConcat(), OpLineWidth(), OpLineCap(), OpLineJoin(), OpMiterLimit(),
      OpDash(), OpIntent(), OpFlatness(), OpExtGState();
  void OpStrokeSpace(), OpFillSpace(), OpStrokeColor(), OpFillColor(), OpStrokeGray(), OpFillGray(),
      OpStrokeRGB(), OpFillRGB(), OpStrokeCMYK(), OpFillCMYK();
  void OpMoveTo(), OpLineTo(), OpCurveTo(), OpCurveToV(), OpCurveToY(), OpClosePath(), OpRect();
  void OpPaint(), OpClip(), OpClipEvenOdd();
  void OpBeginText(), OpEndText(), OpCharSpace(), OpWordSpace(), OpHScale(), OpLeading(), OpFont(),
      OpRender(), OpRise(), OpMoveText(), OpMoveTextLeading(), OpTextMatrix(), OpNextLine(),
      OpShow(), OpShowArray(), OpNextLineShow(), OpNextLineShowSpaced();
  void OpXObject(), OpInlineImage(), OpShading(), OpBeginMarked(), OpEndMarked(), OpMarkPoint(),
      OpType3Glyph(), OpRaw();

  void SetColorSpace(ColorState& color);
  void SetColor(ColorState& color, bool withPattern);
  void SetDevice(ColorState& color, const char* space, size_t count);
  void ApplyExtGState(QPDFObjectHandle dict);
  void SetFont(const std::string& name, QPDFObjectHandle dict, double size);
  void Show(std::string_view bytes);
  // The glyphs of a TJ array's strings and numbers, or of one string (`single`).
  void ShowItems(const ContentOperand* array, const std::string_view* single);
  void EndShow(TextEvent& event);
  void RunForm(const Resource& xobject);

  ContentConsumer& consumer_;
  FontCache& fonts_;
  const ContentOp* op_ = nullptr;
  // The operands checked for the current operator.
  const ContentOperand* args_ = nullptr;
  size_t argc_ = 0;

  GraphicsState gs_;
  // gs_ as the events carry it: made again only after an operator that may have changed
  // gs_, so the events between two state changes share one state.
  const SharedState& State();
  SharedState shared_;
  bool sharedStale_ = true;
  std::vector<GraphicsState> stack_;
  QPDFObjectHandle resources_;
  PathData path_;
  std::string pendingClip_;
  bool inText_ = false;
  Matrix tm_, tlm_;
  std::vector<TextClipRun> textClip_;
  // The glyph list of the last show, kept so that each show reuses its storage.
  std::vector<PlacedGlyph> glyphs_;
  size_t shown_ = 0;  // the glyphs shown so far (kMaxPageGlyphs at most)
  int markedDepth_ = 0;
  int ignoredMarked_ = 0;
  int formDepth_ = 0;
  std::set<QPDFObjGen> activeForms_;
  int warnings_ = 0;
};

}  // namespace qs::host::content
