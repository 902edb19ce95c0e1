// The dictionary and image markup pass.
#include <engine/MarkupDictionaryWords.h>

#include <cstdio>
#include <string>
#include <vector>

#include <common/HostErrors.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <engine/MarkupImages.h>
#include <engine/MarkupPageRange.h>
#include <engine/RedactingMarks.h>
#include <engine/RedactingSettings.h>
#include <engine/SecondReader.h>
#include <engine/UnreadableText.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

CString& UserDictionaryFile() {
  static CString path;
  return path;
}

}  // namespace

void SetUserDictionaryFile(const CString& path) { UserDictionaryFile() = path; }
CString GetUserDictionaryFile() { return UserDictionaryFile(); }

bool MarkDictionaryMatchProc(CAcrobatPage& page, const CPageTextMatch& match,
                             const CStringW& matchedText, const CStringW& code,
                             const CStringW& /*pageText*/, void* clientData) {
  auto* context = static_cast<MarkupCallbackContext*>(clientData);
  if (context == nullptr) return false;
  CRedactingSettings& settings = *context->Settings;
  if (!matchedText.empty()) {
    char prefix[96];
    std::snprintf(prefix, sizeof prefix, "Page %d, %sKeyword: ", context->Page + 1,
                  context->FoundBySecondReader ? "found by the second reader, " : "");
    settings.LogFoundText(prefix, qs::platform::Utf16ToUtf8(matchedText));
  }
  ++settings.Log.WordsHighlighted;  // one per occurrence
  // The words that describe a figure are marked apart: such a mark removes descriptions only.
  std::vector<ASFixedQuad> quads, described;
  SplitDescribedQuads(match, quads, described);
  for (const ASFixedRect& line : MergeLineQuads(quads))
    settings.AddMarkupAnnot(page.HostPage, context->Subtype, code, line);
  for (const ASFixedRect& line : MergeLineQuads(described))
    settings.AddMarkupAnnot(page.HostPage, context->Subtype, code, line, true);
  return true;
}

bool MarkupDictionaryWords(CRedactingSettings& settings, CAcrobatDoc& document, bool markupText,
                           bool markupImages) {
  if (document.HostDoc == nullptr) return false;
  settings.Log.Begin(document, "MARK UP WORDS FROM DICTIONARY", settings);
  settings.LogLine("Dictionary used: " + settings.DictionaryToUse);
  char flags[64];
  std::snprintf(flags, sizeof flags, "Mark Up text: %d, Markup images: %d", markupText ? 1 : 0,
                markupImages ? 1 : 0);
  settings.LogLine(flags);
  CMarkupPageRange range;
  if (!range.Begin(settings, document.HostDoc)) return false;
  if (markupText) {
    // A dictionary that cannot be had fails the pass before any page, and says why, on
    // the log as to whoever ran the pass.
    CString problem;
    if (!settings.LoadDictionaryToUse(GetUserDictionaryFile(), problem)) {
      settings.LogFailure(problem);
      WriteOperationLog(settings, document);
      return false;
    }
  }

  MarkupCallbackContext context;
  context.Document = document.HostDoc;
  context.Settings = &settings;
  context.Subtype = ASAtomFromString(settings.AnnotationType.c_str());
  CRedactingDictionary& dictionary = settings.Dictionary;
  const auto finish = [&] {
    dictionary.EndSearch();
    dictionary.RemoveAllEntries();
    PDDocSetFlags(document.HostDoc, PDDocNeedsSave);
    range.EndProgress();
    WriteOperationLog(settings, document);
  };
  int current = range.First;
  // Only this pass's marks change the pages' annotations while it runs.
  CMarkRefusalScope refusal(settings);
  return RunGuardedPass(
      [&] {
        range.BeginProgress(settings, "Highlighting content...");
        dictionary.MatchCase = settings.MatchCase;
        dictionary.WholeWords = settings.MatchWholeWords;
        dictionary.CountLineEnds = settings.CountLineEnds;
        if (!dictionary.BeginSearch(document.HostDoc,
                                    static_cast<unsigned short>(settings.SortOrder)))
          ASRaise(kASErrGeneral);
        for (int i = range.First; i <= range.Last; ++i) {
          current = i;
          if (i % 4 == 0) range.ShowProgress(i, "Highlighting content");
          if (!range.Includes(i)) continue;
          if (markupText) {
            context.Page = i;
            // The second reader reads the page while the word finder's reading is searched.
            if (!dictionary.WordFontFilter.IsActive()) ReadRendererTextAhead(document, i);
            // A page whose words cannot be read fails the pass rather than passing as unmarked.
            if (!dictionary.FindWordsOnPage(i, MarkDictionaryMatchProc, &context))
              RaiseUnreadWords(dictionary);
            CAcrobatPage page;
            if (!document.AcquirePage(page, i)) ASRaise(kASErrGeneral);
            // The second reader's text has no fonts to filter by.
            if (!dictionary.WordFontFilter.IsActive())
              MarkSecondReaderMatches(settings, page, i, DictionaryFinder(dictionary),
                                      MarkDictionaryMatchProc, context);
            ReportUnreadableText(settings, dictionary.GetWordFinder(), page, i);
          }
          if (markupImages) {
            CAcrobatPage page;
            if (!document.AcquirePage(page, i)) ASRaise(kASErrGeneral);
            MarkPageImages(settings, document, page);
          }
          ++settings.Log.PagesProcessed;
        }
      },
      finish,
      [&](const HostError& e) {
        // The page that stopped the pass, and why (a page whose content cannot be read says
        // what is wrong with it).
        settings.LogPageFailure(current, "the page could not be marked up", e);
      });
}
