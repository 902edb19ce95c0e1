// The text-pattern markup pass and its direct redacting.
#include <engine/MarkupTextPatterns.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <common/HostErrors.h>
#include <common/RegularExpression.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/FixedGeometry.h>
#include <engine/DocumentRedaction.h>
#include <engine/MarkupPageRange.h>
#include <engine/PageRedaction.h>
#include <engine/RedactedMarks.h>
#include <engine/RedactingMarks.h>
#include <engine/RedactingSettings.h>
#include <engine/SecondReader.h>
#include <engine/UnreadableText.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

DirectPageRedactor& InstalledRedactor() {
  static DirectPageRedactor redactor = RedactPage;
  return redactor;
}

ASErrorCode CancelErrorCode() {
  static const ASErrorCode code = ASRegisterErrorString(0, kCanceledByUserText);
  return code;
}

bool IsBlank(const CStringW& text) {
  for (char16_t c : text)
    if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
  return true;
}

}  // namespace

DirectPageRedactor SetDirectPageRedactor(DirectPageRedactor redactor) {
  const DirectPageRedactor before = InstalledRedactor();
  InstalledRedactor() = redactor != nullptr ? redactor : RedactPage;
  return before;
}

bool RedactPageDirectly(CRedactingSettings& settings, CAcrobatPage& page,
                        std::vector<CRedactingArea>& areas) {
  return InstalledRedactor()(settings, page, areas);
}

bool MarkPatternMatchProc(CAcrobatPage& page, const CPageTextMatch& match,
                          const CStringW& matchedText, const CStringW& code,
                          const CStringW& /*pageText*/, void* clientData) {
  auto* context = static_cast<MarkupCallbackContext*>(clientData);
  if (context == nullptr) return true;
  CRedactingSettings& settings = *context->Settings;
  if (!matchedText.empty()) {
    char prefix[96];
    std::snprintf(prefix, sizeof prefix, "Page %d, %sKeyword: ", context->Page + 1,
                  context->FoundBySecondReader ? "found by the second reader, " : "");
    settings.LogFoundText(prefix, qs::platform::Utf16ToUtf8(matchedText));
  }
  ++settings.Log.WordsHighlighted;
  // One mark per line, in the text's own direction; the settings grow and move the marks as
  // the page is shown.
  // The words that describe a figure are marked apart: such a mark removes descriptions only.
  std::vector<ASFixedQuad> quads, described;
  SplitDescribedQuads(match, quads, described);
  for (const ASFixedRect& rect : MergeLineQuads(described))
    settings.AddMarkupAnnot(page.HostPage, context->Subtype, code, NormalizedRect(rect), true);
  for (ASFixedRect rect : MergeLineQuads(quads)) {
    if (settings.ModifyAnnots) {
      ASFixedRect view{};  // top is the upper edge on the screen, the smaller value
      if (!page.UserRectToViewRect(rect, view)) ASRaise(kASErrGeneral);
      // Every edge moves outward by its own amount, then the whole rectangle moves.
      const ASFixedRect& grow = settings.ExpandRedactingAnnots;
      view.left -= grow.left;
      view.top -= grow.top;
      view.right += grow.right;
      view.bottom += grow.bottom;
      FixedRectOffset(view, settings.OffsetRedactingAnnots.h, settings.OffsetRedactingAnnots.v);
      if (!page.ViewRectToUserRect(view, rect)) ASRaise(kASErrGeneral);
    }
    settings.AddMarkupAnnot(page.HostPage, context->Subtype, code, NormalizedRect(rect));
  }
  return true;
}

