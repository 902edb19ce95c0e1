#pragma once
// The zoom each document was last shown at, kept in the user's profile (the platform's
// registry store) so that a document opens again as it was left: "width" (fit the width),
// "page" (fit the page) or a percentage.
#include <string>

namespace qs::view {

class ZoomMemory {
 public:
  // What was kept for the document (its absolute path), or "" when nothing was.
  static std::string Recall(const std::string& document);
  static void Keep(const std::string& document, const std::string& zoom);
};

}  // namespace qs::view
