#pragma once
// A consumer that prints every event as one line of text, for tests: the operator, the
// state it draws with and, for text, each glyph with its code, text and box. Numbers are
// printed with up to three decimals.

#include <string>

#include "content/ContentConsumer.h"
#include "content/NumberFormat.h"

namespace qs::host::content {

class TraceConsumer : public ContentConsumer {
 public:
  explicit TraceConsumer(bool entersForms = true) : entersForms_(entersForms) {}
  bool EntersForms() const override { return entersForms_; }

  void BeginText(const GraphicsState&) override;
  void Text(const TextEvent& event) override;
  void EndText(const GraphicsState&) override;
  void Path(const PathEvent& event) override;
  void Image(const ImageEvent& event) override;
  void BeginForm(const FormEvent& event) override;
  void EndForm(const FormEvent& event) override;
  void Shading(const ShadingEvent& event) override;
  void BeginMarked(const MarkedEvent& event) override;
  void EndMarked() override;
  void MarkPoint(const MarkedEvent& event) override;
  void Raw(const RawEvent& event) override;
  void Warning(const std::string& what) override;

  const std::string& Output() const { return out_; }

 private:
  void Line(const std::string& text);
  bool entersForms_;
  int depth_ = 0;
  std::string out_;
};

std::string FormatMatrix(const Matrix& m, int decimals = 3);
std::string FormatRect(const Rect& r, int decimals = 3);
std::string Utf8(const std::u16string& text);

}  // namespace qs::host::content
