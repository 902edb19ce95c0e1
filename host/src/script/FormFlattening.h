#pragma once
// Flattening: the annotations of a range of pages drawn into the page content with their
// normal appearances, then taken off the pages; the fields whose widgets were flattened
// leave the interactive form with their values.

#include "pd/PDImpl.h"

namespace qs::host::script {

// Flattens pages first..last (0-based, inclusive, clamped to the document). Fields without
// appearances (or a form that asks for them) get appearances made from their values first,
// so no visible value is lost. Answers the number of annotations drawn into pages.
int FlattenPages(PDDocRec& doc, int first, int last);

}  // namespace qs::host::script
