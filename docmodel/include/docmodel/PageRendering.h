#pragma once
// Page rendering and image elements: a page area drawn into a bitmap and made an image
// element, an image given new samples, the white share of a page and its moment signature.
// The page-level operations are members of CAcrobatPage (AcrobatPage.h).

#include <docmodel/AcrobatPage.h>
#include <host/PDETypes.h>
#include <platform/Gdi.h>

// The raw, central and Hu moments of a rendered page (only p + q <= 3 used).
struct CPageImageMoments {
  double m[4][4] = {};
  double mu[4][4] = {};
  double eta[4][4] = {};  // copies of the second and third order central moments
  double phi[6] = {};     // Hu's invariants phi1 to phi6
  double xBar = 0;
  double yBar = 0;
};

// The area (user space) drawn at `dpi` into a 24-bit picture and made a new DeviceRGB image
// element over the area (the caller owns it; it is in no content); null for an area under
// one point either way or when the host refuses. `window` is not used.
PDEImage RenderPageAreaToImage(CAcrobatPage& page, void* window, const ASFixedRect& area,
                               double dpi);
// The same drawn at the page's rotation and fitted into `target` (user space), centred
// when asked; the image's width is the row length (the columns raised to a multiple of 32).
PDEImage RenderPageAreaToColorImage(CAcrobatPage& page, const ASFixedRect& area,
                                    const ASFixedRect& target, double dpi, bool centre);
// A new image with the old one's attributes, matrix, colour space, soft mask, graphics
// state and clip and the given samples, added to `content` after `index`; false (nothing
// added) when the host refuses.
bool InsertImageWithNewSamples(CAcrobatPage& page, PDEContent content, ASInt32 index,
                               PDEImage oldImage, const ASUns8* samples, ASInt32 length);
