#pragma once
// Converting page content to images: every chosen page's content is replaced by one colour
// image of the page, so that no text or vector object is left to extract.

#include <docmodel/AcrobatDoc.h>
#include <engine/RedactingSettings.h>

// The resolutions a page can be converted at. The preferences offer 150 to 600 dpi; a
// letter page at the largest is a picture of about 10,000 by 13,000 pixels.
inline constexpr int kMinConversionDpi = 1;
inline constexpr int kMaxConversionDpi = 1200;

// Renders each page of the range (PageSelection, StartPage, LastPage and PageSubset, by the
// one rule of MarkupPageRange.h) at PDF2ImageDPI and replaces its content by the picture. Only
// the crop box is drawn and the picture lies over it: what lies outside the crop box (hidden
// in every viewer) is not carried into the picture and the rest of the page stays white.
// Annotations and form fields are not touched. The document is flagged for a full save, so
// the old content doesn't survive in an incremental update. The log gets a line per
// converted page and one per page that could not be rendered; the report is appended to the
// document's HTML log.
//
// True when every page was converted. False without a document, for a range that starts
// past the last page (nothing logged to the file), for a PDF2ImageDPI outside
// kMinConversionDpi..kMaxConversionDpi (no page touched; the log says so and is written),
// when a page could not be rendered (its content stays) and when a host error ended the page
// loop.
bool ConvertContentToImage(CRedactingSettings& settings, CAcrobatDoc& document);
