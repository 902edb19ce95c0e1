#pragma once
// Flattening an interactive form: each widget's normal appearance drawn into its page's
// content where the widget stood, the widgets taken off the pages and the form removed.

#include <docmodel/AcrobatDoc.h>
#include <host/CosTypes.h>

class CAcrobatPage;

// False when the form may not be changed. An XFA form is flattened by the host's script;
// any other form page by page (every page tried; false when one failed), then its
// "AcroForm" dictionary is removed.
bool FlattenForm(CAcrobatDoc& doc);
// Every widget of a field (its type its own or inherited) on the page, last to first: its
// appearance drawn into the page unless it is hidden, then the widget removed. False when
// the page cannot be had or the host raised.
bool FlattenWidgetsOnPage(CAcrobatDoc& doc, int pageIndex);
// The normal appearance of a widget: "N" when it is a stream, else the state of "N" that
// "AS" names; the null object when there is none.
CosObj GetWidgetAppearanceStream(CosObj annot);
// The appearance's "Resources", else those of the page or of its nearest ancestor in the
// page tree; the null object when none has any (or for a null appearance).
CosObj GetAppearanceResources(CosObj appearance, CAcrobatPage& page);
// Removes the catalog's "AcroForm"; false without a document or without one.
bool RemoveAcroForm(CAcrobatDoc& doc);
