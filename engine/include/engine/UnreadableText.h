#pragma once
// Text that no reader can read: characters whose font says nothing of what they show (the
// word finder reads U+FFFD for them) or only a private-use character that the second reader
// does not read as anything else either. A search cannot find a value drawn in them, so a
// pass that searched the page says so, page by page and font by font:
//
//   page 1: 812 characters in font "F1" cannot be read (no ToUnicode and no glyph names);
//   they were not searched
//
// as a warning (CRedactingSettings::LogWarning): the log and the summary name it, and the
// file is written, counted "with warnings". So is content whose text the search never read,
// forms nested deeper than the host reads:
//
//   page 1: forms nested deeper than 256; the text inside was not searched

#include <host/HostCalls.h>

class CAcrobatPage;
class CRedactingSettings;

// After a pass's search of the page (0-based) through `finder`: one warning for each kind of
// content the finder did not read, then one for each font of the page with characters that
// neither reader can read. A private-use character counts
// only where the second reader reads nothing else inside its box. Nothing when there are
// none; a page whose characters cannot be told by font is a warning as well. Out of memory
// and cancel raise.
void ReportUnreadableText(CRedactingSettings& settings, PDWordFinder finder, CAcrobatPage& page,
                          int pageIndex);
