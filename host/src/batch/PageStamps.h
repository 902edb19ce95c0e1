#pragma once
// Text drawn onto pages by the host's stamping commands: Bates numbers in a header or footer
// ("BatesCmd") and a text watermark or background ("WaterBackCmd"). The text is drawn in
// the standard font the parameters name (Helvetica for any other), in WinAnsiEncoding: a
// character the encoding lacks is drawn as "?". Each stamp is a content stream of its own,
// put after the page's content (the content before it is wrapped in q/Q so that its state
// does not reach the stamp) or, for a background, before it.

#include <host/HostTypes.h>

#include "pd/PDImpl.h"

namespace qs::host::batch {

// Numbers the pages "HeadFootCmd"/"START".."END" (-1 or past the end: the last page) from
// the number fields ("0Field" 1) at "HeadFoot/HEADER/Head/<LEFT|CENTER|RIGHT>" and
// "HeadFoot/FOOTER/Foot/<...>", with the colour of "HeadFoot" and the margins of
// "HeadFootCmd". Raises for a font size that is not positive.
void StampBatesNumbers(PDDocRec& doc, ASConstCab params);

// Draws "SRCTEXT" (lines broken at line ends) on the pages "START".."END" (-1: the first or
// last page) that "EVEN" and "ODD" choose (by their one-based numbers), rotated by
// "ROTATION" degrees, placed by the alignments and offsets, with its colour and opacity;
// behind the content when "BACKGROUND" is set. Raises for a font size that is not positive
// and for a page of another file ("FROM_FILE"), which is not supported.
void StampWatermark(PDDocRec& doc, ASConstCab settings);

}  // namespace qs::host::batch
