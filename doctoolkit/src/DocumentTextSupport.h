#pragma once
// Pieces shared by the text operations of the document toolkit: a word finder owned for
// the length of one operation.

#include <common/HostErrors.h>
#include <host/HostCalls.h>

namespace qs::doctext {

// A word finder of the document (reading order, flags 4), destroyed with the object. A
// Unicode finder reads UTF-16 text; the other one the host's own encoding. The creation raises what
// the host raises.
class WordFinderOwner {
 public:
  enum class Kind { kHostEncoded, kUnicode };

  WordFinderOwner(PDDoc doc, Kind kind)
      : m_finder(kind == Kind::kUnicode ? PDDocCreateWordFinderUCS(doc, 0, 4, nullptr)
                                        : PDDocCreateWordFinder(doc, 0, 4, nullptr)) {}
  ~WordFinderOwner() {
    try {
      if (m_finder != nullptr) PDWordFinderDestroy(m_finder);
    } catch (const HostError&) {
    }
  }
  WordFinderOwner(const WordFinderOwner&) = delete;
  WordFinderOwner& operator=(const WordFinderOwner&) = delete;

  PDWordFinder get() const { return m_finder; }

 private:
  PDWordFinder m_finder;
};

}  // namespace qs::doctext
