#pragma once
// Converting page content to images: every chosen page's content is replaced by one colour
// image of the page, so that no text or vector object is left to extract.

#include <docmodel/AcrobatDoc.h>
#include <engine/RedactingSettings.h>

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
// past the last page (nothing logged to the file), when a page could not be rendered (its
// content stays) and when a host error ended the page loop.
bool ConvertContentToImage(CRedactingSettings& settings, CAcrobatDoc& document);
