#pragma once
// Redacting image pixels: the samples of an image element that lie under redaction areas
// are overwritten with the fill value and the element is replaced by an image that carries
// the new samples.

#include <vector>

#include <host/HostCalls.h>

#include <docmodel/AcrobatPage.h>
#include <docmodel/ContentWalks.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingSettings.h>

// True when the image was replaced: the areas that covered it gained a use each. False
// when no area covers it (nothing changed). A host error when an area covers the image but
// its samples could not be redacted (an image that can't be decoded or rewritten): nothing
// is counted, and the caller keeps the marks and reports the page as not fully redacted.
// `location.matrix` maps the element's coordinates to page space.
bool RedactImageElement(CRedactingSettings& settings, CAcrobatPage& page,
                        CElementLocation& location, PDEImage image,
                        std::vector<CRedactingArea>& areas);
