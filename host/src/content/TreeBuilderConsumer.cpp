// The element-tree builder.
#include "content/TreeBuilderConsumer.h"

namespace qs::host::content {

TreeBuilderConsumer::TreeBuilderConsumer(PDEContentRec& root, std::shared_ptr<DocContent> doc)
    : doc_(std::move(doc)) {
  lists_.push_back(&root);
}

void TreeBuilderConsumer::Add(Ref<PDEElementRec> element) {
  element->doc = doc_;
  lists_.back()->elems.push_back(std::move(element));
}

void TreeBuilderConsumer::BeginText(const GraphicsState&) {
  if (text_) EndText(GraphicsState{});
  objectTexts_.clear();
  text_ = MakeRef<PDETextRec>();
}

void TreeBuilderConsumer::Text(const TextEvent& event) {
  if (event.glyphs.empty()) return;
  const bool own = !text_;  // a show outside BT ... ET still becomes text
  if (own) text_ = MakeRef<PDETextRec>();
  if (text_->runs.empty()) text_->gs = event.state;
  PDETextRec::Run run;
  run.gs = event.state;
  run.SetTm(event.tm, text_->runs.empty() ? nullptr : &text_->runs.back());
  const size_t first = text_->glyphs.size();
  for (const PlacedGlyph& g : event.glyphs)
    text_->glyphs.push_back(PDETextRec::Glyph{g.ch, run.Along(g.offset)});
  text_->TakeEnd(run, first);
  text_->runs.push_back(std::move(run));
  if (own) EndText(event.state);
}

void TreeBuilderConsumer::EndText(const GraphicsState&) {
  if (!text_) return;
  if (!text_->runs.empty()) {
    objectTexts_.push_back(text_.get());
    Add(std::move(text_));
  }
  text_ = nullptr;
}

// Every text element of the text object knows the clip step its glyphs made, so that
// removing a character removes it from that clip too.
void TreeBuilderConsumer::TextClip(const std::shared_ptr<ClipNode>& node) {
  for (PDETextRec* text : objectTexts_) text->clipMade = node;
  objectTexts_.clear();
}

void TreeBuilderConsumer::Path(const PathEvent& event) {
  // "n" paints nothing: a path ended with it only sets the clip, which the elements that
  // follow carry in their state.
  if (event.paint == "n") return;
  auto path = MakeRef<PDEPathRec>();
  path->gs = event.state;
  path->path = event.path;
  path->paint = event.paint;
  Add(std::move(path));
}

void TreeBuilderConsumer::Image(const ImageEvent& event) {
  auto image = MakeRef<PDEImageRec>();
  image->gs = event.state;
  image->xobject = event.xobject;
  if (event.inlineData != nullptr) {
    image->inlineDict = event.inlineDict;
    image->inlineData = *event.inlineData;
    image->inlineColorSpace = event.inlineColorSpace;
  }
  Add(std::move(image));
}

void TreeBuilderConsumer::BeginForm(const FormEvent& event) {
  auto form = MakeRef<PDEFormRec>();
  form->gs = event.state;
  form->xobject = event.xobject;
  form->formMatrix = event.formMatrix;
  form->within = lists_.front()->forms;
  Add(std::move(form));
}

void TreeBuilderConsumer::Shading(const ShadingEvent& event) {
  auto other = MakeRef<PDEOtherRec>(event.op == "sh" ? kPDEShading : kPDEXObject);
  other->gs = event.state;
  other->resource = event.resource;
  other->op = event.op;
  Add(std::move(other));
}

// Marked content inside a text object splits the text: the runs before it stay in the
// enclosing list, the runs inside go into the container (every run carries its whole
// state and position, so the text draws the same).
void TreeBuilderConsumer::BeginMarked(const MarkedEvent& event) {
  const bool inText = static_cast<bool>(text_);
  if (inText) EndText(GraphicsState{});
  auto container = MakeRef<PDEContainerRec>();
  container->marked = event;
  container->content = MakeRef<PDEContentRec>();
  PDEContentRec* inner = container->content;
  Add(std::move(container));
  lists_.push_back(inner);
  if (inText) text_ = MakeRef<PDETextRec>();
}

void TreeBuilderConsumer::EndMarked() {
  const bool inText = static_cast<bool>(text_);
  if (inText) EndText(GraphicsState{});
  if (lists_.size() > 1) lists_.pop_back();
  if (inText) text_ = MakeRef<PDETextRec>();
}

// A point inside a text object splits the text as marked content does, so that it stays
// between the glyphs it stood between.
void TreeBuilderConsumer::MarkPoint(const MarkedEvent& event) {
  const bool inText = static_cast<bool>(text_);
  if (inText) EndText(GraphicsState{});
  auto place = MakeRef<PDEOtherRec>(kPDEPlace);
  place->marked = event;
  place->op = event.op;
  Add(std::move(place));
  if (inText) text_ = MakeRef<PDETextRec>();
}

void TreeBuilderConsumer::Raw(const RawEvent& event) {
  auto other = MakeRef<PDEOtherRec>(kPDEUnknown);
  other->gs = event.state;
  other->op = event.op;
  other->operands = event.operands;
  Add(std::move(other));
}

void TreeBuilderConsumer::Warning(const std::string& what) {
  if (warnings_.size() < 100) warnings_.push_back(what);
}

}  // namespace qs::host::content
