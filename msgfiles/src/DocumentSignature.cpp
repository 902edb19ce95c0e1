#include <msgfiles/DocumentSignature.h>

CDocumentSignature::CDocumentSignature(std::int32_t comparisonKind)
    : Method(kWordCounts),
      Splitting(kSplitWords),
      ComparisonKind(comparisonKind),
      ItemTotal(0),
      RunLength(0),
      TextLength(0),
      Norm(0.0) {}
