#pragma once
// The cross-reference streams of a file, checked before qpdf reads it. qpdf decodes every
// cross-reference stream it meets while it opens a file, each whole into memory, whatever
// its filters make of it: a few kB of Flate inside Flate take gigabytes and minutes before
// anything else is read. So the streams qpdf will decode are found first, along the way qpdf
// takes (startxref, each section's /Prev, a table's /XRefStm), and each is decoded, counting
// and keeping nothing, no further than its entries can need.

#include <string>

namespace qs::host::cos {

// Raises kPDErrDamaged "`file`: cross-reference stream N decodes to more than LIMIT ..." when
// a cross-reference stream of the file at `path` decodes to more than its /W and /Index (or
// /Size) give its entries, with 1 MB to spare, or when they all together decode to more than
// kCrossReferenceStreamLimit; and when such a stream names its filters indirectly (which no
// cross-reference stream may: qpdf would look them up in entries it has not finished
// reading). What cannot be followed (no startxref, a damaged section) is left to qpdf, which
// rebuilds the table from the objects without decoding any cross-reference stream.
void CheckCrossReferenceStreams(const std::string& path, const std::string& file);

}  // namespace qs::host::cos
