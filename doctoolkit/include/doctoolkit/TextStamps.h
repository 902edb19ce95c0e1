#pragma once
// One line of text centred on a page's crop box, optionally turned, in front of or behind
// the content of one page or of every page (cover pages, pages of deleted pages, split
// stamps).

#include <docmodel/AcrobatDoc.h>
#include <host/PDETypes.h>
#include <platform/Strings.h>

// Stamp colours: 0 black ("DeviceGray" 0); 1, 2 and 3 red, green and blue ("DeviceRGB" 0.9
// in one component); any other black in "DeviceRGB".
// The text (UTF-8, drawn in Times-Roman with WinAnsi codes) at `fontSize` points turned by
// `angle` degrees, its box centred on the crop box of page `pageIndex` (also when every page
// is stamped), with the fill opacity (clamped to 0 .. 1; above 0.999 is 1); `behind` puts
// it under the content. True for an empty text; false without a document or when the host
// raised (pages stamped before stay stamped; the error's text is shown in a note alert).
bool StampTextOnPages(CAcrobatDoc& doc, bool allPages, int pageIndex, const CString& text,
                      int fontSize, int angle, int color, float opacity, bool behind);
// The offset from a text's origin to the centre of its box, turned by the angle (radians),
// in whole points (cut towards zero).
void MeasureTextOffset(const std::string& codes, PDEFont font, int fontSize, double angle,
                       const PDEGraphicState& state, int& dx, int& dy);
