#pragma once
// Marking up text patterns: every match of the combined expression of the settings'
// PatternMatchingSettings (built-in patterns or a custom expression) is marked with the
// pattern settings' exemption code, one mark per line of the match as the page is shown;
// or, with PerformDirectRedacting, the matches of each page become redaction areas and the
// page is redacted at once, without marks. The user can cancel between pages.
//
// The font filter of the pattern settings applies to this pass only: the working
// dictionary's filter is cleared at the end, so a later dictionary pass through the same
// settings searches unfiltered.

#include <vector>

#include <engine/PageTextMatch.h>
#include <engine/RedactingArea.h>
#include <platform/Strings.h>

class CAcrobatDoc;
class CRedactingSettings;

// The pass over the settings' page range. False without a document, when no expression can
// be built (the log says why and is written), for an empty range, when direct redacting would need
// an exemption code the settings do not give, when direct redacting could not redact a page fully
// (the other pages are still redacted), when the host raised, or when the user cancelled; marks
// made and pages redacted before the stop stay.
bool MarkupTextPatterns(CRedactingSettings& settings, CAcrobatDoc& document);
// The match callback (client data: a MarkupCallbackContext); always true.
bool MarkPatternMatchProc(CAcrobatPage& page, const CPageTextMatch& match,
                          const CStringW& matchedText, const CStringW& code,
                          const CStringW& pageText, void* clientData);

// Direct redacting, and the redaction of marks (RedactDocument), hand each page with areas to
// the page redactor: RedactPage, unless a test installs another.
using DirectPageRedactor = bool (*)(CRedactingSettings& settings, CAcrobatPage& page,
                                    std::vector<CRedactingArea>& areas);
// Installs the redactor (null: RedactPage) and returns the one installed before.
DirectPageRedactor SetDirectPageRedactor(DirectPageRedactor redactor);
// Redacts the page with the areas through the installed redactor.
bool RedactPageDirectly(CRedactingSettings& settings, CAcrobatPage& page,
                        std::vector<CRedactingArea>& areas);

// The text of the error a cancel raises.
inline constexpr const char* kCanceledByUserText = "Processing has been canceled by user.";
