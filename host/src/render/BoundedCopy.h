#pragma once
// What the renderer is handed stays within the host's limits on decoded streams
// (cos/StreamLimits.h): poppler decodes a stream whole, and a few kB that inflate to
// gigabytes take it down. The one-page copy keeps its streams encoded; each is checked by
// what it decodes to, decoding no further than its limit.

#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

namespace qs::host::render {

// Bounds the streams of `copy` (a one-page copy made for drawing): a font program past its
// limit is taken out of its font descriptor (the renderer draws with a substitute) and a
// warning naming the font and the limit is added to `warnings`; an image of a size no image
// has, or whose data decodes to more than its size can need, is left out (it draws nothing),
// and so, with a warning, is a JPEG 2000 image whose codestream declares more samples than its
// dictionary's size or the limits allow;
// raw samples past what the image's size needs are cut to that. Content (of the page, a form,
// a pattern or a glyph) past its limit raises kPDErrDamaged "`page`: content larger than
// LIMIT", and any other stream past its limit the same with what it is.
void BoundCopy(QPDF& copy, const std::string& page, std::vector<std::string>& warnings);

}  // namespace qs::host::render
