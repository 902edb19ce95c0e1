#pragma once
// The annotation steps of redacting a page, after its content: annotations under the areas
// (free text cleared, widgets and other annotations removed), the boxes and exemption codes
// of the areas that covered something, and the deletion of the marks those areas came from.
//
// Uses are counted only for what was changed; what could not be changed adds a failure to
// its area (CRedactingArea::AddFailure) and is logged, so its mark stays and the pass
// answers false.

#include <vector>

#include <docmodel/AcrobatPage.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingSettings.h>

// False when an annotation under an area could not be redacted.
bool RedactAnnotationsUnderAreas(CRedactingSettings& settings, CAcrobatPage& page,
                                 std::vector<CRedactingArea>& areas);
// A box for every area with a use (StrokeBoxes / FillBoxes), appended to `content`.
void DrawRedactionBoxes(CRedactingSettings& settings, CAcrobatPage& page, PDEContent content,
                        const std::vector<CRedactingArea>& areas);
// The exemption code of every area with a use (AddExemptionBoxes), added to `content`.
void DrawExemptionCodes(CRedactingSettings& settings, CAcrobatPage& page, PDEContent content,
                        const std::vector<CRedactingArea>& areas);
// Deletes the marks (and their pop-ups and replies) of the areas with a use and no failure.
void DeleteUsedMarks(CRedactingSettings& settings, CAcrobatPage& page,
                     const std::vector<CRedactingArea>& areas);
