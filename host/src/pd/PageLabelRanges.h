#pragma once
// The ranges of a document's page labels as its /PageLabels number tree holds them: read by
// the label queries (PDDocInfo.cpp) and the label edits (PDPageLabels.cpp).

#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "pd/PDImpl.h"

namespace qs::host::pd {

struct LabelRange {
  long long first;        // the range's first page
  QPDFObjectHandle dict;  // its label dictionary
};

// The ranges in key order, two of one key in the order read (a damaged tree gives what can
// be read of it).
std::vector<LabelRange> LabelRanges(PDDocRec& doc);

}  // namespace qs::host::pd
