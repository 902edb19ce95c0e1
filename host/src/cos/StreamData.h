#pragma once
// Stream data as the host writes it: Flate data that holds nothing is still Flate data, and
// a stream that holds nothing is saved without a filter.

#include <string>

#include <qpdf/QPDF.hh>

namespace qs::host::cos {

// `deflated` as qpdf's Flate encoder wrote it, or, when that is nothing at all (the encoder
// writes no bytes when it was given none, which no reader takes for Flate data), zlib's
// data of no bytes.
std::string CompleteFlateData(std::string deflated);

// Before `qpdf` is written: every stream whose data is empty, or decodes to nothing, is
// made an empty stream without a filter that the writer leaves as it is. qpdf's writer
// compresses an empty stream into no bytes at all under /FlateDecode (and decodes and
// compresses again what holds nothing the same way), which readers refuse as cut short.
// Streams whose /Length says they hold more than a few bytes are taken at their word.
void KeepEmptyStreamsUnfiltered(QPDF& qpdf);

// Before `qpdf` is written: every stream whose data decodes to more than the host's limit on
// streams it reads whole (cos/StreamLimits.h) is written as stored, with its filters. qpdf's
// writer otherwise decodes every stream it can and compresses it anew, which for a few kB
// that inflate to gigabytes takes minutes and writes megabytes.
void KeepOversizedStreamsAsStored(QPDF& qpdf);

}  // namespace qs::host::cos
