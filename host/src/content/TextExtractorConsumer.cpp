// The text and geometry extractor.
#include "content/TextExtractorConsumer.h"

namespace qs::host::content {

// Flattens the glyphs of each text event into one list, in the order the events arrive, keeping
// the render mode so callers can tell undrawn text.
void TextExtractorConsumer::Text(const TextEvent& event) {
  for (const PlacedGlyph& g : event.glyphs)
    chars_.push_back(
        ExtractedChar{g.ch.text, g.box, g.trm, g.ch.estimated, event.state->text.render});
}

void TextExtractorConsumer::Warning(const std::string& what) {
  // Warnings past the first 1000 are dropped.
  if (warnings_.size() < 1000) warnings_.push_back(what);
}

}  // namespace qs::host::content
