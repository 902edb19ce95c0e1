#pragma once
// The consumer that builds the element tree of one content stream: one text element per
// text object (one run per show operator), paths, images, forms (kept as elements: their
// content is read when asked for), containers for marked-content sequences, and elements
// for what is kept without being understood.

#include <memory>
#include <vector>

#include "content/PDEImpl.h"

namespace qs::host::content {

class TreeBuilderConsumer : public ContentConsumer {
 public:
  TreeBuilderConsumer(PDEContentRec& root, std::shared_ptr<DocContent> doc);

  // A run keeps its glyphs' characters and offsets; boxes are laid out when asked for.
  bool NeedsGlyphBoxes() const override { return false; }

  void BeginText(const GraphicsState& state) override;
  void Text(const TextEvent& event) override;
  void EndText(const GraphicsState& state) override;
  void TextClip(const std::shared_ptr<ClipNode>& node) override;
  void Path(const PathEvent& event) override;
  void Image(const ImageEvent& event) override;
  void BeginForm(const FormEvent& event) override;
  void Shading(const ShadingEvent& event) override;
  void BeginMarked(const MarkedEvent& event) override;
  void EndMarked() override;
  void MarkPoint(const MarkedEvent& event) override;
  void Raw(const RawEvent& event) override;
  void Warning(const std::string& what) override;

  const std::vector<std::string>& Warnings() const { return warnings_; }

 private:
  void Add(Ref<PDEElementRec> element);

  std::vector<PDEContentRec*> lists_;  // the innermost open list last
  std::shared_ptr<DocContent> doc_;
  Ref<PDETextRec> text_;
  std::vector<PDETextRec*> objectTexts_;  // the text elements of the open text object
  std::vector<std::string> warnings_;
};

}  // namespace qs::host::content
