#pragma once
// The text and geometry extractor: every character the content shows, forms entered, with
// its Unicode text and its box in the user space the interpretation started in (the page's).
// The boxes are the layout routine's, the same the element tree and the word finder use.

#include <string>
#include <vector>

#include "content/ContentConsumer.h"

namespace qs::host::content {

struct ExtractedChar {
  std::u16string text;  // empty when the font cannot say
  Rect box;
  Matrix trm;
  bool estimated = false;
  int render = 0;  // the text render mode (3 and 7 draw nothing)
};

class TextExtractorConsumer : public ContentConsumer {
 public:
  bool EntersForms() const override { return true; }
  void Text(const TextEvent& event) override;
  void Warning(const std::string& what) override;

  const std::vector<ExtractedChar>& Chars() const { return chars_; }
  const std::vector<std::string>& Warnings() const { return warnings_; }

 private:
  std::vector<ExtractedChar> chars_;
  std::vector<std::string> warnings_;
};

}  // namespace qs::host::content
