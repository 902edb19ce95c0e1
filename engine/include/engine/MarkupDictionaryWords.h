#pragma once
// Marking up dictionary words and images: text mode marks every occurrence of a word or
// phrase of the settings' dictionary with the entry's exemption code (one mark per line of
// the occurrence, in the style of AnnotationType); image mode marks every image of the
// page content (MarkupImages.h). The two modes can run together.

#include <engine/PageTextMatch.h>
#include <platform/Strings.h>

class CAcrobatDoc;
class CRedactingSettings;

// The per-user dictionary file that text mode loads DictionaryToUse from; the plug-in's
// start-up sets it (empty until then: no dictionary loads).
void SetUserDictionaryFile(const CString& path);
CString GetUserDictionaryFile();

// The pass over the settings' page range. False without a document, for an empty range,
// when text mode cannot load the dictionary, or when the host raised (marks made before
// stay).
bool MarkupDictionaryWords(CRedactingSettings& settings, CAcrobatDoc& document, bool markupText,
                           bool markupImages);
// The match callback of text mode (client data: a MarkupCallbackContext); false only
// without client data.
bool MarkDictionaryMatchProc(CAcrobatPage& page, const CPageTextMatch& match,
                             const CStringW& matchedText, const CStringW& code,
                             const CStringW& pageText, void* clientData);
