#pragma once
// The annotation steps of redacting a page, after its content: annotations under the areas
// (free text cleared, widgets and other annotations removed), the boxes and exemption codes
// of the areas that covered something, and the deletion of the marks those areas came from.
//
// Uses are counted only for what was changed; what could not be changed adds a failure to
// its area (CRedactingArea::AddFailure) and is logged, so its mark stays and the pass
// answers false.
//
// Under an area (the annotation's Rect by the overlap rule; the crop-box rule is for page
// content and never applies here):
// - free text: every character of its contents (UTF-16 ones too) becomes the replacement
//   character, line breaks kept; its rich text (/RC) and old appearance go and the host draws
//   a new one;
// - a widget (with RedactFormFields): off the page and out of its field's /Kids; a field left
//   without widgets leaves /AcroForm /Fields (or its parent's /Kids) and /CO with its value;
// - any other annotation but the marks and pop-ups (stamps, ink, notes, links, whose URI may
//   hold the covered text, file attachments, ...): removed with its pop-ups and its replies.
// Marks go by handle, never by an index that an earlier removal shifted, with their pop-ups
// and replies. Exemption codes are UTF-8 text: a code the standard font cannot show is drawn
// in the system's Unicode font.

#include <vector>

#include <docmodel/AcrobatPage.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingSettings.h>

// Takes the widget out of its field: a field left without widgets leaves its parent's /Kids
// (or /AcroForm /Fields) and /AcroForm /CO, with its value, and so on up the tree. The
// widget stays on its page. A field tree that loops is damaged input: raised.
void RemoveWidgetFromFieldTree(CosDoc cosDoc, CosObj widget);
// False when an annotation under an area could not be redacted.
bool RedactAnnotationsUnderAreas(CRedactingSettings& settings, CAcrobatPage& page,
                                 std::vector<CRedactingArea>& areas);
// A box for every area with a use (StrokeBoxes / FillBoxes), appended to `content`.
void DrawRedactionBoxes(CRedactingSettings& settings, CAcrobatPage& page, PDEContent content,
                        const std::vector<CRedactingArea>& areas);
// The exemption code of every area with a use (AddExemptionBoxes), added to `content`. A code
// is never drawn in the colour of the box it sits in: over a filled box, code colours the fill
// leaves less than 2:1 contrast (black on black, yellow on white) give way to white on a dark
// fill and black on a light one.
void DrawExemptionCodes(CRedactingSettings& settings, CAcrobatPage& page, PDEContent content,
                        const std::vector<CRedactingArea>& areas);
// Deletes the marks (and their pop-ups and replies) whose areas have no failure: a mark is
// kept only where something under it could not be redacted. A mark that redacted nothing
// (another mark redacted what it covers, it lies outside the crop box, or it covers nothing)
// is done and goes too. A mark's areas are its first one, which carries the mark, and those
// after it.
void DeleteUsedMarks(CRedactingSettings& settings, CAcrobatPage& page,
                     const std::vector<CRedactingArea>& areas);
