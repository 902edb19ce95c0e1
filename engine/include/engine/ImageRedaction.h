#pragma once
// Redacting image pixels: the samples of an image element that lie under redaction areas
// are overwritten with the fill value and the element is replaced by an image that carries
// the new samples. Its soft mask (also one that came from the image's own JPEG 2000 data)
// and its explicit stencil mask are filled under the same areas, so the covered shape
// can't be read from them either.

#include <utility>
#include <vector>

#include <host/HostCalls.h>

#include <docmodel/AcrobatPage.h>
#include <docmodel/ContentWalks.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingSettings.h>

// An area filled in an image, with the matrix that placed the image's unit square on the
// page under it.
using CImageFill = std::pair<ASFixedRect, ASFixedMatrix>;

// An image XObject that the redaction drew again with samples filled: the original, the copy
// that took its place, what was filled, the page (0-based) whose areas filled it, and the
// size of a pixel of the image or of its masks (the larger) in the image's unit square.
struct CRedactedImageCopy {
  CosObj Original{};
  CosObj Copy{};
  std::vector<CImageFill> Fills;
  int Page = -1;
  double PixelWidth = 0;
  double PixelHeight = 0;
};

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
// While a redaction pass records them (CRedactingSettings::RedactedImages), the replacement
// of an image XObject is recorded there.
bool RedactImageElement(CRedactingSettings& settings, CAcrobatPage& page,
                        CElementLocation& location, PDEImage image,
                        std::vector<CRedactingArea>& areas);

// A new image element (one reference) like `image`, with its samples and those of its soft
// and stencil masks filled with `fill` under every area of `fills` (a mask made opaque, or
// painted, there). Raises as RedactImageElement does when the samples can't be redacted.
PDEImage NewFilledImage(PDEImage image, const std::vector<CImageFill>& fills, ASUns8 fill);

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