bool MarkupTextPatterns(CRedactingSettings& settings, CAcrobatDoc& document) {
  if (document.HostDoc == nullptr) return false;
  CPatternMatchingSettings& patterns = settings.PatternMatchingSettings;
  CRegularExpression regex;
  CString error;
  const bool built = BuildPatternExpression(patterns, regex, error);
  settings.Log.Begin(document, "MARK UP TEXT PATTERNS", settings);
  if (!built) {
    // No page is touched; the log says which expression could not be had, and why.
    settings.LogFailure(error);
    WriteOperationLog(settings, document);
    return false;
  }
  // A custom expression is the user's own search, often the very names or numbers sought:
  // it is withheld with the texts found. The built-in patterns name no text.
  const bool custom = patterns.UseCustomPattern && !patterns.CustomRegExp.empty();
  settings.LogLine("Pattern: " + (custom && settings.Log.WithholdsDocumentText()
                                      ? CString(kWithheldText)
                                      : qs::platform::Utf16ToUtf8(regex.GetPattern())));
  CMarkupPageRange range;
  if (!range.Begin(settings, document.HostDoc)) return false;
  // Every area of a direct run carries the pattern code: when codes are required and there
  // is none, the redaction would pass over every area. Say so instead of redacting nothing.
  if (settings.PerformDirectRedacting && settings.DoNotAllowRedactingWithoutExemptionCode &&
      IsBlank(patterns.ExemptionCode)) {
    settings.LogLine(
        "Direct redacting needs an exemption code for the pattern matches: nothing was "
        "redacted.");
    WriteOperationLog(settings, document);
    return false;
  }

  MarkupCallbackContext context;
  context.Document = document.HostDoc;
  context.Settings = &settings;
  context.Subtype = ASAtomFromString(settings.AnnotationType.c_str());
  settings.DirectRedactingActive = 1;
  // A page that direct redacting could not redact fully fails the pass, as it fails the
  // redaction of marks; the other pages are still redacted.
  bool pagesRedacted = true;
  std::vector<ASInt32> redactedPages;      // those redacted directly, 0-based
  bool searching = false;                  // a page is being searched (a failure then names it)
  std::unique_ptr<CRedactionCheck> check;  // of the pages redacted directly
  CRedactingDictionary& dictionary = settings.Dictionary;
  CRedactedMarks redacted(settings, document);  // what direct redacting removed
  const auto finish = [&] {
    check.reset();  // it reads through the search's word finder
    dictionary.EndSearch();
    dictionary.RemoveAllEntries();
    dictionary.UseExcludeWords = false;
    dictionary.JoinWrappedLines = false;
    dictionary.WordFontFilter = CFontStyleFilter();
    // Pages redacted directly leave nothing of the old content behind only in a full save.
    PDDocSetFlags(document.HostDoc, settings.PerformDirectRedacting
                                        ? PDDocNeedsSave | PDDocRequiresFullSave
                                        : PDDocNeedsSave);
    range.EndProgress();
    redacted.Report();
    WriteOperationLog(settings, document);
    settings.DirectRedactingActive = 0;
    settings.DirectRedactingAreas.clear();
  };
  // Only this pass's marks change the pages' annotations while it runs.
  CMarkRefusalScope refusal(settings);
  const bool completed = RunGuardedPass(
      [&] {
        void* cancelData = nullptr;
        const ASCancelProc cancel = AVAppGetCancelProc(&cancelData);
        range.BeginProgress(settings, settings.PerformDirectRedacting ? "Redacting pages..."
                                                                      : "Highlighting content...");
        dictionary.WordFontFilter = patterns.FontFilter;
        // Lines end values, but a value wrapped inside a paragraph or column reads whole.
        dictionary.CountLineEnds = true;
        dictionary.JoinWrappedLines = true;
        if (!dictionary.BeginSearch(document.HostDoc,
                                    static_cast<unsigned short>(settings.SortOrder)))
          ASRaise(kASErrGeneral);
        dictionary.UseExcludeWords = settings.UseExcludeWords;
        dictionary.SetExcludeWords(settings.UseExcludeWords ? settings.ExcludeWords : CStringW());
        for (int i = range.First; i <= range.Last; ++i) {
          if (i % 2 == 0) range.ShowProgress(i, "Highlighting content");
          if (!range.Includes(i)) continue;
          if (cancel != nullptr && cancel(cancelData)) ASRaise(CancelErrorCode());
          settings.DirectRedactingAreas.clear();
          context.Page = i;
          searching = true;
          // The second reader reads the page while the word finder's reading is searched.
          if (!patterns.FontFilter.IsActive()) ReadRendererTextAhead(document, i);
          // A page whose words cannot be read fails the pass rather than passing as unmarked.
          if (!dictionary.FindPatternOnPage(regex, patterns.ExemptionCode, i, MarkPatternMatchProc,
                                            &context))
            RaiseUnreadWords(dictionary);
          {
            CAcrobatPage page;
            if (!document.AcquirePage(page, i)) ASRaise(kASErrGeneral);
            // The second reader's text has no fonts to filter by.
            if (!patterns.FontFilter.IsActive())
              MarkSecondReaderMatches(settings, page, i,
                                      PatternFinder(regex, patterns.ExemptionCode),
                                      MarkPatternMatchProc, context);
            ReportUnreadableText(settings, dictionary.GetWordFinder(), page, i);
          }
          if (settings.PerformDirectRedacting && !settings.DirectRedactingAreas.empty()) {
            std::vector<CRedactingArea> areas;
            for (const CDirectRedactingArea& direct : settings.DirectRedactingAreas) {
              CRedactingArea area;
              area.Rect = NormalizedRect(direct.Rect);
              area.Code = qs::platform::Utf16ToUtf8(direct.Code);
              area.DescribesFigure = direct.DescribesFigure;
              areas.push_back(area);
            }
            CAcrobatPage page;
            if (!document.AcquirePage(page, i)) ASRaise(kASErrGeneral);
            const bool markedBefore = page.HasPrivateKey(kRedactedPageMarker);
            // What the areas cover, looked for again once the page is redacted: read through
            // the search's word finder, which has just read the page.
            if (!check)
              check = std::make_unique<CRedactionCheck>(settings, document.HostDoc,
                                                        dictionary.GetWordFinder());
            ASFixedRect pageBox{};
            page.GetCropBox(pageBox);
            const std::vector<CCoveredText> covered =
                check->TakeCoveredTexts(i, NormalizedRect(pageBox), areas);
            redacted.Read(page, areas, check->LastReading());
            if (!RedactPageDirectly(settings, page, areas)) pagesRedacted = false;
            redacted.Keep(areas);
            for (const CString& line : check->FindTextsStillReadable(i, covered)) {
              settings.LogFailure(line);
              pagesRedacted = false;
            }
            if (page.HasPrivateKey(kRedactedPageMarker) && !markedBefore)
              redactedPages.push_back(i);
          }
          ++settings.Log.PagesProcessed;
        }
        // As the redaction of marks does: the structure elements over the pages redacted
        // lose the texts that may repeat what was removed.
        try {
          RemoveStructureAlternateTexts(document, redactedPages);
        } catch (const HostError& e) {
          RethrowIfFatal(e);
          settings.LogFailure("The document's structure could not be cleared: " + HostErrorText(e));
          pagesRedacted = false;
        }
      },
      finish,
      [&](const HostError& e) {
        if (e.Code() == CancelErrorCode()) {
          settings.LogLine(kCanceledByUserText);
          AVAlertNote(kCanceledByUserText);
          return;
        }
        // The page that stopped the pass, and why.
        settings.LogFailure(
            (searching ? "Page " + std::to_string(static_cast<long long>(context.Page) + 1) + ": "
                       : CString("The search could not begin: ")) +
            HostErrorText(e));
      });
  return completed && pagesRedacted;
}
