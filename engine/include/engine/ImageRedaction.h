#pragma once
// Redacting image pixels: the samples of an image element that lie under redaction areas
// are overwritten with the fill value and the element is replaced by an image that carries
// the new samples. Its soft mask (also one that came from the image's own JPEG 2000 data)
// and its explicit stencil mask are filled under the same areas, so the covered shape
// can't be read from them either.

#include <vector>

#include <host/HostCalls.h>

#include <docmodel/AcrobatPage.h>
#include <docmodel/ContentWalks.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingSettings.h>

// True when the image was replaced: the areas that covered it gained a use each. False
// when no area covers it (nothing changed). A host error when an area covers the image but
// its samples could not be redacted (an image that can't be decoded or rewritten, or whose
// samples don't fill exactly the size, depth and components it says it has): nothing
// is counted, and the caller keeps the marks and reports the page as not fully redacted.
// `location.matrix` maps the element's coordinates to page space. An area covers the image
// when it shares more than an edge with the image's parallelogram on the page; inline images
// are redacted as well. The replacement is a new image: an image XObject that other pages
// (or other places of this page) draw stays as it is there. The document is flagged for a
// full save, so the old samples don't survive in an incremental update.
bool RedactImageElement(CRedactingSettings& settings, CAcrobatPage& page,
                        CElementLocation& location, PDEImage image,
                        std::vector<CRedactingArea>& areas);

// Overwrites the samples of every pixel whose square shares more than an edge with `area`
// (page space) with `fill`: a component of 8 bits is the fill byte, one of 16 bits the byte
// twice, one of fewer bits the byte's high bits. Only the bits of those pixels change.
// `matrix` maps the image's unit square to page space (row 0 is the top row at v = 1).
// False only for invalid arguments (no buffer, no samples, a depth other than 1, 2, 4, 8 or
// 16 bits, pixels that are not whole components, a buffer shorter than the rows the
// attributes need, a singular matrix); `filled` receives the number of pixels written.
bool FillImageArea(const PDEImageAttrs& attrs, ASUns8* buffer, ASInt32 length, ASInt32 bytesPerRow,
                   ASInt32 bitsPerPixel, const ASFixedRect& area, const ASFixedMatrix& matrix,
                   ASUns8 fill, ASInt32* filled = nullptr);

// The bounding rectangle of `rect` mapped through the inverse of `matrix` (the host's
// inversion and rectangle transform); false, `out` untouched, when the matrix is singular.
bool InverseTransformRect(const ASFixedMatrix& matrix, const ASFixedRect& rect, ASFixedRect& out);
