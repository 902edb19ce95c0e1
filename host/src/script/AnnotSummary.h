#pragma once
// The annotation summary: a PDF document listing, page by page, the annotations of a
// document with their kind, author, date, subject and contents.

#include <string>

#include "pd/PDImpl.h"

namespace qs::host::script {

// Writes the summary of pages first..last (0-based; -1 for the first or the last page) to
// `outputPath` (a file there is replaced; a link to a file is refused), or, when that is
// empty, beside the document as "<name>_summary.pdf", or "<name>_summary_n.pdf" with the
// first n free when that name is taken (by a file or a link: nothing is replaced). The file
// is written beside its target and renamed into place. Answers the path written.
std::string WriteAnnotSummary(PDDocRec& doc, const std::string& outputPath, int first, int last);

}  // namespace qs::host::script
