#pragma once
// Image marks: the bounding box of every image element of a page's content, forms,
// containers and groups included, gets a "Square" mark carrying the settings'
// AnnotationNote, whatever marks already lie there. Boxes of images inside forms are mapped
// through the matrices that place the forms, so the marks lie over the images as shown.

#include <docmodel/ContentWalks.h>

class CAcrobatDoc;
class CAcrobatPage;
class CRedactingSettings;

// One page; true. A page whose content cannot be read raises.
bool MarkPageImages(CRedactingSettings& settings, CAcrobatDoc& document, CAcrobatPage& page);
// The content callback (client data: a MarkupCallbackContext); image elements only, always
// true.
bool MarkImageElementProc(CElementLocation& location, PDEElement element, int type,
                          void* clientData);
