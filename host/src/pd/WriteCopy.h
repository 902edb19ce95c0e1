#pragma once
// The copy of a document that a linearized save is written from.
//
// qpdf lays a linearized file out from maps of which page uses which object, and it makes
// those maps only the first time it linearizes a QPDF: a later linearized write of the same
// QPDF goes by the old maps and leaves out every object made since (new page content, new
// annotations and their appearances), writing references to objects the file lacks. Making
// the maps also changes the document itself (inherited page attributes are pushed down to
// the pages under the host's page tree records). So a linearized file is written from a
// copy of the document that serves that one write and is thrown away: the open document is
// never linearized, and each save lays out what the document holds at that moment.

#include <memory>
#include <string>

#include <qpdf/QPDF.hh>

namespace qs::host::pd {

// A copy of `qpdf` as it stands: every object it references, each stream's data as it is
// stored (nothing decoded or compressed anew), unencrypted (the writer of the copy takes the
// security from `qpdf` or from the caller). The copy is read from an unnamed temporary file
// beside `target` (or in the system's temporary folder when none can be made there), which
// goes with the copy. Raises what qpdf raises while it writes the copy.
std::unique_ptr<QPDF> CopyForWriting(QPDF& qpdf, const std::string& target);

}  // namespace qs::host::pd
