#pragma once
// The area-drawing tool "KRVN:QuillshadeDrawAreasTool": a click on a page drops a redacting
// box of 100 x 32 whose top-left corner is the point, a drag draws a box of the dragged size,
// and a click on an existing redacting mark puts the exemption code in front of its
// contents. The boxes are "Square" marks made through the settings record like any other
// mark, so the redaction pass treats them alike. While the tool is active the exemption-code
// palette floats beside the document: the code and whether a box goes on every page from the
// clicked one are the palette's ("?" on the clicked page only without a palette).

#include <host/HostCalls.h>
#include <platform/Strings.h>

class CDlgSelectExemptionCode;

constexpr const char* kDrawAreasToolType = "KRVN:QuillshadeDrawAreasTool";
constexpr const char* kDrawAreasButtonName = "KRVN:QuillshadeToolButton";
constexpr const char* kDrawAreasMenuItemName = "KRVN:QuillshadeDrawAreas";

// Init: asks to be told when the host finished initialising (the tool is registered then),
// and on a host that can edit documents adds the tool's button to the host's toolbar (before
// "KRVN:QuillshadeHighlight") and its item at position 1 of the "Redacting" menu.
void RegisterDrawAreasTool();
// Unload: the notification request cancelled and the button destroyed.
void ReleaseDrawAreasTool();
// Makes the tool the active one, unless the host is blocked or it is active already.
void SelectDrawAreasTool();

// The palette of the active tool (null while the tool is inactive).
CDlgSelectExemptionCode* GetCodePalette();

// The first redacting mark of the page (index order, valid annotations only) whose rectangle
// meets the given one, edges included; false when there is none.
bool FindRedactingMarkAt(PDPage page, const ASFixedRect& rect, PDAnnot& found);
// Puts the code and a comma in front of the contents of the mark found at the rectangle (the
// code alone when it had none); false when no mark is there.
bool AddCodeToExistingMark(PDPage page, const ASFixedRect& rect, const CStringW& code);
// What a press at the device point does: the rectangle the user drags from it becomes a box;
// a click (below 5 in both directions) on a mark adds the code to it instead, and elsewhere
// makes the 100 x 32 box. A host error is shown in a note. Always true.
bool CreateOrModifyArea(AVPageView pageView, AVDevCoord x, AVDevCoord y);
